// The built program on a private X display with a window manager and a tray, and a
// private session bus with a notification service: the address kept in the registry,
// the change alert, the tray's menu, the window's menu and a refresh that greys the
// prices. The screenshots are kept for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "bus_sesion.h"
#include "entorno.h"
#include "escritorio_x.h"
#include "omitir.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "proceso.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct VentanaX {
  unsigned long id = 0;
  int x = 0, y = 0, ancho = 0, alto = 0;  // the client area, on the screen
};

std::optional<int> Campo(const std::string& texto, const std::string& etiqueta) {
  const size_t i = texto.find(etiqueta);
  if (i == std::string::npos) return std::nullopt;
  return std::atoi(texto.c_str() + i + etiqueta.size());
}

QString CarpetaCapturas() {
  QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
  if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
  QDir().mkpath(carpeta);
  return carpeta;
}

class EscritorioConBandeja : public ::testing::Test {
 protected:
  void SetUp() override {
    OMITIR_SI_FALTA(escritorio.PorQueNo());
    ASSERT_TRUE(escritorio.FalloGestor().empty()) << escritorio.FalloGestor();
    ASSERT_EQ(bus.PorQueNo(), "");
    ASSERT_TRUE(servicio.Registrado());
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    bandeja.emplace(
        fs::path("/usr/bin/trayer"),
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", escritorio.Pantalla()}},
        std::vector<std::string>{"--edge", "top", "--align", "right", "--height", "32",
                                 "--widthtype", "request"});
    ASSERT_TRUE(EsperarQue(
        [&] {
          const auto r =
              escritorio.Ejecutar({"xdotool", "search", "--onlyvisible", "--class", "trayer"});
          return r && !r->empty();
        },
        20s))
        << "trayer never showed its panel";
  }

