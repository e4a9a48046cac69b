// The proxy settings of the environment, read the way Linux tools read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "entorno.h"
#include "red/HTTP_peticion.h"
#include "red/HTTP_proxy.h"
#include "red/errores.h"

using red::AnalizarDireccion;
using red::AnalizarProxy;
using red::DireccionHTTP;
using red::ErrorProxy;
using red::ExcluidoDelProxy;
using red::PeticionCONNECT;
using red::ProxyHTTP;
using red::ProxyPara;

namespace {

const char* const kVariablesProxy[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                       "HTTP_PROXY",  "no_proxy",    "NO_PROXY"};

TEST(ExcluidoDelProxy, ListaDeSufijosComoLaLeeLinux) {
  struct Caso {
    const char* lista;
    const char* host;
    bool excluido;
  };
  const Caso casos[] = {
      {"", "ejemplo.com", false},
      {"*", "ejemplo.com", true},
      {"*", "127.0.0.1", true},
      {"ejemplo.com", "ejemplo.com", true},
      {"ejemplo.com", "www.ejemplo.com", true},
      {".ejemplo.com", "ejemplo.com", true},
      {".ejemplo.com", "a.b.ejemplo.com", true},
      {"ejemplo.com", "otroejemplo.com", false},
      {"ejemplo.com", "ejemplo.com.ar", false},
      {"EJEMPLO.com", "www.Ejemplo.COM", true},
      {"ejemplo.com.", "www.ejemplo.com", true},
      {"ejemplo.com", "www.ejemplo.com.", true},
      {"ejemplo.com:8080", "ejemplo.com", true},
      {"otro.org, ejemplo.com ,x", "www.ejemplo.com", true},
      {"otro.org,,x", "ejemplo.com", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1:3128", "127.0.0.1", true},
      {"0.0.1", "127.0.0.1", false},
      {"127.0.0.1", "127.0.0.10", false},
      {"localhost", "127.0.0.1", false},
      {"::1", "[::1]", true},
      {"[::1]:80", "[::1]", true},
      {"[0:0::1]", "[::1]", true},
      {"::2", "[::1]", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.lista) + " / " + c.host);
    EXPECT_EQ(ExcluidoDelProxy(c.lista, c.host), c.excluido);
  }
}

TEST(AnalizarProxy, HostPuertoYCredenciales) {
  struct Caso {
    const char* valor;
    const char* host;
    uint16_t puerto;
    const char* autorizacion;
  };
  const Caso casos[] = {
      {"http://127.0.0.1:3128", "127.0.0.1", 3128, ""},
      {"127.0.0.1:3128", "127.0.0.1", 3128, ""},
      {"HTTP://proxy.ejemplo/", "proxy.ejemplo", 80, ""},
      {"http://[::1]:8080", "[::1]", 8080, ""},
      // "Aladdin:open sesame", the example of the Basic scheme.
      {"http://Aladdin:open%20sesame@proxy:1", "proxy", 1, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      // Percent-decoded: "us@er:p:ss"; the last "@" ends the credentials.
      {"http://us%40er:p%3Ass@proxy:1", "proxy", 1, "Basic dXNAZXI6cDpzcw=="},
      {"http://usuario@proxy:1", "proxy", 1, "Basic dXN1YXJpbzo="},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    const ProxyHTTP p = AnalizarProxy(c.valor, "https_proxy");
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.puerto, c.puerto);
    EXPECT_EQ(p.autorizacion, c.autorizacion);
  }

  // Refused with a message that names the variable and never the password.
  for (const char* valor : {"https://usuario:secreto@proxy:443",
                            "socks5://usuario:secreto@proxy:1080", "http://usuario:secreto@proxy:0",
                            "http://usuario:secreto@proxy:99999", "http://usuario:secreto@",
                            "http://usuario:secreto@pro xy:1", "http://usuario:secreto@[::1"}) {
    SCOPED_TRACE(valor);
    try {
      AnalizarProxy(valor, "https_proxy");
      ADD_FAILURE() << "taken";
    } catch (const ErrorProxy& e) {
      const std::string mensaje = e.what();
      EXPECT_NE(mensaje.find("https_proxy"), std::string::npos) << mensaje;
      EXPECT_EQ(mensaje.find("secreto"), std::string::npos) << mensaje;
      EXPECT_EQ(mensaje.find('\n'), std::string::npos) << mensaje;
    }
  }
}

TEST(PeticionCONNECT, SoloElDestinoYLasCredenciales) {
  const DireccionHTTP d = AnalizarDireccion("https://cotizacion.ejemplo/dolar?x=1");
  EXPECT_EQ(PeticionCONNECT(d, AnalizarProxy("http://proxy:3128", "https_proxy")),
            "CONNECT cotizacion.ejemplo:443 HTTP/1.1\r\nHost: cotizacion.ejemplo:443\r\n\r\n");
  EXPECT_EQ(PeticionCONNECT(AnalizarDireccion("http://[::1]:8080/"),
                            AnalizarProxy("http://a:b@proxy:3128", "http_proxy")),
            "CONNECT [::1]:8080 HTTP/1.1\r\nHost: [::1]:8080\r\n"
            "Proxy-Authorization: Basic YTpi\r\n\r\n");
}

struct CasoProxy {
  const char* nombre;
  std::map<std::string, std::string> variables;
  const char* direccion;
  const char* proxy;  // host of the proxy chosen; nullptr for none
};

void ComprobarProxy(const std::vector<CasoProxy>& casos) {
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EntornoTemporal entorno;
    for (const char* v : kVariablesProxy) entorno.Fijar(v, std::nullopt);
    for (const auto& [nombre, valor] : c.variables) entorno.Fijar(nombre, valor);
    const auto proxy = ProxyPara(AnalizarDireccion(c.direccion));
    if (c.proxy) {
      ASSERT_TRUE(proxy.has_value());
      EXPECT_EQ(proxy->host, c.proxy);
    } else {
      EXPECT_FALSE(proxy.has_value()) << proxy->host;
    }
  }
}

