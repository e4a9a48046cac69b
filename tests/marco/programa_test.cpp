// The built program, started as a user would start it, against a loopback HTTPS
// quote server and fresh user folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "entorno.h"
#include "proceso.h"
#include "registro.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The figures are written whole right after the dollar sign, so Pagina(1020, 1060) holds "$1020"
// under Compra and "$1060" under Venta.
std::string Pagina(int compra, int venta) {
  return "<html><body>\n<div class=\"compra\"><div class=\"label\">Compra</div><div "
         "class=\"val\">$" +
         std::to_string(compra) +
         "</div></div>\n<div class=\"venta\"><div class=\"label\">Venta</div><div "
         "class=\"val\">$" +
         std::to_string(venta) + "</div></div>\n</body></html>\n";
}

class Programa : public ::testing::Test {
 protected:
  // Returns a new map on each call, so a test can change its own copy before starting a process.
  std::map<std::string, std::optional<std::string>> Entorno() const {
    return {{"CAMBIOLO_URL", servidor.Direccion()},
            {"SSL_CERT_FILE", servidor.ArchivoCA().string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"CANBERRA_DRIVER", "null"}};
  }
  // Reads the journal afresh each time, which lets EsperarQue poll it. Lines left by an earlier
  // run in the same test match too.
  bool DiarioContiene(const std::string& texto) const {
    return LeerTodo(datos / "memo.txt").find(texto) != std::string::npos;
  }

  // Declared first because datos is built from it, and so destroyed last.
  EntornoTemporal entorno;
  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
  fs::path programa = CarpetaBinarios() / "cambiolo";
  fs::path datos = entorno.Datos() / "korvex";
};

TEST_F(Programa, RegistraLosPreciosYAlVolverAnotaElCambio) {
  servidor.ServirSiempre(Pagina(1020, 1060));
  {
    ProcesoPrueba p(programa, Entorno());
    // With nothing saved yet, the old price counts as 0. COMPRA is then checked without a wait, so
    // its line must be written no later than this one.
    ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s))
        << LeerTodo(datos / "memo.txt");
    EXPECT_TRUE(DiarioContiene("COMPRA 0 -> 1020"));
    p.Terminar();
    EXPECT_EQ(p.Esperar(0ms), 0) << "an orderly end on SIGTERM";
  }
  const std::string ini = LeerTodo(datos / "Cambiolo.ini");
  EXPECT_NE(ini.find("COMPRA=1020"), std::string::npos) << ini;
  EXPECT_NE(ini.find("VENTA=1060"), std::string::npos) << ini;

  // Only the buying price moves. The new process can know the old 1020 only from what the first
  // run saved.
  servidor.ServirSiempre(Pagina(1030, 1060));
  ProcesoPrueba p(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("COMPRA 1020 -> 1030"); }, 30s))
      << LeerTodo(datos / "memo.txt");
  // The first run's "VENTA 0 -> 1060" is still in the journal but does not contain this text; only
  // a change starting from 1060 would.
  EXPECT_FALSE(DiarioContiene("VENTA 1060")) << "the selling price did not change";
}

TEST_F(Programa, UnaSolaInstanciaPorSesion) {
  servidor.ServirSiempre(Pagina(1020, 1060));
  auto primero = std::make_unique<ProcesoPrueba>(programa, Entorno());
  // The journal line shows that the first instance is up before the second starts.
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s));

  ProcesoPrueba segundo(programa, Entorno());
  EXPECT_EQ(segundo.Esperar(10s), 0) << "a second start ends at once, silently";
  // The result is empty while the process runs. An exit code of 0 would still count as true here.
  EXPECT_FALSE(primero->Esperar(0ms)) << "the running instance goes on";

  primero->Terminar();
  EXPECT_EQ(primero->Esperar(0ms), 0);
  primero.reset();
  // Its place was saved by the orderly end.
  auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                u"Software\\korvex\\Cambiolo\\Main", false);
  EXPECT_TRUE(clave) << "window position saved at the end";

  ProcesoPrueba tercero(programa, Entorno());
  EXPECT_FALSE(tercero.Esperar(3s)) << "once the first has ended, a start is accepted";
}

TEST_F(Programa, SinMarcaPosibleNoArrancaPeroHaceLaPreparacion) {
  // A runtime folder that cannot exist: a plain file stands where its parent must be.
  EscribirTodo(entorno.Raiz() / "archivo", "");
  auto ent = Entorno();
  ent["XDG_RUNTIME_DIR"] = (entorno.Raiz() / "archivo" / "run").string();
  ProcesoPrueba p(programa, ent);
  EXPECT_EQ(p.Esperar(10s), 0);
  EXPECT_TRUE(fs::is_directory(datos)) << "the data folder is made before the instance check";
  // No connection means the program ended before asking for a quote.
  EXPECT_TRUE(servidor.Conexiones().empty());
}

}  // namespace
