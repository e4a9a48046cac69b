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
using cotizador::nucleo::DecidirAviso;
using cotizador::nucleo::DecimasDesdeTexto;
using cotizador::nucleo::GuardarAjustesAviso;
using cotizador::nucleo::LecturaPagina;
using cotizador::nucleo::LeerAjustesAviso;
using cotizador::nucleo::NivelesDesdeTexto;
using cotizador::nucleo::PrecioLeido;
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
       "COMPRA $1010 → $1020 (+1,0 %)\nVENTA $1060 → $1050 (-0,9 %)"},
      {"sin cambio", {P(1020, 1020), P(1060, 1060)}, siempre, nullptr},
      {"avisos apagados", {P(1020, 1020), P(1060, 1075)}, apagado, nullptr},
      {"por debajo del umbral", {P(1020, 1020), P(1060, 1075)}, dosPorCiento, nullptr},
      {"justo en el umbral",
       {P(1000, 980), P(1060, 1060)},
       dosPorCiento,
       "COMPRA $1000 → $980 (-2,0 %)\nVENTA $1060 (sin cambio)"},
      {"sobre el umbral",
       {P(1000, 1030), P(1060, 1060)},
       dosPorCiento,
       "COMPRA $1000 → $1030 (+3,0 %)\nVENTA $1060 (sin cambio)"},
      {"cruza un nivel hacia arriba",
       {P(1020, 1020), P(1060, 1070)},
       nivel1070,
       "COMPRA $1020 (sin cambio)\nVENTA $1060 → $1070 (+0,9 %)"},
      {"cruza un nivel hacia abajo",
       {P(1075, 1065), P(1080, 1080)},
       nivel1070,
       "COMPRA $1075 → $1065 (-0,9 %)\nVENTA $1080 (sin cambio)"},
      {"se aleja del nivel", {P(1070, 1080), P(1090, 1090)}, nivel1070, nullptr},
      {"no llega al nivel", {P(1020, 1020), P(1060, 1069)}, nivel1070, nullptr},
      {"nivel sin umbral cumplido",
       {P(1020, 1020), P(1060, 1071)},
       ambos,
       "COMPRA $1020 (sin cambio)\nVENTA $1060 → $1071 (+1,0 %)"},
      {"umbral sin nivel cruzado",
       {P(1000, 1060), P(1090, 1090)},
       ambos,
       "COMPRA $1000 → $1060 (+6,0 %)\nVENTA $1090 (sin cambio)"},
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
  }
}

TEST(TextoVariacion, DecimasRedondeadasConComa) {
  EXPECT_EQ(TextoVariacion(1060, 1075), u"+1,4 %");
  EXPECT_EQ(TextoVariacion(1000, 1005), u"+0,5 %");  // 0.5 exactly
  EXPECT_EQ(TextoVariacion(2000, 2001), u"+0,1 %");  // 0.05 rounds up
  EXPECT_EQ(TextoVariacion(1000, 0), u"-100,0 %");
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
