// The page fetch as the Linux program makes it: through the fetch module, loaded by its
// absolute path at the first fetch, against real loopback servers with a test CA.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "cotizador/http/ObtencionPorModulo.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "obtencion_prueba.h"
#include "plataforma/texto.h"
#include "servidor_prueba.h"
#include "zocalos.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cotizador::nucleo::Fallo;
using cotizador::nucleo::FalloObtencion;
using cotizador::nucleo::MotivoFallo;
using cotizador::nucleo::PedidoPagina;
using prueba::RespuestaHttp;
using prueba::ServidorPrueba;

namespace {

using Resultado = ResultadoObtencion;

Resultado Obtener(const std::string& modulo, const std::string& direccion) {
  return ObtenerCon(cotizador::http::ObtenerPorModulo(modulo), direccion);
}

class ModuloObtencion : public ObtencionSinProxy {
 protected:
  const std::string modulo_ = CAMBIOLO_MODULO_CONSTRUIDO;
};

// What the module gives reaches the cycle as the fetch linked in gives it: the page,
// and each failure with its kind, its status and its proxy.
TEST_F(ModuloObtencion, DaLaPaginaYCadaFalloConSuClase) {
  ServidorPrueba tls({.tls = true});
  entorno_.Fijar("SSL_CERT_FILE", tls.ArchivoCA().string());
  tls.Encolar(RespuestaHttp(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "dólar"));
  const Resultado bien = Obtener(modulo_, tls.Direccion());
  EXPECT_EQ(bien.pagina, u"dólar") << bien.detalle;
  ASSERT_EQ(tls.Conexiones().size(), 1u);
  EXPECT_EQ(tls.Conexiones()[0].versionTLS, "TLSv1.2");

  tls.Encolar(RespuestaHttp(404, "Not Found"));
  const Resultado r404 = Obtener(modulo_, tls.Direccion());
  ASSERT_FALSE(r404.pagina);
  EXPECT_EQ(r404.fallo.motivo, MotivoFallo::ErrorDelSitio);
  EXPECT_EQ(r404.fallo.estado, 404);

  ServidorPrueba otroNombre({.tls = true, .nombresCertificado = {"otro.prueba"}});
  entorno_.Fijar("SSL_CERT_FILE", otroNombre.ArchivoCA().string());
  const Resultado certificado = Obtener(modulo_, otroNombre.Direccion());
  ASSERT_FALSE(certificado.pagina);
  EXPECT_EQ(certificado.fallo.motivo, MotivoFallo::Certificado) << certificado.detalle;
  entorno_.Fijar("SSL_CERT_FILE", tls.ArchivoCA().string());

  const std::string cerrado = "127.0.0.1:" + std::to_string(prueba::PuertoCerrado());
  const Resultado sinConexion = Obtener(modulo_, "https://" + cerrado + "/");
  ASSERT_FALSE(sinConexion.pagina);
  EXPECT_EQ(sinConexion.fallo.motivo, MotivoFallo::SinConexion);
  EXPECT_EQ(sinConexion.detalle.rfind("ErrorSocket: Cannot connect to ", 0), 0u)
      << sinConexion.detalle;

  entorno_.Fijar("https_proxy", "http://usuario:secreto@" + cerrado);
  const Resultado proxy = Obtener(modulo_, tls.Direccion());
  ASSERT_FALSE(proxy.pagina);
  EXPECT_EQ(proxy.fallo.motivo, MotivoFallo::Proxy);
  EXPECT_EQ(proxy.fallo.proxy, u"127.0.0.1");
  EXPECT_EQ(proxy.detalle.find("secreto"), std::string::npos);
}

// Given up from another thread while the server says nothing, the fetch ends at once,
// and not as a failure the user would be told of.
TEST_F(ModuloObtencion, CanceladaMientrasEsperaTerminaEnSeguida) {
  prueba::EscuchaSinAceptar mudo;
  auto obtencion = cotizador::http::ObtenerPorModulo(modulo_)(
      PedidoPagina{plataforma::DesdeUtf8(mudo.Direccion("http")), 30, 30});
  auto fin = std::async(std::launch::async, [&] {
    try {
      obtencion->Obtener();
      return std::string("the page came");
    } catch (const FalloObtencion& e) {
      return std::string("failed: ") + e.what();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  });
  std::this_thread::sleep_for(200ms);
  obtencion->Cancelar();
  ASSERT_EQ(fin.wait_for(10s), std::future_status::ready) << "the fetch ignored the cancel";
  const std::string como = fin.get();
  EXPECT_EQ(como, "ErrorCancelada: Fetch cancelled.");

  // Given up before it ran, it never connects.
  auto antes = cotizador::http::ObtenerPorModulo(modulo_)(
      PedidoPagina{plataforma::DesdeUtf8(mudo.Direccion("http")), 30, 30});
  antes->Cancelar();
  EXPECT_ANY_THROW(antes->Obtener());
}

// A module that is not there fails the fetch, naming where it was looked for; once the
// module is there, the next fetch finds it.
TEST_F(ModuloObtencion, UnModuloQueFaltaSeBuscaOtraVezEnLaSiguiente) {
  ServidorPrueba s;
  s.ServirSiempre("cotizacion");
  const fs::path ruta = entorno_.Raiz() / "lib" / "cambiolo" / "obtencion.so";
  const Resultado falta = Obtener(ruta.string(), s.Direccion());
  ASSERT_FALSE(falta.pagina);
  EXPECT_EQ(falta.fallo.motivo, MotivoFallo::Otro);
  EXPECT_NE(falta.detalle.find(ruta.string()), std::string::npos) << falta.detalle;

  fs::create_directories(ruta.parent_path());
  fs::copy_file(modulo_, ruta);
  EXPECT_EQ(Obtener(ruta.string(), s.Direccion()).pagina, u"cotizacion");
}

// A module is never searched for by name: a relative path is refused even where the
// library search path and the working folder hold one.
TEST_F(ModuloObtencion, UnaRutaRelativaNoSeCarga) {
  ServidorPrueba s;
  s.ServirSiempre("no debe llegar");
  const fs::path carpeta = entorno_.Raiz() / "buscado";
  fs::create_directories(carpeta);
  fs::copy_file(modulo_, carpeta / "obtencion.so");
  entorno_.Fijar("LD_LIBRARY_PATH", carpeta.string());
  const fs::path antes = fs::current_path();
  fs::current_path(carpeta);
  const Resultado r = Obtener("obtencion.so", s.Direccion());
  fs::current_path(antes);
  ASSERT_FALSE(r.pagina);
  EXPECT_NE(r.detalle.find("not absolute"), std::string::npos) << r.detalle;
  EXPECT_TRUE(s.Conexiones().empty());
}

// A module of another version, as an upgrade leaves under a running program, is not
// used: the fetch says to start the program again.
TEST_F(ModuloObtencion, UnModuloDeOtraVersionNoSeUsa) {
  ServidorPrueba s;
  s.ServirSiempre("no debe llegar");
  const Resultado r = Obtener(CAMBIOLO_MODULO_OTRA_VERSION, s.Direccion());
  ASSERT_FALSE(r.pagina);
  EXPECT_EQ(r.fallo.motivo, MotivoFallo::Otro);
  EXPECT_NE(r.detalle.find("is of version 0.0.0.0"), std::string::npos) << r.detalle;
  EXPECT_NE(r.detalle.find("start Cambiolo again"), std::string::npos) << r.detalle;
  EXPECT_TRUE(s.Conexiones().empty());
}

TEST(RutaModuloObtencion, BajoLaCarpetaSobreLaDelPrograma) {
  const std::string rel = "lib/x86_64-linux-gnu/cambiolo/obtencion.so";
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("/usr/bin/cambiolo", rel),
            "/usr/lib/x86_64-linux-gnu/cambiolo/obtencion.so");
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("/home/ana/build/release/bin/cambiolo", rel),
            "/home/ana/build/release/lib/x86_64-linux-gnu/cambiolo/obtencion.so");
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("/bin/cambiolo", rel), "/" + rel);
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("/cambiolo", rel), "/" + rel);
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("bin/cambiolo", rel), "") << "not absolute";
  EXPECT_EQ(cotizador::http::RutaModuloObtencion("", rel), "") << "no program path";
}

}  // namespace