  std::map<std::string, std::optional<std::string>> Entorno() const {
    return {{"DISPLAY", escritorio.Pantalla()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XAUTHORITY", std::nullopt},
            {"CAMBIOLO_URL", std::nullopt},
            {"DBUS_SESSION_BUS_ADDRESS", bus.Direccion()},
            {"CANBERRA_DRIVER", "null"}};
  }

  std::vector<VentanaX> Ventanas(pid_t pid) const {
    std::vector<VentanaX> r;
    const auto ids =
        escritorio.Ejecutar({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    if (!ids) return r;
    std::istringstream lista(*ids);
    for (unsigned long id; lista >> id;) {
      const auto info = escritorio.Ejecutar({"xwininfo", "-id", std::to_string(id)});
      if (!info || info->find("IsViewable") == std::string::npos) continue;
      const auto x = Campo(*info, "Absolute upper-left X:");
      const auto y = Campo(*info, "Absolute upper-left Y:");
      const auto w = Campo(*info, "Width:");
      const auto h = Campo(*info, "Height:");
      if (x && y && w && h) r.push_back({id, *x, *y, *w, *h});
    }
    return r;
  }

  std::optional<VentanaX> Buscar(pid_t pid, bool (*cual)(const VentanaX&)) const {
    for (const VentanaX& v : Ventanas(pid))
      if (cual(v)) return v;
    return std::nullopt;
  }
  static bool EsPrincipal(const VentanaX& v) { return v.ancho == 352 && v.alto == 357; }
  static bool EsIcono(const VentanaX& v) { return v.ancho <= 64 && v.alto <= 64; }
  static bool EsMenu(const VentanaX& v) {
    return !EsPrincipal(v) && !EsIcono(v) && v.ancho < 400 && v.alto > 40;
  }

  // Clicks with the right button and waits for a menu; the screen, menu open, is kept.
  std::optional<VentanaX> AbrirMenu(pid_t pid, int x, int y, const std::string& captura) {
    escritorio.Ejecutar(
        {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "3"});
    std::optional<VentanaX> menu;
    if (!EsperarQue([&] { return (menu = Buscar(pid, EsMenu)).has_value(); }, 10s))
      return std::nullopt;
    Capturar(captura);
    return menu;
  }

  void Capturar(const std::string& nombre) const {
    EXPECT_TRUE(escritorio.Capturar(
        QDir(CarpetaCapturas()).filePath(QString::fromStdString(nombre)).toStdString()));
  }

  // Pixels drawn near black where the selling price is.
  int OscurosEnVenta(const VentanaX& v) const {
    const fs::path png = entorno.Raiz() / "ventana.png";
    fs::remove(png);
    escritorio.Ejecutar({"import", "-window", std::to_string(v.id), png.string()}, 30s);
    const QImage img(QString::fromStdString(png.string()));
    int n = 0;
    for (int y = 64 + 19; y < 64 + 104 && y < img.height(); ++y)
      for (int x = 197; x < 197 + 111 && x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 80) ++n;
    return img.isNull() ? -1 : n;
  }

  // The test server's address and "Al cerrar, seguir en la bandeja" in the store, then
  // the program started: its window once shown.
  std::optional<VentanaX> ArrancarSiguiendoEnBandeja() {
    almacen.EscribirTexto(
        u"", u"URL",
        std::u16string(QString::fromStdString(servidor.Direccion("/dolar")).toStdU16String()));
    almacen.EscribirBooleano(u"", u"SeguirEnBandeja", true);
    servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
    proceso.emplace(programa, Entorno());
    std::optional<VentanaX> ventana;
    EsperarQue([&] { return (ventana = Buscar(proceso->Pid(), EsPrincipal)).has_value(); }, 60s);
    return ventana;
  }
  // The program's icon, once it has docked into the tray.
  std::optional<VentanaX> EsperarIcono() const {
    std::optional<VentanaX> icono;
    EsperarQue([&] { return (icono = Buscar(proceso->Pid(), EsIcono)).has_value(); }, 20s);
    return icono;
  }
  // As a user closes it: the window manager's Alt+F4.
  void CerrarComoUsuario(const VentanaX& ventana) const {
    escritorio.Ejecutar(
        {"xdotool", "windowactivate", "--sync", std::to_string(ventana.id), "key", "alt+F4"});
  }

  // The tray icon's pixels as the tray shows them: how many are clearly green (the
  // background of a rise) and how many have any colour at all.
  std::pair<int, int> VerdesYColoreadosEnIcono(const VentanaX& v) const {
    const fs::path png = entorno.Raiz() / "icono.png";
    fs::remove(png);
    escritorio.Ejecutar({"import", "-window", std::to_string(v.id), png.string()}, 30s);
    const QImage img(QString::fromStdString(png.string()));
    int verdes = 0, coloreados = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 30) ++verdes;
        if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) >
            24)
          ++coloreados;
      }
    return img.isNull() ? std::pair{-1, -1} : std::pair{verdes, coloreados};
  }

  EntornoTemporal entorno;
  EscritorioX escritorio;
  BusSesion bus;
  ServicioNotificaciones servicio{bus};
  std::optional<ProcesoPrueba> bandeja;
  plataforma::AlmacenRegistro almacen;
  prueba::ServidorPrueba servidor;
  fs::path programa = CarpetaBinarios() / "cambiolo";
  std::optional<ProcesoPrueba> proceso;  // the program, ended before the desktop goes
};

