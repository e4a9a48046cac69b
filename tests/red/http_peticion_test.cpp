// Addresses, Location resolution and cookies of a fetch, without the network.
#include <gtest/gtest.h>

#include "red/HTTP_peticion.h"
#include "red/HTTP_respuesta.h"
#include "red/errores.h"

using red::AlmacenCookies;
using red::AnalizarDireccion;
using red::CabeceraHost;
using red::DireccionHTTP;
using red::ErrorDireccionHTTP;
using red::PeticionGET;
using red::ResolverReferencia;
using red::RespuestaHTTP;
using red::UsaTLS;

namespace {

struct CasoDireccion {
  const char* direccion;
  bool tls;
  const char* host;  // Host header value
  uint16_t puerto;
  const char* ruta;
};

TEST(DireccionHTTP, HostPuertoYRuta) {
  const CasoDireccion casos[] = {
      {"http://h/", false, "h", 80, "/"},
      {"http://h:80/x", false, "h", 80, "/x"},
      {"http://h:443/", false, "h:443", 443, "/"},
      {"http://h:8080", false, "h:8080", 8080, "/"},
      {"https://h/", true, "h", 443, "/"},
      {"https://h:443/a", true, "h", 443, "/a"},
      {"HTTPS://h:80/", true, "h:80", 80, "/"},
      {"Https://h:8443/p?q=1", true, "h:8443", 8443, "/p?q=1"},
      {"http://h:/", false, "h", 80, "/"},
      {"http://h?x=1", false, "h", 80, "/?x=1"},
      {"http://h/a%20b#frag", false, "h", 80, "/a%20b"},
      {"http://h/\xC3\xB1?v=\xE2\x82\xAC", false, "h", 80, "/%C3%B1?v=%E2%82%AC"},
      {"http://usuario:clave@h:81/", false, "h:81", 81, "/"},
      {"http://[::1]:8080/", false, "[::1]:8080", 8080, "/"},
      {"https://[::1]/", true, "[::1]", 443, "/"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direccion);
    const DireccionHTTP d = AnalizarDireccion(c.direccion);
    EXPECT_EQ(d.tls, c.tls);
    EXPECT_EQ(CabeceraHost(d), c.host);
    EXPECT_EQ(d.puerto, c.puerto);
    EXPECT_EQ(d.ruta, c.ruta);
  }
  EXPECT_EQ(AnalizarDireccion("http://[::1]:8080/").HostSinCorchetes(), "::1");
}

TEST(DireccionHTTP, RechazaLoQueNoEsUnaDireccionHttp) {
  for (const char* d :
       {"", "ftp://h/", "mailto:a@b", "httpsx://h/", "http:/h", "http:///x", "http://h:0/",
        "http://h:65536/", "http://h:8o/", "http://h\r\nX: y/", "http://h h/", "http://[::1/",
        "http://[zz]/", "http://h/a b", "http://h/%zz", "http://h..x/", "http://h/?v=\x7F"}) {
    SCOPED_TRACE(d);
    EXPECT_THROW(AnalizarDireccion(d), ErrorDireccionHTTP);
  }
  // The failure says why, naming the address without its user part.
  try {
    AnalizarDireccion("https://usuario:clave@ejemplo.com/a b");
    ADD_FAILURE() << "taken";
  } catch (const ErrorDireccionHTTP& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid address \"https://ejemplo.com/a b\": a blank or control character in "
                 "the path.");
  }
}

TEST(DireccionHTTP, TLSPorLosCincoPrimerosCaracteres) {
  for (const char* d : {"HTTPS://x", "https://x", "Https://x", "hTtPs://x", "https"})
    EXPECT_TRUE(UsaTLS(d)) << d;
  for (const char* d : {"http://x", "HTTP://x", "http", "", "xhttps://x"})
    EXPECT_FALSE(UsaTLS(d)) << d;
}

TEST(DireccionHTTP, PeticionSinCookieYConCookie) {
  const DireccionHTTP d = AnalizarDireccion("http://ejemplo.com:8080/dolar?x=1");
  const std::string base =
      "GET /dolar?x=1 HTTP/1.1\r\n"
      "Content-Type: text/xml; charset=us-ascii\r\n"
      "Host: ejemplo.com:8080\r\n"
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
      "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  EXPECT_EQ(PeticionGET(d, ""), base + "\r\n");
  EXPECT_EQ(PeticionGET(d, "a=1; b=2"), base + "Cookie: a=1; b=2\r\n\r\n");
}

