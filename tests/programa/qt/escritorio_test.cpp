// The built program on a private X display run by a window manager that frames its
// windows, as on a user's desktop.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "bus_sesion.h"
#include "entorno.h"
#include "escritorio_x.h"
#include "omitir.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "proceso.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Describir(const LugarVentana& l) {
  return "frame at " + std::to_string(l.x) + "," + std::to_string(l.y) + " (borders " +
         std::to_string(l.izquierda) + " " + std::to_string(l.derecha) + " " +
         std::to_string(l.arriba) + " " + std::to_string(l.abajo) + ")";
}

class Escritorio : public ::testing::Test {
 protected:
  void SetUp() override {
    OMITIR_SI_FALTA(escritorio.PorQueNo());
    ASSERT_TRUE(escritorio.FalloGestor().empty()) << escritorio.FalloGestor();
    ASSERT_EQ(bus.PorQueNo(), "");
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  }

  std::map<std::string, std::optional<std::string>> Entorno() const {
    // A bus of its own too: without one, the bus library would start one for the
    // display on its own (autolaunch) where dbus-launch is installed.
    return {{"DISPLAY", escritorio.Pantalla()},
            {"DBUS_SESSION_BUS_ADDRESS", bus.Direccion()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XAUTHORITY", std::nullopt},
            {"CAMBIOLO_URL", "http://127.0.0.1:9/"},
            {"CANBERRA_DRIVER", "null"}};
  }

  std::optional<std::pair<int, int>> Guardado() const {
    const int x = almacen.LeerEntero(u"Main", u"Left", INT_MIN);
    const int y = almacen.LeerEntero(u"Main", u"Top", INT_MIN);
    if (x == INT_MIN || y == INT_MIN) return std::nullopt;
    return std::pair(x, y);
  }

  EntornoTemporal entorno;
  EscritorioX escritorio;
  BusSesion bus;
  plataforma::AlmacenRegistro almacen;
  fs::path programa = CarpetaBinarios() / "cambiolo";
};

// The manager places the first start; the place the window is closed at is kept, and
// every later start shows the frame there again, with no creeping by the frame's
// widths.
TEST_F(Escritorio, LaVentanaVuelveAlLugarDondeSeCerro) {
  std::optional<std::pair<int, int>> primero;
  for (int ronda = 1; ronda <= 3; ++ronda) {
    SCOPED_TRACE("start " + std::to_string(ronda));
    ProcesoPrueba p(programa, Entorno());
    std::optional<unsigned long> ventana;
    ASSERT_TRUE(
        EsperarQue([&] { return (ventana = escritorio.VentanaDe(p.Pid())).has_value(); }, 60s))
        << "no window shown";
    // Waits until the manager has framed it and, after the first start, for it to
    // reach the kept place.
    std::optional<LugarVentana> lugar;
    const bool enSuLugar = EsperarQue(
        [&] {
          lugar = escritorio.Lugar(*ventana);
          return lugar && lugar->Enmarcada() &&
                 (!primero || std::pair(lugar->x, lugar->y) == *primero);
        },
        10s);
    ASSERT_TRUE(lugar && lugar->Enmarcada()) << "the manager never framed the window";
    if (ronda == 1) {
      QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
      if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
      ASSERT_TRUE(QDir().mkpath(carpeta));
      EXPECT_TRUE(escritorio.Capturar(QDir(carpeta).filePath("escritorio.png").toStdString()));
    }
    p.Terminar();
    EXPECT_EQ(p.Esperar(0ms), 0) << "an orderly end on SIGTERM";

    const auto guardado = Guardado();
    ASSERT_TRUE(guardado.has_value()) << "no place kept";
    EXPECT_EQ(*guardado, std::pair(lugar->x, lugar->y)) << "kept: the frame's place";
    if (primero) {
      EXPECT_TRUE(enSuLugar) << Describir(*lugar) << ", kept " << primero->first << ","
                             << primero->second;
      EXPECT_EQ(*guardado, *primero);
    } else {
      primero = guardado;
    }
  }
}

// A kept place that would leave part of the frame off the screen (here the screen of a
// start at twice the scale, which is half as large in the toolkit's pixels) brings the
// whole frame inside it.
TEST_F(Escritorio, UnLugarQueDejariaParteFueraLaTraeDentroDeLaPantalla) {
  const struct {
    const char* caso;
    const char* escala;
    int x, y;
  } casos[] = {
      {"twice the scale", "2", 500, 300},
      {"past the bottom right corner", "1", 1100, 900},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    almacen.EscribirEntero(u"Main", u"Left", c.x);
    almacen.EscribirEntero(u"Main", u"Top", c.y);
    auto ent = Entorno();
    ent["QT_SCALE_FACTOR"] = c.escala;
    ProcesoPrueba p(programa, ent);
    std::optional<unsigned long> ventana;
    ASSERT_TRUE(
        EsperarQue([&] { return (ventana = escritorio.VentanaDe(p.Pid())).has_value(); }, 60s))
        << "no window shown";
    const int escala = std::stoi(c.escala);
    const int ancho = 352 * escala, alto = 357 * escala;
    // Framed, and wholly on the 1280 × 1024 screen, frame and all.
    std::optional<LugarVentana> lugar;
    const auto dentro = [&] {
      return lugar && lugar->x >= 0 && lugar->y >= 0 &&
             lugar->x + lugar->izquierda + ancho + lugar->derecha <= 1280 &&
             lugar->y + lugar->arriba + alto + lugar->abajo <= 1024;
    };
    EXPECT_TRUE(EsperarQue(
        [&] {
          lugar = escritorio.Lugar(*ventana);
          return lugar && lugar->Enmarcada() && dentro();
        },
        10s))
        << (lugar ? Describir(*lugar) : "not viewable");
    p.Terminar();
    EXPECT_EQ(p.Esperar(0ms), 0);
  }
}

// The fixed-size window offers no maximise: neither its hints to the window manager
// (the Motif hints' functions and decorations) nor what the manager then allows.
TEST_F(Escritorio, ElMarcoNoOfreceMaximizar) {
  ProcesoPrueba p(programa, Entorno());
  std::optional<unsigned long> ventana;
  ASSERT_TRUE(
      EsperarQue([&] { return (ventana = escritorio.VentanaDe(p.Pid())).has_value(); }, 60s))
      << "no window shown";
  std::optional<std::string> acciones;
  ASSERT_TRUE(EsperarQue(
      [&] {
        acciones = escritorio.Ejecutar(
            {"xprop", "-id", std::to_string(*ventana), "_NET_WM_ALLOWED_ACTIONS"});
        return acciones && acciones->find("_NET_WM_ACTION_CLOSE") != std::string::npos;
      },
      10s))
      << "the manager never said what the window allows";
  EXPECT_EQ(acciones->find("MAXIMIZE"), std::string::npos) << *acciones;
  EXPECT_NE(acciones->find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << *acciones;

  const auto motif = escritorio.Ejecutar({"xprop", "-id", std::to_string(*ventana), "-notype", "-f",
                                          "_MOTIF_WM_HINTS", "32c", "_MOTIF_WM_HINTS"});
  ASSERT_TRUE(motif);
  unsigned long banderas = 0, funciones = 0, decoraciones = 0;
  ASSERT_EQ(std::sscanf(motif->c_str(), "_MOTIF_WM_HINTS = %lu, %lu, %lu", &banderas, &funciones,
                        &decoraciones),
            3)
      << *motif;
  constexpr unsigned long kFuncionMaximizar = 0x10, kDecoracionMaximizar = 0x40;
  EXPECT_TRUE(banderas & 1) << "functions given: " << *motif;
  EXPECT_FALSE(funciones & kFuncionMaximizar) << *motif;
  EXPECT_FALSE(decoraciones & kDecoracionMaximizar) << *motif;
  p.Terminar();
  EXPECT_EQ(p.Esperar(0ms), 0);
}

}  // namespace
