// The first start on a brand-new account: the built program, started with user folders
// that do not exist yet; and a first start with no page set, on a desktop with a window
// manager, as after installing the package.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bus_sesion.h"
#include "entorno.h"
#include "escritorio_x.h"
#include "omitir.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct CasoCuentaNueva {
  const char* nombre;
  const char* xdgDataHome;           // below the test's root; nullptr: not set
  const char* datos;                 // the data folder that must appear, below the root
  std::vector<const char*> creadas;  // folders the program must make, private to the user
};

// Test listings show a case by its name.
void PrintTo(const CasoCuentaNueva& c, std::ostream* os) {
  *os << c.nombre;
}

class PrimerArranque : public ::testing::TestWithParam<CasoCuentaNueva> {
 protected:
  EntornoTemporal entorno;
  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
};

TEST_P(PrimerArranque, CreaLaCarpetaDeDatosYRegistra) {
  const CasoCuentaNueva& caso = GetParam();
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  std::map<std::string, std::optional<std::string>> variables{
      {"CAMBIOLO_URL", servidor.Direccion()},
      {"SSL_CERT_FILE", servidor.ArchivoCA().string()},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"CANBERRA_DRIVER", "null"},
      {"XDG_DATA_HOME", std::nullopt}};
  if (caso.xdgDataHome) variables["XDG_DATA_HOME"] = (entorno.Raiz() / caso.xdgDataHome).string();
  ASSERT_TRUE(fs::is_empty(entorno.Home()));

  ProcesoPrueba p(CarpetaBinarios() / "cambiolo", variables);
  const fs::path memo = entorno.Raiz() / caso.datos / "memo.txt";
  EXPECT_TRUE(
      EsperarQue([&] { return LeerTodo(memo).find("VENTA 0 -> 1060") != std::string::npos; }, 30s))
      << "exit code: " << p.Esperar(0ms).value_or(-99);
  for (const char* carpeta : caso.creadas)
    EXPECT_EQ(fs::status(entorno.Raiz() / carpeta).permissions(), fs::perms::owner_all) << carpeta;
  p.Terminar();
  EXPECT_EQ(p.Esperar(0ms), 0);
}

const CasoCuentaNueva kCuentas[] = {
    {"sinLocalShare",
     nullptr,
     "home/.local/share/korvex",
     {"home/.local", "home/.local/share", "home/.local/share/korvex"}},
    {"xdgDataHomeQueNoExiste",
     "nuevo/datos",
     "nuevo/datos/korvex",
     {"nuevo", "nuevo/datos", "nuevo/datos/korvex"}},
};

INSTANTIATE_TEST_SUITE_P(Casos, PrimerArranque, ::testing::ValuesIn(kCuentas),
                         [](const auto& i) { return std::string(i.param.nombre); });