// The reference resolution examples of RFC 3986, section 5.4.
TEST(DireccionHTTP, ResuelveReferencias) {
  const char* base = "http://a/b/c/d;p?q";
  const std::pair<const char*, const char*> casos[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"https://otro:8443/x/../y?z", "https://otro:8443/y?z"},
  };
  for (const auto& [referencia, esperada] : casos)
    EXPECT_EQ(ResolverReferencia(base, referencia), esperada) << referencia;
  EXPECT_EQ(ResolverReferencia("http://h", "x"), "http://h/x");
  // A Location a server wrote carelessly is still followed, encoded as a browser would.
  EXPECT_EQ(ResolverReferencia("http://h/a/b", "c d/%zz"), "http://h/a/c%20d/%25zz");
  EXPECT_EQ(AnalizarDireccion(ResolverReferencia("http://h/", "/\xC3\xB1 x")).ruta, "/%C3%B1%20x");
}

struct CasoCookie {
  std::vector<const char*> setCookie;
  const char* origen;
  const char* destino;
  const char* esperado;
};

TEST(AlmacenCookies, EnviaSoloLasQueCorrespondenAlDestino) {
  const CasoCookie casos[] = {
      {{"a=1", "b = 2 ; HttpOnly"}, "http://h/x", "http://h/y", "a=1; b=2"},
      {{"a=1"}, "http://h/", "http://H:8080/", "a=1"},
      {{"a=1"}, "http://127.0.0.1/", "http://localhost/", ""},
      {{"a=1; Domain=ejemplo.com"}, "http://www.ejemplo.com/", "http://ejemplo.com/", "a=1"},
      {{"a=1; Domain=.ejemplo.com"}, "http://www.ejemplo.com/", "http://a.ejemplo.com/", "a=1"},
      {{"a=1; Domain=ejemplo.com"}, "http://www.ejemplo.com/", "http://otroejemplo.com/", ""},
      {{"a=1"}, "http://www.ejemplo.com/", "http://a.www.ejemplo.com/", ""},
      {{"a=1; Domain=otro.com"}, "http://www.ejemplo.com/", "http://otro.com/", ""},
      {{"a=1; Domain=0.0.1"}, "http://127.0.0.1/", "http://127.0.0.1/", ""},
      {{"a=1; Secure", "b=2"}, "https://h/", "http://h/", "b=2"},
      {{"a=1; Secure"}, "https://h/", "https://h/", "a=1"},
      {{"a=1; Path=/a"}, "http://h/", "http://h/a/b", "a=1"},
      {{"a=1; Path=/a"}, "http://h/", "http://h/ab", ""},
      {{"a=1; Path=/a/"}, "http://h/", "http://h/a", ""},
      {{"a=1"}, "http://h/a/b?x=/q/r", "http://h/a/c", "a=1"},
      {{"a=1"}, "http://h/a/b", "http://h/c", ""},
      {{"a=1", "a=2"}, "http://h/", "http://h/", "a=2"},
      {{"a=1", "a=; Max-Age=0"}, "http://h/", "http://h/", ""},
      {{"a=1; Max-Age=-1"}, "http://h/", "http://h/", ""},
      {{"a=1; Max-Age=60"}, "http://h/", "http://h/", "a=1"},
      {{"corto=1; Path=/", "largo=2; Path=/a"}, "http://h/", "http://h/a/b", "largo=2; corto=1"},
      {{"sinigual", "=sinnombre", "c=="}, "http://h/", "http://h/", "c=="},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.origen) + " -> " + c.destino + ": " + c.setCookie.front());
    RespuestaHTTP r;
    for (const char* v : c.setCookie) r.cabeceras.emplace_back("Set-Cookie", v);
    r.cabeceras.emplace_back("set-cookie-no", "x=1");
    AlmacenCookies almacen;
    almacen.Guardar(r, AnalizarDireccion(c.origen));
    EXPECT_EQ(almacen.CabeceraPara(AnalizarDireccion(c.destino)), c.esperado);
  }
}

}  // namespace