TEST(ProxyPara, VariablesDelEntornoPorEsquema) {
  ComprobarProxy({
      {"https_proxy", {{"https_proxy", "http://minuscula:1"}}, "https://a.ejemplo/", "minuscula"},
      {"HTTPS_PROXY", {{"HTTPS_PROXY", "http://mayuscula:1"}}, "https://a.ejemplo/", "mayuscula"},
      {"http_proxy for http", {{"http_proxy", "http://plano:1"}}, "http://a.ejemplo/", "plano"},
      {"http_proxy is not for https",
       {{"http_proxy", "http://plano:1"}},
       "https://a.ejemplo/",
       nullptr},
      {"https_proxy is not for http",
       {{"https_proxy", "http://seguro:1"}},
       "http://a.ejemplo/",
       nullptr},
      {"no_proxy",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "otro,ejemplo"}},
       "https://a.ejemplo/",
       nullptr},
      {"NO_PROXY",
       {{"https_proxy", "http://p:1"}, {"NO_PROXY", ".ejemplo"}},
       "https://a.ejemplo:8443/",
       nullptr},
      {"no_proxy for another host",
       {{"https_proxy", "http://p:1"}, {"no_proxy", "otro.ejemplo"}},
       "https://a.ejemplo/",
       "p"},
      // The setting of a host that goes direct is not even read.
      {"bypassed bad setting",
       {{"https_proxy", "ftp://p"}, {"no_proxy", "*"}},
       "https://a.ejemplo/",
       nullptr},
  });
}

// Where the environment tells names apart by case, as on Linux. On Windows its names
// ignore case: https_proxy and HTTPS_PROXY are one variable, and so are http_proxy and
// HTTP_PROXY.
TEST(ProxyPara, NombresQueSoloDifierenEnMayusculas) {
  {
    EntornoTemporal entorno;
    entorno.Fijar("cambiolo_prueba_caso", "x");
    if (std::getenv("CAMBIOLO_PRUEBA_CASO"))
      GTEST_SKIP() << "this system's environment names ignore case";
  }
  ComprobarProxy({
      {"lower case first",
       {{"https_proxy", "http://minuscula:1"}, {"HTTPS_PROXY", "http://mayuscula:1"}},
       "https://a.ejemplo/",
       "minuscula"},
      {"empty is unset",
       {{"https_proxy", ""}, {"HTTPS_PROXY", "http://mayuscula:1"}},
       "https://a.ejemplo/",
       "mayuscula"},
      {"never HTTP_PROXY", {{"HTTP_PROXY", "http://cgi:1"}}, "http://a.ejemplo/", nullptr},
  });
}

}  // namespace
