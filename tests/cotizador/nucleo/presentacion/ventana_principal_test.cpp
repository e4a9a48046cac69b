// What the main window and the tray show, as every front takes it.
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/texto.h"

namespace pr = cotizador::nucleo::presentacion;

namespace {

std::string U8(std::u16string_view t) {
  return plataforma::Utf8(std::u16string(t));
}

// The line under the prices, measured by a front whose line holds `ancho` characters.
TEST(LineaConfirmacion, CabeSiempreCediendoConPuntosSuspensivosYElAvisoDePendientesNunca) {
  const std::u16string conf = u"Confirmados a las 14:32", mov = u"▲ +15 (+1,4 % hoy)",
                       pend = u"2 líneas sin escribir en el diario", archivo = u"/d/memo.txt";
  struct Caso {
    const char* que;
    pr::PartesLinea partes;
    size_t ancho;
    const char* texto;
    const char* tooltip;
    pr::Rgb color;
  };
  const Caso casos[] = {
      {"all fits",
       {conf, mov, u"", archivo, u""},
       100,
       "Confirmados a las 14:32 · ▲ +15 (+1,4 % hoy)",
       "",
       pr::kColorLinea},
      {"the move gives way first: shortened at a word's end, whole in the tooltip",
       {conf, mov, u"", archivo, u""},
       34,
       "Confirmados a las 14:32 · ▲ +15…",
       "VENTA ▲ +15 (+1,4 % hoy)",
       pr::kColorLinea},
      {"no letter of the move fits: it goes",
       {conf, mov, u"", archivo, u""},
       27,
       "Confirmados a las 14:32",
       "VENTA ▲ +15 (+1,4 % hoy)",
       pr::kColorLinea},
      {"lines waiting: red, the file named",
       {conf, u"", pend, archivo, u""},
       100,
       "Confirmados a las 14:32 · 2 líneas sin escribir en el diario",
       "2 líneas sin escribir en el diario: /d/memo.txt",
       pr::kColorLineaPendientes},
      {"the warning stays whole when the move goes",
       {conf, mov, pend, archivo, u""},
       60,
       "Confirmados a las 14:32 · 2 líneas sin escribir en el diario",
       "VENTA ▲ +15 (+1,4 % hoy) · 2 líneas sin escribir en el diario: /d/memo.txt",
       pr::kColorLineaPendientes},
      {"never half a time: the word goes whole",
       {u"Sin confirmar desde 14:32", u"", pend, archivo, u""},
       58,
       "Sin confirmar desde… · 2 líneas sin escribir en el diario",
       "Sin confirmar desde 14:32 · 2 líneas sin escribir en el diario: /d/memo.txt",
       pr::kColorLineaPendientes},
      {"a single word too long for the room is cut where the room ends",
       {conf, std::u16string(40, u'='), u"", archivo, u""},
       40,
       "Confirmados a las 14:32 · =============…",
       "VENTA ========================================",
       pr::kColorLinea},
      {"no room for both: the confirmation shortens, never the warning",
       {conf, u"", pend, archivo, u""},
       50,
       "Confirmados… · 2 líneas sin escribir en el diario",
       "Confirmados a las 14:32 · 2 líneas sin escribir en el diario: /d/memo.txt",
       pr::kColorLineaPendientes},
      {"grey prices: since when and why, the move after them",
       {u"Sin confirmar desde 14:32", mov, u"", archivo, u"sin conexión"},
       100,
       "Sin confirmar desde 14:32 · sin conexión · ▲ +15 (+1,4 % hoy)",
       "",
       pr::kColorLinea},
      {"the reason gives way after the move, before the time",
       {u"Sin confirmar desde 14:32", mov, pend, archivo, u"sin conexión"},
       69,
       "Sin confirmar desde 14:32 · sin… · 2 líneas sin escribir en el diario",
       "Sin confirmar desde 14:32 · sin conexión · VENTA ▲ +15 (+1,4 % hoy) · 2 líneas sin "
       "escribir en el diario: /d/memo.txt",
       pr::kColorLineaPendientes},
      {"nothing confirmed yet", {u"", u"", u"", archivo, u""}, 100, "", "", pr::kColorLinea},
      {"room for the warning alone: it stays whole, all else in the tooltip",
       {conf, mov, pend, archivo, u""},
       5,
       "2 líneas sin escribir en el diario",
       "Confirmados a las 14:32 · VENTA ▲ +15 (+1,4 % hoy) · 2 líneas sin escribir en el "
       "diario: /d/memo.txt",
       pr::kColorLineaPendientes},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const pr::Linea l =
        pr::ComponerLinea(c.partes, [&](std::u16string_view t) { return t.size() <= c.ancho; });
    EXPECT_EQ(U8(l.texto), c.texto);
    EXPECT_EQ(U8(l.tooltip), c.tooltip);
    EXPECT_EQ(l.color, c.color);
    if (!c.partes.pendientes.empty()) {
      EXPECT_NE(l.texto.find(c.partes.pendientes), std::u16string::npos) << "the warning was cut";
    }
    if (c.partes.pendientes.size() <= c.ancho) {
      EXPECT_LE(l.texto.size(), c.ancho) << "it overflows";
    }
  }
}

std::vector<std::string> Textos(const std::vector<pr::EntradaMenu>& menu) {
  std::vector<std::string> r;
  for (const auto& e : menu)
    r.push_back(e.accion == pr::Accion::Separador
                    ? "—"
                    : U8(e.texto) + (e.atajo.empty() ? "" : "\t" + U8(e.atajo)));
  return r;
}

TEST(Menus, EntradasEnOrdenConSusTeclasDeAccesoYAtajos) {
  EXPECT_EQ(Textos(pr::MenuVentana()),
            (std::vector<std::string>{"&Actualizar ahora\tF5", "&Preferencias…", "&Historial…", "—",
                                      "Acerca &de"}));
  EXPECT_EQ(Textos(pr::MenuDiario()),
            (std::vector<std::string>{"&Copiar\tCtrl+C", "Seleccionar &todo\tCtrl+A", "—",
                                      "&Actualizar ahora\tF5", "&Preferencias…", "&Historial…",
                                      "Acerca &de"}));
  EXPECT_EQ(Textos(pr::MenuBandeja()),
            (std::vector<std::string>{"&Mostrar", "&Actualizar ahora\tF5", "&Preferencias…",
                                      "&Historial…", "—", "&Salir"}));
  // In each menu, no two entries share an access key.
  for (const auto* menu : {&pr::MenuVentana(), &pr::MenuDiario(), &pr::MenuBandeja()}) {
    std::set<char16_t> teclas;
    for (const auto& e : *menu) {
      if (e.accion == pr::Accion::Separador) continue;
      const size_t i = e.texto.find(u'&');
      ASSERT_NE(i, std::u16string_view::npos) << U8(e.texto);
      EXPECT_TRUE(teclas.insert(static_cast<char16_t>(std::towlower(e.texto[i + 1]))).second)
          << U8(e.texto);
    }
  }
}

TEST(Menus, SinMarcaDeAcceso) {
  EXPECT_EQ(U8(pr::SinAcceso(u"Acerca &de")), "Acerca de");
  EXPECT_EQ(U8(pr::SinAcceso(u"A && B")), "A & B");
  EXPECT_EQ(U8(pr::SinAcceso(u"fin&")), "fin&");
}

TEST(AcercaDe, NombraLaCarpetaDeDatosYLaPaginaSinSusCredenciales) {
  const pr::TextosAcercaDe t = pr::AcercaDe(u"1.0.0.3", u"/home/ana/.local/share/korvex",
                                            u"https://ana:secreto@ejemplo.com/dolar");
  EXPECT_EQ(U8(t.titulo), "Acerca de Cambiolo");
  EXPECT_EQ(U8(t.version), "1.0.0.3");
  EXPECT_EQ(U8(t.datos), "Datos: /home/ana/.local/share/korvex");
  EXPECT_EQ(U8(t.pagina), "Página: https://ejemplo.com/dolar");
}

TEST(AlCerrar, SoloElCierreDelUsuarioConBandejaElegidaYPresenteLaDejaEnLaBandeja) {
  for (bool usuario : {false, true})
    for (bool elegido : {false, true})
      for (bool bandeja : {false, true}) {
        SCOPED_TRACE(std::to_string(usuario) + std::to_string(elegido) + std::to_string(bandeja));
        EXPECT_EQ(pr::DecidirCierre(usuario, elegido, bandeja), usuario && elegido && bandeja
                                                                    ? pr::AlCerrar::OcultarEnBandeja
                                                                    : pr::AlCerrar::Terminar);
      }
}

// The kept place of a 354 × 377 frame (the window and its frame) over a laptop's screen
// and a second one to its left, lower, at negative coordinates.
TEST(OtroArranque, SoloLaVentanaOcultaEnLaBandejaSeMuestra) {
  EXPECT_EQ(pr::DecidirOtroArranque(true), pr::AnteOtroArranque::MostrarVentana);
  EXPECT_EQ(pr::DecidirOtroArranque(false), pr::AnteOtroArranque::Nada)
      << "a window in sight, or minimised, is left as it is";
}

TEST(LugarGuardado, DentroDeLasPantallasSeQuedaYParteFueraVuelveALaMasCercana) {
  const std::vector<pr::Rectangulo> pantallas = {{0, 0, 1600, 1000}, {-1280, 200, 1280, 1024}};
  constexpr int w = 354, h = 377;
  const struct {
    const char* caso;
    int x, y;
    std::optional<std::pair<int, int>> lugar;
  } casos[] = {
      {"wholly on the first", 100, 100, std::pair(100, 100)},
      {"wholly on the second", -1000, 300, std::pair(-1000, 300)},
      {"across both, every part on one", -100, 300, std::pair(-100, 300)},
      {"up to the first's last pixel", 1600 - w, 1000 - h, std::pair(1600 - w, 1000 - h)},
      {"a pixel past its right edge", 1601 - w, 500, std::pair(1600 - w, 500)},
      {"half off its bottom right (twice the scale)", 1247, 642, std::pair(1600 - w, 1000 - h)},
      {"past its top left corner", -15, -5, std::pair(0, 0)},
      {"over the gap above the second: into the first, which it overlaps most", -100, 50,
       std::pair(0, 50)},
      {"mostly on the second, its top above it", -1000, 150, std::pair(-1000, 200)},
      {"no part on any screen: the desktop places it", 5000, 5000, std::nullopt},
      {"beside the first, touching nothing", 1600, 0, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto lugar = pr::LugarDeLaVentana({c.x, c.y, w, h}, pantallas);
    ASSERT_EQ(lugar.has_value(), c.lugar.has_value());
    if (!lugar) continue;
    EXPECT_EQ(std::pair(lugar->x, lugar->y), *c.lugar);
    EXPECT_EQ(std::pair(lugar->ancho, lugar->alto), std::pair(w, h));
  }
  // A frame larger than its screen keeps its top left on it: the caption stays in reach.
  EXPECT_EQ(pr::LugarDeLaVentana({300, 200, 800, 600}, {{0, 0, 640, 480}}),
            (pr::Rectangulo{0, 0, 800, 600}));
  EXPECT_EQ(pr::LugarDeLaVentana({0, 0, w, h}, {}), std::nullopt) << "no screen at all";
}

}  // namespace