TEST_F(EscritorioConBandeja, AvisoBandejaMenuYPreciosVencidos) {
  almacen.EscribirTexto(
      u"", u"URL",
      std::u16string(
          QString::fromStdString(servidor.Direccion("/desde-registro")).toStdU16String()));
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  // Prices known from an earlier run: the first refresh is a real move, worth an alert.
  fs::create_directories(entorno.Datos() / "korvex");
  EscribirTodo(entorno.Datos() / "korvex" / "Cambiolo.ini",
               "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
  ProcesoPrueba p(programa, Entorno());

  std::optional<VentanaX> ventana;
  ASSERT_TRUE(EsperarQue([&] { return (ventana = Buscar(p.Pid(), EsPrincipal)).has_value(); }, 60s))
      << "no window shown";
  ASSERT_TRUE(servicio.EsperarCantidad(1, 30s)) << "no notification after the first prices";
  const auto recibidas = servicio.Recibidas();
  EXPECT_EQ(recibidas[0].cuerpo,
            QStringLiteral("COMPRA $1010 → $1020 (+1,0 %)\nVENTA $1060 ▲ +10 (+1,0 % hoy)"));
  EXPECT_EQ(recibidas[0].aplicacion, "Cambiolo");
  ASSERT_FALSE(servidor.Conexiones().empty());
  EXPECT_EQ(servidor.Conexiones()[0].peticion.rfind("GET /desde-registro ", 0), 0u)
      << "the address kept in the registry";
  ASSERT_TRUE(EsperarQue([&] { return OscurosEnVenta(*ventana) > 20; }, 10s))
      << "the price never showed in black";
  Capturar("bandeja-ventana.png");

  // The tray's icon and its menu.
  std::optional<VentanaX> icono;
  ASSERT_TRUE(EsperarQue([&] { return (icono = Buscar(p.Pid(), EsIcono)).has_value(); }, 20s))
      << "no icon in the tray";
  // The price on the green of a rise, where the logo alone had the green of its coin:
  // told apart by the digits' white, counted as not coloured.
  const auto [verdes, coloreados] = VerdesYColoreadosEnIcono(*icono);
  EXPECT_GT(verdes, icono->ancho * icono->alto / 4) << "the icon shows no rise";
  auto menu = AbrirMenu(p.Pid(), icono->x + icono->ancho / 2, icono->y + icono->alto / 2,
                        "bandeja-menu.png");
  ASSERT_TRUE(menu) << "the tray's menu never opened";
  escritorio.Ejecutar({"xdotool", "key", "Escape"});
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsMenu); }, 10s));

  // The page loses its prices; "Actualizar ahora" from the window's menu greys them.
  servidor.ServirSiempre("<html><body>En mantenimiento</body></html>");
  const size_t antes = servidor.Conexiones().size();
  menu = AbrirMenu(p.Pid(), ventana->x + 300, ventana->y + 30, "bandeja-menu-ventana.png");
  ASSERT_TRUE(menu) << "the window's menu never opened";
  escritorio.Ejecutar({"xdotool", "mousemove", "--sync", std::to_string(menu->x + 30),
                       std::to_string(menu->y + 12), "click", "1"});
  ASSERT_TRUE(EsperarQue([&] { return servidor.Conexiones().size() > antes; }, 10s))
      << "Actualizar ahora fetched nothing";
  EXPECT_TRUE(EsperarQue([&] { return OscurosEnVenta(*ventana) == 0; }, 10s))
      << "the price is still black";
  Capturar("bandeja-ventana-vencida.png");
  EXPECT_TRUE(EsperarQue([&] { return VerdesYColoreadosEnIcono(*icono).second == 0; }, 10s))
      << "the icon kept its colour with stale prices";
  EXPECT_EQ(servicio.Recibidas().size(), 1u) << "no change, no notification";

  // Closing the window ends the program, tray or not.
  escritorio.Ejecutar(
      {"xdotool", "windowactivate", "--sync", std::to_string(ventana->id), "key", "alt+F4"});
  EXPECT_EQ(p.Esperar(20s), 0);
}