// No CAMBIOLO_URL, nothing stored and the build's stand-in address: no connection is
// tried (a proxy would see any, whatever its host), "Preferencias…" opens by itself over
// the window with the address field focused, so that typing an address and Enter save
// it; that page is then fetched at once.
TEST(PrimerArranqueSinPagina, PreferenciasAbiertasSobreLaVentanaYNadaSeTrae) {
  EntornoTemporal entorno;
  EscritorioX escritorio;
  OMITIR_SI_FALTA(escritorio.PorQueNo());
  ASSERT_TRUE(escritorio.FalloGestor().empty()) << escritorio.FalloGestor();
  BusSesion bus;
  ASSERT_EQ(bus.PorQueNo(), "");
  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  prueba::ProxyPrueba proxy;
  ProcesoPrueba p(CarpetaBinarios() / "cambiolo", {{"DISPLAY", escritorio.Pantalla()},
                                                   {"QT_QPA_PLATFORM", "xcb"},
                                                   {"XAUTHORITY", std::nullopt},
                                                   {"DBUS_SESSION_BUS_ADDRESS", bus.Direccion()},
                                                   {"CANBERRA_DRIVER", "null"},
                                                   {"CAMBIOLO_URL", std::nullopt},
                                                   {"SSL_CERT_FILE", servidor.ArchivoCA().string()},
                                                   {"https_proxy", proxy.Direccion()}});
  const std::string pid = std::to_string(p.Pid());

  std::optional<std::string> dialogo;
  ASSERT_TRUE(EsperarQue(
      [&] {
        dialogo = escritorio.Ejecutar({"xdotool", "search", "--all", "--onlyvisible", "--pid", pid,
                                       "--name", "^Preferencias$"});
        return dialogo && !dialogo->empty();
      },
      60s))
      << "no Preferencias opened; exit code " << p.Esperar(0ms).value_or(-99);
  dialogo->resize(dialogo->find('\n'));
  // Over the window: the manager holds it as the main window's dialog.
  const auto duena = escritorio.Ejecutar({"xprop", "-id", *dialogo, "WM_TRANSIENT_FOR"});
  ASSERT_TRUE(duena.has_value());
  const size_t numeral = duena->find('#');
  ASSERT_NE(numeral, std::string::npos) << *duena;
  const std::string principal =
      std::to_string(std::strtoul(duena->c_str() + numeral + 2, nullptr, 16));
  const auto info = escritorio.Ejecutar({"xwininfo", "-id", principal});
  ASSERT_TRUE(info.has_value());
  EXPECT_NE(info->find("Width: 352"), std::string::npos) << *info;
  EXPECT_NE(info->find("IsViewable"), std::string::npos) << "the window is on show beneath";
  // Centred on it, once the desktop has placed both.
  const auto centro = [&](const std::string& id) -> std::optional<std::pair<long, long>> {
    const auto i = escritorio.Ejecutar({"xwininfo", "-id", id});
    if (!i) return std::nullopt;
    const auto valor = [&](const char* campo) {
      return std::strtol(i->c_str() + i->find(campo) + std::strlen(campo), nullptr, 10);
    };
    return std::pair(valor("Absolute upper-left X:") + valor("Width:") / 2,
                     valor("Absolute upper-left Y:") + valor("Height:") / 2);
  };
  std::optional<std::pair<long, long>> a, b;
  EXPECT_TRUE(EsperarQue(
      [&] {
        a = centro(*dialogo);
        b = centro(principal);
        return a && b && std::abs(a->first - b->first) < 30 && std::abs(a->second - b->second) < 30;
      },
      10s))
      << "the dialog's centre " << (a ? a->first : -1) << "," << (a ? a->second : -1)
      << ", the window's " << (b ? b->first : -1) << "," << (b ? b->second : -1);
  ASSERT_TRUE(EsperarQue(
      [&] {
        const auto activa = escritorio.Ejecutar({"xdotool", "getactivewindow"});
        return activa && activa->rfind(*dialogo, 0) == 0;
      },
      10s))
      << "the dialog never took the keyboard";

  // Longer than the first tick, which fetches on any other start.
  EXPECT_FALSE(EsperarQue([&] { return !proxy.Tuneles().empty(); }, 2500ms))
      << "a fetch was tried to " << proxy.Tuneles().front().destino;
  EXPECT_FALSE(fs::exists(entorno.Datos() / "korvex" / "memo.txt"));

  // Typed where the focus is: the address field.
  ASSERT_TRUE(
      escritorio.Ejecutar({"xdotool", "type", "--delay", "5", servidor.Direccion("/dolar")}, 30s));
  ASSERT_TRUE(escritorio.Ejecutar({"xdotool", "key", "Return"}));
  const fs::path memo = entorno.Datos() / "korvex" / "memo.txt";
  EXPECT_TRUE(
      EsperarQue([&] { return LeerTodo(memo).find("VENTA 0 -> 1060") != std::string::npos; }, 30s))
      << LeerTodo(memo);
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  EXPECT_EQ(plataforma::Utf8(almacen.LeerTexto(u"", u"URL", u"")), servidor.Direccion("/dolar"));
  ASSERT_EQ(proxy.Tuneles().size(), 1u) << "the typed page, and nothing before it";
  EXPECT_EQ(proxy.Tuneles()[0].destino, "127.0.0.1:" + std::to_string(servidor.Puerto()));
  p.Terminar();
  EXPECT_EQ(p.Esperar(0ms), 0);
}

}  // namespace
