// The one rule for an http or https address, which the page fetch and the preferences
// dialog both follow: what it takes, what goes on the request line, and why it refuses.
#include "plataforma/direccion_http.h"

#include <gtest/gtest.h>

#include <string>

using plataforma::AnalizarDireccionHTTP;
using plataforma::CodificarReferencia;

namespace {

TEST(DireccionHTTP, TomaLoQuePuedePedirseYDiceQueSeEnvia) {
  const struct {
    std::string direccion;
    const char* host;
    const char* ruta;  // on the request line
  } casos[] = {
      {"https://ejemplo.com/dolar?x=1", "ejemplo.com", "/dolar?x=1"},
      {"https://ejemplo.com./", "ejemplo.com.", "/"},  // the root label
      {"http://mi_servidor-1.local/", "mi_servidor-1.local", "/"},
      {"http://a--b/", "a--b", "/"},
      {"http://127.0.0.1:8080/", "127.0.0.1", "/"},
      {"https://ejemplo.com/%41%c3%B1", "ejemplo.com", "/%41%c3%B1"},
      {"https://ejemplo.com/\xC3\xB1?v=\xE2\x82\xAC", "ejemplo.com", "/%C3%B1?v=%E2%82%AC"},
      {"https://ejemplo.com/a@b:c;d=e,f!$&'()*+[]~?q=a/b?c", "ejemplo.com",
       "/a@b:c;d=e,f!$&'()*+[]~?q=a/b?c"},
      {"https://ejemplo.com/a#parte", "ejemplo.com", "/a"},
      {"https://usuario:cla%20ve@ejemplo.com/", "ejemplo.com", "/"},
      {"https://@ejemplo.com", "ejemplo.com", "/"},
      {"http://[::1]/", "[::1]", "/"},
      {"http://[2001:db8::8:800:200c:417a]/", "[2001:db8::8:800:200c:417a]", "/"},
      {"http://[1:2:3:4:5:6:7:8]/", "[1:2:3:4:5:6:7:8]", "/"},
      {"http://[::ffff:192.0.2.128]/", "[::ffff:192.0.2.128]", "/"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", "[1:2:3:4:5:6:1.2.3.4]", "/"},
      {"http://[1::]/", "[1::]", "/"},
      {"http://[::]/", "[::]", "/"},
      {"https://" + std::string(63, 'a') + ".com/", nullptr, "/"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direccion);
    std::string motivo;
    const auto d = AnalizarDireccionHTTP(c.direccion, &motivo);
    ASSERT_TRUE(d) << motivo;
    if (c.host) {
      EXPECT_EQ(d->host, c.host);
    }
    EXPECT_EQ(d->ruta, c.ruta);
  }
}

TEST(DireccionHTTP, RechazaLoQueNoPuedeIrEnUnaPeticionYDicePorQue) {
  const std::string largo(64, 'a');
  const struct {
    std::string direccion;
    const char* motivo;
  } casos[] = {
      {"https://ejemplo.com/a b", "a blank or control character in the path"},
      {"https://ejemplo.com/%zz", "a malformed percent escape in the path"},
      {"https://ejemplo..com/", "an empty label in the host name"},
      {"https://.ejemplo.com/", "an empty label in the host name"},
      {"https://ejemplo.com../", "an empty label in the host name"},
      {"https://ejemplo.com/a\tb", "a blank or control character in the path"},
      {"https://ejemplo.com/a\x7F", "a blank or control character in the path"},
      {"https://ejemplo.com/a\r\nHost: otro", "a blank or control character in the path"},
      {"https://ejemplo.com/a%", "a malformed percent escape in the path"},
      {"https://ejemplo.com/a%4", "a malformed percent escape in the path"},
      {"https://ejemplo.com/a%2G", "a malformed percent escape in the path"},
      {"https://ejemplo.com/?q=a b", "a blank or control character in the query"},
      {"https://ejemplo.com/?q=%zz", "a malformed percent escape in the query"},
      {"https://ejemplo.com/#a b", "a blank or control character in the fragment"},
      {"https://a b@ejemplo.com/", "a blank or control character in the user part"},
      {"https://ejemplo.com/a\"b", "a character a URI cannot hold in the path"},
      {"https://ejemplo.com/a|b", "a character a URI cannot hold in the path"},
      {"https://ejemplo.com/?a{b}", "a character a URI cannot hold in the query"},
      {"https://ejemplo.com/a\\b", "a character a URI cannot hold in the path"},
      {"https://-ejemplo.com/", "bad host"},
      {"https://ejemplo-.com/", "bad host"},
      {"https://ejemplo~1.com/", "bad host"},
      {"https://ejemplo%41.com/", "bad host"},
      {"https://\xC3\xB1"
       "and\xC3\xBA.com/",
       "bad host"},  // no IDNA: the fetch cannot resolve it
      {"https://" + largo + ".com/", "bad host"},
      {"https://.", "bad host"},
      {"https://", "bad host"},
      {"http://[::1/", "bad host"},
      {"http://[zz]/", "bad host"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "bad host"},
      {"http://[1::2::3]/", "bad host"},
      {"http://[1:::2]/", "bad host"},
      {"http://[:1::2]/", "bad host"},
      {"http://[12345::]/", "bad host"},
      {"http://[::1.2.3]/", "bad host"},
      {"http://[::01.2.3.4]/", "bad host"},
      {"http://[::256.2.3.4]/", "bad host"},
      {"http://[1.2.3.4::]/", "bad host"},
      {"http://[fe80::1%25eth0]/", "bad host"},
      {"http://[v1.x]/", "bad host"},
      {"http://[::1]x/", "bad host"},
      {"http://h:0/", "bad port"},
      {"http://h:65536/", "bad port"},
      {"http://h:8o/", "bad port"},
      {"ftp://h/", "the scheme is not http or https"},
      {"ejemplo.com/dolar", "the scheme is not http or https"},
      {" https://ejemplo.com/", "the scheme is not http or https"},
      {"http:/h", "no host"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direccion);
    std::string motivo;
    EXPECT_FALSE(AnalizarDireccionHTTP(c.direccion, &motivo));
    EXPECT_EQ(motivo, c.motivo);
  }
}

// What a server wrote into a Location header carelessly is encoded, and what is already
// encoded is left alone, so that the result is an address the rule takes.
TEST(DireccionHTTP, UnaReferenciaDescuidadaSeCodifica) {
  const std::pair<const char*, const char*> casos[] = {
      {"/a b", "/a%20b"},
      {"/%zz/%41", "/%25zz/%41"},
      {"/a%", "/a%25"},
      {"/\xC3\xB1?x=\"1\"", "/%C3%B1?x=%221%22"},
      {"/a|b{c}", "/a%7Cb%7Bc%7D"},
      {"/ok?x=%C3%B1#f", "/ok?x=%C3%B1#f"},
  };
  for (const auto& [referencia, esperada] : casos) {
    EXPECT_EQ(CodificarReferencia(referencia), esperada) << referencia;
    EXPECT_TRUE(AnalizarDireccionHTTP("http://h" + CodificarReferencia(referencia))) << referencia;
  }
}

}  // namespace