// "Al cerrar, seguir en la bandeja": the user's close hides the window and the program
// goes on; "Mostrar" brings it back; "Salir" ends it with the closing steps (the
// window's place kept). Off, closing ends it: the test above.
TEST_F(EscritorioConBandeja, AlCerrarSigueEnLaBandejaYSalirLaTermina) {
  std::optional<VentanaX> ventana = ArrancarSiguiendoEnBandeja();
  ASSERT_TRUE(ventana) << "no window shown";
  ProcesoPrueba& p = *proceso;
  const std::optional<VentanaX> icono = EsperarIcono();
  ASSERT_TRUE(icono) << "no icon in the tray";
  ASSERT_TRUE(EsperarQue([&] { return !servidor.Conexiones().empty(); }, 20s));
  ASSERT_EQ(almacen.LeerEntero(u"Main", u"Left", INT32_MIN), INT32_MIN) << "nothing kept yet";

  CerrarComoUsuario(*ventana);
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsPrincipal); }, 10s))
      << "the window is still shown";
  // The tray's menu opens only in a program that went on past the close.
  auto menu = AbrirMenu(p.Pid(), icono->x + icono->ancho / 2, icono->y + icono->alto / 2,
                        "bandeja-oculta-menu.png");
  ASSERT_TRUE(menu) << "the tray's menu never opened; exit code " << p.Esperar(0ms).value_or(-99);
  escritorio.Ejecutar({"xdotool", "mousemove", "--sync", std::to_string(menu->x + 30),
                       std::to_string(menu->y + 12), "click", "1"});  // Mostrar
  ASSERT_TRUE(EsperarQue([&] { return (ventana = Buscar(p.Pid(), EsPrincipal)).has_value(); }, 10s))
      << "Mostrar did not bring the window back";

  CerrarComoUsuario(*ventana);
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsPrincipal); }, 10s));
  menu = AbrirMenu(p.Pid(), icono->x + icono->ancho / 2, icono->y + icono->alto / 2,
                   "bandeja-oculta-menu.png");
  ASSERT_TRUE(menu) << "the tray's menu never opened";
  escritorio.Ejecutar({"xdotool", "mousemove", "--sync", std::to_string(menu->x + 30),
                       std::to_string(menu->y + menu->alto - 12), "click", "1"});  // Salir
  EXPECT_EQ(p.Esperar(20s), 0) << "Salir did not end the program";
  EXPECT_NE(almacen.LeerEntero(u"Main", u"Left", INT32_MIN), INT32_MIN)
      << "the closing steps kept no place";
}

// A left click on the tray's icon hides the window on show, and a second one shows it
// again; the program goes on meanwhile, whatever closing would do.
TEST_F(EscritorioConBandeja, UnClicEnElIconoOcultaLaVentanaYOtroLaMuestra) {
  std::optional<VentanaX> ventana = ArrancarSiguiendoEnBandeja();
  ASSERT_TRUE(ventana) << "no window shown";
  ProcesoPrueba& p = *proceso;
  const std::optional<VentanaX> icono = EsperarIcono();
  ASSERT_TRUE(icono) << "no icon in the tray";
  // At two places of the icon further apart than a double click allows: two clicks of
  // their own, however soon the second comes.
  auto clic = [&](int x) {
    escritorio.Ejecutar({"xdotool", "mousemove", "--sync", std::to_string(x),
                         std::to_string(icono->y + icono->alto / 2), "click", "1"});
  };
  ASSERT_GE(icono->ancho, 16);
  clic(icono->x + icono->ancho / 4);
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsPrincipal); }, 10s))
      << "a click on the icon left the window on show";
  EXPECT_FALSE(p.Esperar(0ms).has_value()) << "the program ended";
  clic(icono->x + icono->ancho * 3 / 4);
  ASSERT_TRUE(EsperarQue([&] { return Buscar(p.Pid(), EsPrincipal).has_value(); }, 10s))
      << "a second click did not bring the window back";
  ::kill(p.Pid(), SIGTERM);
  EXPECT_EQ(p.Esperar(20s), 0);
}

