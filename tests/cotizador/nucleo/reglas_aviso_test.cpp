// When a change of price is worth a notification, what it says, and its settings.
#include "cotizador/nucleo/ReglasAviso.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::AjustesAviso;
using cotizador::nucleo::BaseUmbral;
using cotizador::nucleo::DecidirAviso;
using cotizador::nucleo::DecimasDesdeTexto;
using cotizador::nucleo::GuardarAjustesAviso;
using cotizador::nucleo::LecturaPagina;
using cotizador::nucleo::LeerAjustesAviso;
using cotizador::nucleo::NivelesDesdeTexto;
using cotizador::nucleo::PrecioLeido;
using cotizador::nucleo::SeguimientoAvisos;
using cotizador::nucleo::TextoDecimas;
using cotizador::nucleo::TextoNiveles;
using cotizador::nucleo::TextoUmbral;
using cotizador::nucleo::TextoVariacion;
using cotizador::nucleo::UmbralDesdeTexto;

namespace {

using std::nullopt;

std::optional<PrecioLeido> P(int32_t antes, int32_t ahora) {
  return PrecioLeido{antes, ahora};
}

struct Caso {
  const char* nombre;
  LecturaPagina lectura;
  AjustesAviso ajustes;
  const char* cuerpo;  // nullptr: no notification
};

TEST(DecidirAviso, UnAvisoPorPaginaConAmbosPreciosSoloCuandoUnaReglaSeCumple) {
  const AjustesAviso siempre;
  const AjustesAviso apagado{false, 0, {}};
  const AjustesAviso dosPorCiento{true, 20, {}};
  const AjustesAviso nivel1070{true, 0, {1070}};
  const AjustesAviso ambos{true, 50, {1070}};
  const Caso casos[] = {
      {"cambia la venta",
       {P(1020, 1020), P(1060, 1075)},
       siempre,
       "COMPRA $1020 (sin cambio)\nVENTA $1060 → $1075 (+1,4 %)"},
      {"cambian los dos",
       {P(1010, 1020), P(1060, 1050)},
       siempre,
       "COMPRA $1010 → $1020 (+1,0 %)\nVENTA $1060 → $1050 (−0,9 %)"},
      {"sin cambio", {P(1020, 1020), P(1060, 1060)}, siempre, nullptr},
      {"avisos apagados", {P(1020, 1020), P(1060, 1075)}, apagado, nullptr},
      {"por debajo del umbral", {P(1020, 1020), P(1060, 1075)}, dosPorCiento, nullptr},
      {"justo en el umbral",
       {P(1000, 980), P(1060, 1060)},
       dosPorCiento,
       "COMPRA $1000 → $980 (−2,0 %) · −2,0 % desde el inicio del día\nVENTA $1060 (sin cambio)"},
      {"sobre el umbral",
       {P(1000, 1030), P(1060, 1060)},
       dosPorCiento,
       "COMPRA $1000 → $1030 (+3,0 %) · +3,0 % desde el inicio del día\nVENTA $1060 (sin cambio)"},
      {"cruza un nivel hacia arriba",
       {P(1020, 1020), P(1060, 1070)},
       nivel1070,
       "COMPRA $1020 (sin cambio)\nVENTA $1060 → $1070 (+0,9 %) · cruzó $1070"},
      {"cruza un nivel hacia abajo",
       {P(1075, 1065), P(1080, 1080)},
       nivel1070,
       "COMPRA $1075 → $1065 (−0,9 %) · cruzó $1070\nVENTA $1080 (sin cambio)"},
      {"se aleja del nivel", {P(1070, 1080), P(1090, 1090)}, nivel1070, nullptr},
      {"no llega al nivel", {P(1020, 1020), P(1060, 1069)}, nivel1070, nullptr},
      {"nivel sin umbral cumplido",
       {P(1020, 1020), P(1060, 1071)},
       ambos,
       "COMPRA $1020 (sin cambio)\nVENTA $1060 → $1071 (+1,0 %) · cruzó $1070"},
      {"umbral sin nivel cruzado",
       {P(1000, 1060), P(1090, 1090)},
       ambos,
       "COMPRA $1000 → $1060 (+6,0 %) · +6,0 % desde el inicio del día\nVENTA $1090 (sin cambio)"},
      // The first prices ever read are recorded, but they are no move worth telling.
      {"de ningún precio conocido", {P(0, 1020), P(0, 1060)}, siempre, nullptr},
      {"de ningún precio conocido, con umbral", {P(0, 1020), P(0, 1060)}, dosPorCiento, nullptr},
      {"de ningún precio conocido, cruzando un nivel",
       {P(0, 1020), P(0, 1080)},
       nivel1070,
       nullptr},
      {"solo la compra era desconocida",
       {P(0, 1020), P(1060, 1075)},
       siempre,
       "COMPRA $0 → $1020\nVENTA $1060 → $1075 (+1,4 %)"},
      {"la página trajo solo la venta",
       {nullopt, P(1060, 1075)},
       siempre,
       "VENTA $1060 → $1075 (+1,4 %)"},
      {"la página no trajo precios", {}, siempre, nullptr},
      {"cruza varios niveles de una vez",
       {P(1020, 1020), P(990, 1210)},
       {true, 0, {1000, 1100, 1200, 1300}},
       "COMPRA $1020 (sin cambio)\nVENTA $990 → $1210 (+22,2 %) · cruzó $1000, $1100 y $1200"},
      {"umbral y nivel a la vez",
       {P(1000, 1100), P(1090, 1090)},
       ambos,
       "COMPRA $1000 → $1100 (+10,0 %) · +10,0 % desde el inicio del día · cruzó $1070\n"
       "VENTA $1090 (sin cambio)"},
      {"precios negativos con su signo",
       {P(-10, -5), P(-1100, -1200)},
       siempre,
       "COMPRA $−10 → $−5 (+50,0 %)\nVENTA $−1100 → $−1200 (−9,1 %)"},
      {"un nivel negativo cruzado",
       {P(5, -5), P(1060, 1060)},
       {true, 0, {-1}},
       "COMPRA $5 → $−5 (−200,0 %) · cruzó $−1\nVENTA $1060 (sin cambio)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto aviso = DecidirAviso(c.lectura, c.ajustes);
    if (!c.cuerpo) {
      EXPECT_FALSE(aviso) << plataforma::Utf8(aviso->cuerpo);
      continue;
    }
    ASSERT_TRUE(aviso);
    EXPECT_EQ(plataforma::Utf8(aviso->cuerpo), c.cuerpo);
    EXPECT_FALSE(aviso->titulo.empty());
    // One minus sign in every alert: U+2212, never the hyphen.
    EXPECT_EQ((aviso->titulo + aviso->cuerpo).find(u'-'), std::u16string::npos)
        << plataforma::Utf8(aviso->cuerpo);
  }
}

// A climb in small steps: each step is below the threshold, but the threshold counts
// from the day's first price until an alert is sent, and from that alert's price after
// it; a new day counts from its first price again.
TEST(SeguimientoAvisos, ElUmbralCuentaDesdeElUltimoAvisoODesdeElPrimerPrecioDelDia) {
  const AjustesAviso umbral{true, 15, {}};  // 1.5 %
  SeguimientoAvisos s;
  s.EmpezarDia(1020, 1102);
  const struct {
    int32_t antes, ahora;
    const char* regla;  // nullptr: no alert
  } subida[] = {
      // 0.7 % a step: from 1102, the third one is past 1.5 %.
      {1102, 1110, nullptr},
      {1110, 1118, nullptr},
      {1118, 1126, "+2,2 % desde el inicio del día"},
      {1126, 1134, nullptr},
      {1134, 1142, nullptr},
      {1142, 1144, "+1,6 % desde el último aviso"},
      {1144, 1130, nullptr},  // −1.2 % from 1144
      {1130, 1126, "\u22121,6 % desde el último aviso"},
  };
  for (const auto& p : subida) {
    SCOPED_TRACE(std::to_string(p.antes) + " -> " + std::to_string(p.ahora));
    const auto aviso = s.Decidir({PrecioLeido{1020, 1020}, PrecioLeido{p.antes, p.ahora}}, umbral);
    if (!p.regla) {
      EXPECT_FALSE(aviso) << plataforma::Utf8(aviso->cuerpo);
      continue;
    }
    ASSERT_TRUE(aviso);
    EXPECT_EQ(plataforma::Utf8(aviso->cuerpo),
              "COMPRA $1020 (sin cambio)\nVENTA $" + std::to_string(p.antes) + " → $" +
                  std::to_string(p.ahora) + " (" +
                  plataforma::Utf8(*TextoVariacion(p.antes, p.ahora)) + ") · " +
                  plataforma::Utf8(plataforma::DesdeUtf8(p.regla)));
    EXPECT_EQ(s.Bases().venta, (BaseUmbral{p.ahora, true})) << "the alert's price";
    EXPECT_EQ(s.Bases().compra, (BaseUmbral{1020, true}));
  }

  // Alerts off: none sent, so the base stays where the last one left it.
  EXPECT_FALSE(s.Decidir({std::nullopt, PrecioLeido{1126, 1200}}, {false, 15, {}}));
  EXPECT_EQ(s.Bases().venta, (BaseUmbral{1126, true}));

  // A new day: from its first price, and said so.
  s.EmpezarDia(1020, 1200);
  EXPECT_FALSE(s.Decidir({std::nullopt, PrecioLeido{1200, 1210}}, umbral));
  const auto aviso = s.Decidir({std::nullopt, PrecioLeido{1210, 1220}}, umbral);
  ASSERT_TRUE(aviso);
  EXPECT_EQ(plataforma::Utf8(aviso->cuerpo),
            "VENTA $1210 → $1220 (+0,8 %) · +1,7 % desde el inicio del día");
  EXPECT_EQ(s.Bases().compra, (BaseUmbral{1020, false})) << "a price the page did not give";
}

// A price not known when the day began: its first price read is the day's first, and
// the move from 0 is no alert.
TEST(SeguimientoAvisos, UnPrecioDesconocidoEmpiezaElDiaConElPrimeroLeido) {
  SeguimientoAvisos s;
  s.EmpezarDia(std::nullopt, std::nullopt);
  const AjustesAviso umbral{true, 20, {}};
  EXPECT_FALSE(s.Decidir({PrecioLeido{0, 1000}, PrecioLeido{0, 1050}}, umbral));
  EXPECT_EQ(s.Bases().compra, (BaseUmbral{1000, false}));
  EXPECT_FALSE(s.Decidir({PrecioLeido{1000, 1015}, PrecioLeido{1050, 1060}}, umbral));
  const auto aviso = s.Decidir({PrecioLeido{1015, 1021}, PrecioLeido{1060, 1060}}, umbral);
  ASSERT_TRUE(aviso);
  EXPECT_EQ(plataforma::Utf8(aviso->cuerpo),
            "COMPRA $1015 → $1021 (+0,6 %) · +2,1 % desde el inicio del día\n"
            "VENTA $1060 (sin cambio)");
  // Not known at the start either, but the page's first price is an old one carried
  // over (a settings file): the day counts from it.
  SeguimientoAvisos otro;
  EXPECT_FALSE(otro.Decidir({std::nullopt, PrecioLeido{1000, 1010}}, umbral));
  EXPECT_EQ(otro.Bases().venta, (BaseUmbral{1000, false}));
}

TEST(TextoVariacion, DecimasRedondeadasConComa) {
  EXPECT_EQ(TextoVariacion(1060, 1075), u"+1,4 %");
  EXPECT_EQ(TextoVariacion(1000, 1005), u"+0,5 %");  // 0.5 exactly
  EXPECT_EQ(TextoVariacion(2000, 2001), u"+0,1 %");  // 0.05 rounds up
  EXPECT_EQ(TextoVariacion(1000, 0), u"\u2212100,0 %");
  EXPECT_EQ(TextoVariacion(-50, -40), u"+20,0 %");
  EXPECT_EQ(TextoVariacion(INT32_MIN, INT32_MAX), u"+200,0 %");
  EXPECT_EQ(TextoVariacion(0, 5), nullopt);
}

TEST(AjustesAvisoTexto, UmbralYNivelesComoLosEscribeElUsuario) {
  EXPECT_EQ(DecimasDesdeTexto(u"1.5"), 15);
  EXPECT_EQ(DecimasDesdeTexto(u" 1,5 "), 15);
  EXPECT_EQ(DecimasDesdeTexto(u"2"), 20);
  EXPECT_EQ(DecimasDesdeTexto(u"0.25"), 2);
  EXPECT_EQ(DecimasDesdeTexto(u"0"), 0);
  for (const char16_t* malo : {u"", u"-1", u"1.", u".5", u"1.5%", u"uno", u"1.2.3", u"99999999"})
    EXPECT_EQ(DecimasDesdeTexto(malo), nullopt) << plataforma::Utf8(malo);
  EXPECT_EQ(TextoDecimas(15), u"1.5");
  EXPECT_EQ(TextoDecimas(20), u"2");
  // As the preferences show and take the least move: the alerts' comma, either mark back.
  EXPECT_EQ(TextoUmbral(15), u"1,5");
  EXPECT_EQ(TextoUmbral(20), u"2");
  EXPECT_EQ(TextoUmbral(0), u"");
  EXPECT_EQ(UmbralDesdeTexto(u"1,5"), 15);
  EXPECT_EQ(UmbralDesdeTexto(u"1.5 %"), 15);
  EXPECT_EQ(UmbralDesdeTexto(u"  "), 0);
  EXPECT_EQ(UmbralDesdeTexto(u"100"), 1000);
  for (const char16_t* malo : {u"100,1", u"%", u"1,5,0", u"-1", u"1%%"})
    EXPECT_EQ(UmbralDesdeTexto(malo), nullopt) << plataforma::Utf8(malo);

  EXPECT_EQ(NivelesDesdeTexto(u"1100; 1000;;1000 "), (std::vector<int32_t>{1000, 1100}));
  EXPECT_EQ(NivelesDesdeTexto(u""), std::vector<int32_t>{});
  EXPECT_EQ(NivelesDesdeTexto(u"1000;mil"), nullopt);
  EXPECT_EQ(NivelesDesdeTexto(u"1000.5"), nullopt);
  // Thousands set apart by points, as Spanish writes them; a point anywhere else is no
  // such thing, nor is the comma, the decimal mark.
  EXPECT_EQ(NivelesDesdeTexto(u"1.100"), std::vector<int32_t>{1100});
  EXPECT_EQ(NivelesDesdeTexto(u" 1.100 ; 12.345.678;-1.000;950"),
            (std::vector<int32_t>{-1000, 950, 1100, 12345678}));
  for (const char16_t* malo : {u"1.5", u"1.10", u"1.1000", u"1,100", u".100", u"1..100", u"1.100.",
                               u"1234.567", u"1.10a", u"-.100", u"9.999.999.999"})
    EXPECT_EQ(NivelesDesdeTexto(malo), nullopt) << plataforma::Utf8(malo);
  EXPECT_EQ(TextoNiveles({1000, 1100}), u"1000;1100");
}

// The settings go to the application store and come back; what a hand edit broke
// reads as the default instead.
TEST(AjustesAvisoAlmacen, SeGuardanYVuelvenYLoIlegibleDaElDefecto) {
  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  EXPECT_EQ(LeerAjustesAviso(almacen), AjustesAviso{}) << "alerts on, no rule, by default";

  const AjustesAviso propios{false, 15, {1000, 1100}};
  GuardarAjustesAviso(almacen, propios);
  EXPECT_EQ(LeerAjustesAviso(almacen), propios);
  const auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                      u"Software\\korvex\\Cambiolo", false);
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"AvisoNiveles"), u"1000;1100");
  EXPECT_EQ(clave->LeerTexto(u"AvisoUmbral"), u"1.5");

  almacen.EscribirTexto(u"", u"AvisoUmbral", u"mucho");
  almacen.EscribirTexto(u"", u"AvisoNiveles", u"1000;x");
  const AjustesAviso leidos = LeerAjustesAviso(almacen);
  EXPECT_FALSE(leidos.activo);
  EXPECT_EQ(leidos.umbralDecimas, 0);
  EXPECT_TRUE(leidos.niveles.empty());
}

}  // namespace
