// The first start on a brand-new account: the built program, started with user folders
// that do not exist yet.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "entorno.h"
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

}  // namespace