// Hidden in the tray, the window is not the last one shown: an end asked from outside
// (SIGTERM, as a session's end sends it) still ends the program, closing steps and all.
TEST_F(EscritorioConBandeja, EnLaBandejaUnFinPedidoDesdeFueraLaTermina) {
  const std::optional<VentanaX> ventana = ArrancarSiguiendoEnBandeja();
  ASSERT_TRUE(ventana) << "no window shown";
  std::optional<VentanaX> icono;
  ASSERT_TRUE(
      EsperarQue([&] { return (icono = Buscar(proceso->Pid(), EsIcono)).has_value(); }, 20s));
  CerrarComoUsuario(*ventana);
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(proceso->Pid(), EsPrincipal); }, 10s));
  // Still running past the close: its tray menu opens (and is let go again).
  ASSERT_TRUE(AbrirMenu(proceso->Pid(), icono->x + icono->ancho / 2, icono->y + icono->alto / 2,
                        "bandeja-oculta-menu.png"))
      << "the tray's menu never opened; exit code " << proceso->Esperar(0ms).value_or(-99);
  escritorio.Ejecutar({"xdotool", "key", "Escape"});
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(proceso->Pid(), EsMenu); }, 10s));
  ::kill(proceso->Pid(), SIGTERM);
  EXPECT_EQ(proceso->Esperar(20s), 0);
  EXPECT_NE(almacen.LeerEntero(u"Main", u"Left", INT32_MIN), INT32_MIN);
}

// A second start while the window is hidden in the tray shows the running instance's
// window, and itself ends at once, silently; with the window minimised instead, a second
// start changes nothing that shows.
TEST_F(EscritorioConBandeja, UnSegundoArranqueMuestraLaVentanaOcultaEnLaBandeja) {
  std::optional<VentanaX> ventana = ArrancarSiguiendoEnBandeja();
  ASSERT_TRUE(ventana) << "no window shown";
  ProcesoPrueba& p = *proceso;
  ASSERT_TRUE(EsperarQue([&] { return Buscar(p.Pid(), EsIcono).has_value(); }, 20s))
      << "no icon in the tray";
  CerrarComoUsuario(*ventana);
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsPrincipal); }, 10s))
      << "the window is still shown";

  {
    ProcesoPrueba segundo(programa, Entorno());
    EXPECT_EQ(segundo.Esperar(20s), 0) << "a second start ends at once, with no error";
    EXPECT_FALSE(Buscar(segundo.Pid(), EsPrincipal)) << "the second start showed a window";
  }
  EXPECT_TRUE(EsperarQue([&] { return (ventana = Buscar(p.Pid(), EsPrincipal)).has_value(); }, 10s))
      << "the running instance's window stayed hidden";
  Capturar("segundo-arranque.png");
  EXPECT_FALSE(p.Esperar(0ms)) << "the running instance goes on";

  // Minimised, not in the tray: the second start stays silent, as always.
  escritorio.Ejecutar({"xdotool", "windowminimize", "--sync", std::to_string(ventana->id)});
  ASSERT_TRUE(EsperarQue([&] { return !Buscar(p.Pid(), EsPrincipal); }, 10s));
  {
    ProcesoPrueba segundo(programa, Entorno());
    EXPECT_EQ(segundo.Esperar(20s), 0);
  }
  // The running instance has handled the knock by the time a tray menu opens for it.
  auto icono = Buscar(p.Pid(), EsIcono);
  ASSERT_TRUE(icono);
  ASSERT_TRUE(AbrirMenu(p.Pid(), icono->x + icono->ancho / 2, icono->y + icono->alto / 2,
                        "segundo-arranque-menu.png"));
  escritorio.Ejecutar({"xdotool", "key", "Escape"});
  EXPECT_FALSE(Buscar(p.Pid(), EsPrincipal)) << "a minimised window was brought back";
}

// With no tray to come back from, the choice does nothing: closing ends the program.
TEST_F(EscritorioConBandeja, SinBandejaCerrarTerminaAunqueSeHayaElegido) {
  bandeja.reset();  // the tray goes before the program starts
  const std::optional<VentanaX> ventana = ArrancarSiguiendoEnBandeja();
  ASSERT_TRUE(ventana) << "no window shown";
  ASSERT_TRUE(EsperarQue([&] { return !servidor.Conexiones().empty(); }, 20s));
  CerrarComoUsuario(*ventana);
  EXPECT_EQ(proceso->Esperar(20s), 0);
}

}  // namespace
