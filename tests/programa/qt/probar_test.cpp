// `cambiolo --probar[=DIRECCIÓN]` as a user runs it before watching a page: the built
// program as a process with no display and no toolkit platform, against real loopback
// HTTPS servers with a test CA, over fresh user folders that must come out as they went
// in (no data folder, no store, no instance marker).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/Extraccion.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "servidor_prueba.h"
#include "zocalos.h"

namespace fs = std::filesystem;
using prueba::RespuestaHttp;
using prueba::ServidorPrueba;

namespace {

const std::string kCompra = plataforma::Utf8(cotizador::nucleo::kMarcadorCompra);
const std::string kVenta = plataforma::Utf8(cotizador::nucleo::kMarcadorVenta);

std::string Pagina(bool compra, bool venta) {
  std::string p = "<html><body>\n";
  if (compra) p += kCompra + "1020</div></div>\n";
  if (venta) p += kVenta + "1060</div></div>\n";
  return p + "<div class=\"patrocinio\">Anuncio</div></body></html>\n";
}

class Probar : public ::testing::Test {
 protected:
  Probar() {
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  }

  SalidaProceso Correr(const std::vector<std::string>& opciones,
                       std::vector<std::string> extra = {}) {
    std::vector<std::string> orden{programa.string()};
    orden.insert(orden.end(), opciones.begin(), opciones.end());
    extra.push_back("SSL_CERT_FILE=" + servidor.ArchivoCA().string());
    return CorrerProceso(orden, extra);
  }

  EntornoTemporal entorno;
  ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
  plataforma::AlmacenRegistro almacen;
  fs::path programa = CarpetaBinarios() / "cambiolo";
};

struct Caso {
  const char* nombre;
  std::string respuesta;  // what the server answers; empty: the address is no server's
  std::optional<std::string> direccion;  // none: the server's
  std::string salida, error;
  int codigo;
};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.nombre;
}

class ProbarCasos : public Probar, public ::testing::WithParamInterface<Caso> {};

TEST_P(ProbarCasos, DiceLoQueDaLaPaginaYNoEscribeNada) {
  const Caso& c = GetParam();
  if (!c.respuesta.empty()) servidor.Encolar(c.respuesta);
  const std::string direccion = c.direccion.value_or(servidor.Direccion("/dolar"));
  const auto antes = FotoCarpeta(entorno.Raiz());
  const SalidaProceso s = Correr({"--probar=" + direccion});
  EXPECT_EQ(s.salida, c.salida);
  EXPECT_EQ(s.error.rfind(c.error, 0), 0u) << s.error;
  EXPECT_EQ(s.codigo, c.codigo) << s.error;
  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), antes)
      << "no data folder, no registry, no lock: nothing made or written";
  EXPECT_EQ(servidor.Conexiones().size(), c.respuesta.empty() ? 0u : 1u) << "one fetch";
}

const std::string kCerrada = "https://127.0.0.1:" + std::to_string(prueba::PuertoCerrado()) + "/";

const Caso kCasos[] = {
    {"ambosPrecios", RespuestaHttp(200, "OK", {}, Pagina(true, true)), std::nullopt,
     "COMPRA $1020\nVENTA $1060\n", "", 0},
    {"sinVenta", RespuestaHttp(200, "OK", {}, Pagina(true, false)), std::nullopt,
     "COMPRA $1020\nVENTA: la página no tiene la marca " + kVenta + "\n", "", 1},
    {"sinNinguno", RespuestaHttp(200, "OK", {}, Pagina(false, false)), std::nullopt,
     "COMPRA: la página no tiene la marca " + kCompra + "\nVENTA: la página no tiene la marca " +
         kVenta + "\n",
     "", 1},
    {"errorDelSitio", RespuestaHttp(503, "Service Unavailable", {}, Pagina(true, true)),
     std::nullopt, "127.0.0.1 respondió con el error 503.\n", "cambiolo: ErrorProtocoloHTTP", 1},
    {"conexionRechazada", "", kCerrada,
     "No se pudo conectar con 127.0.0.1: ¿hay conexión a Internet?\n", "cambiolo: ErrorSocket", 1},
    // Not an http or https address: nothing fetched, and its user part never shown.
    {"noEsDireccion", "", "ftp://ana:secreto@127.0.0.1/dolar", "",
     "cambiolo: «ftp://127.0.0.1/dolar» no es una dirección http:// ni https://\n", 2},
    {"sinSitio", "", "https:///dolar", "", "cambiolo: «https:///dolar» no es una dirección", 2},
    {"vacia", "", "", "", "cambiolo: falta la dirección después de --probar=\n", 2},
};

INSTANTIATE_TEST_SUITE_P(Casos, ProbarCasos, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// Without an address, the one in force: the variable over the store; with neither and
// the build's stand-in, that no page is set, and nothing is fetched at all (a proxy would
// see any request, whatever its host).
TEST_F(Probar, SinDireccionLaQueEstaEnUso) {
  servidor.ServirSiempre(Pagina(true, true));
  prueba::ProxyPrueba proxy;
  const std::vector<std::string> porElProxy{"https_proxy=" + proxy.Direccion(), "no_proxy="};

  const auto vacio = FotoCarpeta(entorno.Raiz());
  SalidaProceso s = Correr({"--probar"}, porElProxy);
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.salida.rfind("Todavía no hay página de la cotización: escriba su dirección en ", 0),
            0u)
      << s.salida;
  EXPECT_EQ(s.error, "");
  EXPECT_TRUE(proxy.Tuneles().empty()) << "no fetch tried";
  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), vacio);

  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(servidor.Direccion("/guardada")));
  const auto guardada = FotoCarpeta(entorno.Raiz());
  s = Correr({"--probar"});
  EXPECT_EQ(s.salida, "COMPRA $1020\nVENTA $1060\n");
  EXPECT_EQ(s.codigo, 0) << s.error;
  ASSERT_EQ(servidor.Conexiones().size(), 1u);
  EXPECT_EQ(servidor.Conexiones()[0].peticion.rfind("GET /guardada HTTP/1.1\r\n", 0), 0u);

  s = Correr({"--probar"}, {"CAMBIOLO_URL=" + servidor.Direccion("/entorno")});
  EXPECT_EQ(s.codigo, 0) << s.error;
  ASSERT_EQ(servidor.Conexiones().size(), 2u);
  EXPECT_EQ(servidor.Conexiones()[1].peticion.rfind("GET /entorno HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), guardada) << "the store read, never written";

  // The first of the command's own options decides; --probar goes through the proxy the
  // environment names, as a refresh does.
  s = Correr({"--probar=" + servidor.Direccion("/proxy"), "--version"}, porElProxy);
  EXPECT_EQ(s.salida, "COMPRA $1020\nVENTA $1060\n");
  ASSERT_EQ(proxy.Tuneles().size(), 1u);
  EXPECT_EQ(proxy.Tuneles()[0].destino, "127.0.0.1:" + std::to_string(servidor.Puerto()));
}

}  // namespace
