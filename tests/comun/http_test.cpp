// ObtenerPagina against real loopback servers, plain and TLS with a test CA.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <typeinfo>

#include "HTTP.h"
#include "entorno.h"
#include "servidor_prueba.h"
#include "texto.h"

namespace {

using namespace std::chrono_literals;
using prueba::Respuesta;
using prueba::RespuestaHttp;
using prueba::ServidorPrueba;
using Reloj = std::chrono::steady_clock;

// The time limit is in seconds and applies to each read. Tests that wait for it to run out pass 1
// to stay short.
std::u16string Obtener(const std::string& direccion, int32_t segundos = 5) {
  return ObtenerPagina(plataforma::DesdeUtf8(direccion), segundos);
}

// The request the fetch must send, byte for byte.
std::string PeticionEsperada(const std::string& ruta, const std::string& host,
                             const std::string& cookie = "") {
  // The order of the fields is part of what is compared. Without cookies the Cookie line is
  // missing entirely, not sent empty; with "c=3" it is the last field before the blank line.
  return "GET " + ruta + " HTTP/1.1\r\n" + "Content-Type: text/xml; charset=us-ascii\r\n" +
         "Host: " + host + "\r\n" +
         "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n" +
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
         (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "\r\n";
}

// The message of a failure of the first request, which must come rewritten as a plain
// plataforma::Error "<kind>: <message>".
std::string FalloReescrito(const std::string& direccion, int32_t segundos = 5) {
  // ADD_FAILURE records the failure without leaving the function, so a page that arrives runs on
  // to the empty return below.
  try {
    const std::u16string pagina = Obtener(direccion, segundos);
    ADD_FAILURE() << "no failure; page: " << plataforma::Utf8(pagina);
  } catch (const plataforma::Error& e) {
    // The handler also catches classes derived from plataforma::Error, so the exact dynamic type
    // is compared: a derived one means that the error came through without being rewritten.
    EXPECT_EQ(typeid(e), typeid(plataforma::Error)) << "not rewritten: " << e.what();
    return e.what();
  }
  return "";
}

bool EmpiezaCon(const std::string& s, const std::string& inicio) {
  // Searching backwards from position 0 can match only at the start, so the rest of the string is
  // never scanned.
  return s.rfind(inicio, 0) == 0;
}

// A loopback port on which nothing listens.
uint16_t PuertoCerrado() {
  // sin_port stays 0, so bind lets the system pick a free port and getsockname reads back which
  // one. The socket never listens and is closed before returning, so a connection to that port is
  // refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo);
  ::close(fd);
  // The port is stored in network byte order and must be converted before it is written into an
  // address.
  return ntohs(a.sin_port);
}

class ObtenerPaginaTest : public ::testing::Test {
 protected:
  // SSL_CERT_FILE is where OpenSSL looks for its trusted roots. Call this before the fetch; a
  // later call replaces the earlier server's CA, so only one is trusted at a time.
  void ConfiarEn(const ServidorPrueba& s) {
    entorno_.Fijar("SSL_CERT_FILE", s.ArchivoCA().string());
  }

  EntornoTemporal entorno_;
};

TEST_F(ObtenerPaginaTest, EnviaLaPeticionByteAByte) {
  ServidorPrueba plano;
  plano.Encolar(RespuestaHttp(200, "OK", {}, "plano"));
  // The query is sent but the fragment is not: the request checked below stops at "usd".
  EXPECT_EQ(Obtener(plano.Direccion("/dolar?moneda=usd#arriba")), u"plano");

  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  tls.Encolar(RespuestaHttp(200, "OK", {}, "cifrado"));
  tls.Encolar(RespuestaHttp(200, "OK", {}, "por IP"));
  // An address with no path is requested as "/".
  EXPECT_EQ(Obtener(tls.Direccion("", "localhost")), u"cifrado");
  EXPECT_EQ(Obtener(tls.Direccion("/x", "127.0.0.1")), u"por IP");

  const auto p = plano.Conexiones();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].peticion,
            PeticionEsperada("/dolar?moneda=usd", "127.0.0.1:" + std::to_string(plano.Puerto())));
  const auto t = tls.Conexiones();
  // Two fetches make two connections even to the same server, since none is kept open between
  // calls.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].peticion, PeticionEsperada("/", "localhost:" + std::to_string(tls.Puerto())));
  EXPECT_EQ(t[0].versionTLS, "TLSv1.2");  // the server would take TLS 1.3
  EXPECT_EQ(t[0].nombreSNI, "localhost");
  EXPECT_EQ(t[1].peticion, PeticionEsperada("/x", "127.0.0.1:" + std::to_string(tls.Puerto())));
  EXPECT_EQ(t[1].nombreSNI, "");  // no server name for an address literal
}

// A status outside 2xx gives an empty page and no exception. 301 is left out of the table because
// it is the one status that is followed.
TEST_F(ObtenerPaginaTest, SoloUn2xxDaElCuerpoYNingunOtroEstadoSeSigue) {
  struct Caso {
    int estado;
    const char* razon;
    std::u16string esperado;
  };
  const Caso casos[] = {
      {200, "OK", u"cuerpo"},
      {203, "Non-Authoritative Information", u"cuerpo"},
      {302, "Found", u""},
      {303, "See Other", u""},
      {307, "Temporary Redirect", u""},
      {308, "Permanent Redirect", u""},
      {404, "Not Found", u""},
      {500, "Internal Server Error", u""},
  };
  ServidorPrueba s;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estado);
    // The server is shared by all rows, so connections are counted from here. Every answer carries
    // a Location, and following it would add a second one.
    const size_t antes = s.Conexiones().size();
    s.Encolar(RespuestaHttp(c.estado, c.razon, {{"Location", s.Direccion("/otra")}}, "cuerpo"));
    EXPECT_EQ(Obtener(s.Direccion("/")), c.esperado);
    EXPECT_EQ(s.Conexiones().size(), antes + 1) << "a second request was made";
  }
  // A 200 without a body also gives an empty string, so the caller cannot tell it from a refused
  // status.
  s.Encolar(RespuestaHttp(200, "OK"));
  EXPECT_EQ(Obtener(s.Direccion("/")), u"");
}

TEST_F(ObtenerPaginaTest, Sigue301UnaVezConLasCookiesDeLaPrimeraRespuesta) {
  ServidorPrueba s;
  const std::string host = "127.0.0.1:" + std::to_string(s.Puerto());
  // "../destino" is resolved against "/a/origen": its folder is "/a/", one step up is "/", giving
  // "/destino?x=1". Only the name=value part of each cookie is sent back, joined in the order
  // received: "sesion=abc; idioma=es".
  s.Encolar(RespuestaHttp(301, "Moved Permanently",
                          {{"Set-Cookie", "sesion=abc; Path=/; HttpOnly"},
                           {"Location", "../destino?x=1"},
                           {"Set-Cookie", "idioma=es; Path=/"}}));
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Type", "text/plain; charset=utf-8"}},
                          "la p\xC3\xA1gina"));
  EXPECT_EQ(Obtener(s.Direccion("/a/origen")), u"la p\u00E1gina");

  // To another server, by an absolute address: the cookies go to the same host.
  ServidorPrueba otro;
  // The other server differs only in its port, and the cookie is still sent to it.
  s.Encolar(RespuestaHttp(301, "Moved Permanently",
                          {{"Location", otro.Direccion("/b")}, {"Set-Cookie", "c=3"}}));
  otro.Encolar(RespuestaHttp(200, "OK", {}, "otro"));
  EXPECT_EQ(Obtener(s.Direccion("/")), u"otro");

  const auto c = s.Conexiones();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].peticion, PeticionEsperada("/a/origen", host));
  EXPECT_EQ(c[1].peticion, PeticionEsperada("/destino?x=1", host, "sesion=abc; idioma=es"));
  // The third request opens a new call, and the cookies of the first call are gone.
  EXPECT_EQ(c[2].peticion, PeticionEsperada("/", host));
  ASSERT_EQ(otro.Conexiones().size(), 1u);
  EXPECT_EQ(otro.Conexiones()[0].peticion,
            PeticionEsperada("/b", "127.0.0.1:" + std::to_string(otro.Puerto()), "c=3"));
}

// Failures after a redirect keep their own class and message, unlike those of the first request,
// which FalloReescrito expects rewritten. Code that catches them by type depends on this.
TEST_F(ObtenerPaginaTest, UnFalloTrasUn301PasaSinCambio) {
  ServidorPrueba s;
  const auto redirigir = [&](const std::string& destino) {
    s.Encolar(RespuestaHttp(301, "Moved Permanently", {{"Location", destino}}));
  };

  redirigir("/no-esta");
  s.Encolar(RespuestaHttp(404, "Not Found", {}, "no"));
  try {
    Obtener(s.Direccion("/"));
    ADD_FAILURE() << "a 404 after a 301 must fail";
  } catch (const ErrorProtocoloHTTP& e) {
    // The same 404 as a first answer would give an empty page; after a redirect it throws, with
    // the status line as its message.
    EXPECT_EQ(e.Codigo(), 404);
    EXPECT_STREQ(e.what(), "HTTP/1.1 404 Not Found");
  }

  redirigir("/otra-vez");
  redirigir("/y-otra");
  try {
    Obtener(s.Direccion("/"));
    ADD_FAILURE() << "a second 301 must fail";
  } catch (const ErrorProtocoloHTTP& e) {
    // The second 301 is treated as an error status, so "/y-otra" is never requested.
    EXPECT_EQ(e.Codigo(), 301);
  }
  // Two calls of two requests each make four connections; following the second 301 would have made
  // a fifth.
  EXPECT_EQ(s.Conexiones().size(), 4u) << "a 301 is followed once only";

  redirigir("/mudo");
  s.Encolar(prueba::Silencio());
  try {
    Obtener(s.Direccion("/"), 1);
    ADD_FAILURE() << "a silent second server must fail";
  } catch (const ErrorTiempoAgotado& e) {
    EXPECT_STREQ(e.what(), "Read timed out.");
  }

  redirigir("http://127.0.0.1:" + std::to_string(PuertoCerrado()) + "/");
  EXPECT_THROW(Obtener(s.Direccion("/")), ErrorSocket);

  // Without a Location the second request goes to the first address again.
  s.Encolar(RespuestaHttp(301, "Moved Permanently"));
  s.Encolar(RespuestaHttp(200, "OK", {}, "la misma"));
  EXPECT_EQ(Obtener(s.Direccion("/misma")), u"la misma");
  EXPECT_EQ(s.Conexiones().back().peticion,
            PeticionEsperada("/misma", "127.0.0.1:" + std::to_string(s.Puerto())));
}

TEST_F(ObtenerPaginaTest, CuerpoEnTrozosHastaElCierreYEnPausas) {
  ServidorPrueba plano;
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  // Chunk sizes count bytes, not characters: "d", C3, B3 and "l" make 4. No charset is declared,
  // so C3 and B3 come out as two separate characters.
  const std::string enTrozos =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
      "chunked\r\n\r\n4\r\nd\xC3\xB3l\r\n3\r\nar!\r\n0\r\n\r\n";
  const std::string hastaElCierre = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nsin largo";
  for (ServidorPrueba* s : {&plano, &tls}) {
    SCOPED_TRACE(s->Direccion());
    s->Encolar(enTrozos);
    EXPECT_EQ(Obtener(s->Direccion()), u"d\u00C3\u00B3lar!");
    s->Encolar(hastaElCierre);
    EXPECT_EQ(Obtener(s->Direccion()), u"sin largo");
    // Every read is bounded, not the whole answer: five pieces 0.3 s apart take longer
    // than the 1 s limit in all and arrive.
    s->Encolar(
        Respuesta{{"HTTP/1.1 200 OK\r\n", "Content-Length: 3\r\n\r\n", "a", "b", "c"}, 300ms});
    const auto inicio = Reloj::now();
    EXPECT_EQ(Obtener(s->Direccion(), 1), u"abc");
    // Five pieces have four pauses between them, 4 x 300 = 1200 ms; the bound leaves 100 ms of
    // slack. It shows that the answer really outlasted the 1 s limit.
    EXPECT_GE(Reloj::now() - inicio, 1100ms);
  }
}

TEST_F(ObtenerPaginaTest, UnServidorMudoAgotaElTiempoDeLectura) {
  ServidorPrueba plano;
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  struct Caso {
    const char* nombre;
    // A reference, because each case must queue its answer on the running server that its address
    // points to.
    ServidorPrueba& servidor;
    Respuesta respuesta;
    std::string direccion;
  };
  // The stopped body declares ten bytes and sends three. The connection has to stay open there: a
  // close would give the error for an incomplete answer instead of a timeout.
  const Caso casos[] = {
      {"no answer", plano, prueba::Silencio(), plano.Direccion()},
      {"body stops", plano,
       Respuesta{{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, 0ms, true},
       plano.Direccion()},
      {"no answer over TLS", tls, prueba::Silencio(), tls.Direccion()},
      // A plain server never answers a TLS client's hello: the handshake waits.
      {"handshake", plano, Respuesta{},
       "https://127.0.0.1:" + std::to_string(plano.Puerto()) + "/"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.servidor.Encolar(c.respuesta);
    const auto inicio = Reloj::now();
    EXPECT_EQ(FalloReescrito(c.direccion, 1), "ErrorTiempoAgotado: Read timed out.");
    const auto tardo = Reloj::now() - inicio;
    // The lower bound allows 50 ms of clock slack below the 1 s limit. The upper one lies under
    // the helper's default of 5 s, so it also shows that the limit passed in is the one in use.
    EXPECT_GE(tardo, 950ms);
    EXPECT_LT(tardo, 4s);
  }
}

TEST_F(ObtenerPaginaTest, SoloTLS12ConCertificadoValidoParaElHost) {
  ServidorPrueba solo13({.tls = true, .soloTLS13 = true});
  ConfiarEn(solo13);
  solo13.Encolar(RespuestaHttp(200, "OK", {}, "no debe llegar"));
  // The client goes no higher than TLS 1.2 and this server takes only 1.3, so they share no
  // version and the handshake fails.
  const std::string version = FalloReescrito(solo13.Direccion("/", "localhost"));
  EXPECT_TRUE(EmpiezaCon(version, "ErrorTLS: TLS handshake failed: ")) << version;
  EXPECT_NE(version.find("protocol version"), std::string::npos) << version;

  ServidorPrueba ajeno({.tls = true, .nombresCertificado = {"otro.ejemplo.invalid"}});
  ConfiarEn(ajeno);
  ajeno.Encolar(RespuestaHttp(200, "OK", {}, "no debe llegar"));
  // This server's CA is trusted, so the name is the only thing left to fail. A host name and an
  // address literal must both be checked against the certificate.
  for (const char* host : {"localhost", "127.0.0.1"}) {
    const std::string mensaje = FalloReescrito(ajeno.Direccion("/", host));
    EXPECT_TRUE(EmpiezaCon(mensaje, "ErrorTLS: TLS handshake failed: ")) << mensaje;
    EXPECT_NE(mensaje.find("mismatch"), std::string::npos) << mensaje;
  }

  // A chain to a root nobody trusts fails the same way.
  ServidorPrueba desconocido({.tls = true});
  // Trust stays on the other server's CA, so this server's chain ends at a root that is not in
  // SSL_CERT_FILE.
  ConfiarEn(ajeno);
  const std::string raiz = FalloReescrito(desconocido.Direccion("/", "localhost"));
  EXPECT_TRUE(EmpiezaCon(raiz, "ErrorTLS: TLS handshake failed: ")) << raiz;

  // Every one of these failures must come before the request is written, so the servers may have
  // seen connections but no request bytes.
  for (const auto* s : {&solo13, &ajeno, &desconocido})
    for (const auto& c : s->Conexiones()) EXPECT_EQ(c.peticion, "") << "a request went out";
}

TEST_F(ObtenerPaginaTest, ElEsquemaEligeElTransporteSinImportarMayusculas) {
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  // The address is put together by hand so that the scheme's spelling can vary while host and port
  // stay the same.
  const std::string resto = "://localhost:" + std::to_string(tls.Puerto()) + "/";
  for (const char* esquema : {"HTTPS", "Https", "https"}) {
    tls.Encolar(RespuestaHttp(200, "OK", {}, "seguro"));
    EXPECT_EQ(Obtener(esquema + resto), u"seguro") << esquema;
  }
  EXPECT_EQ(tls.Conexiones().size(), 3u);

  // Plain text to a TLS server: the server sees no handshake and no request goes through.
  const std::string plano = FalloReescrito("http" + resto);
  EXPECT_FALSE(plano.empty());
  // The failed attempt still counts as a connection, the fourth, and its empty TLS version shows
  // that no handshake was completed.
  ASSERT_EQ(tls.Conexiones().size(), 4u);
  EXPECT_EQ(tls.Conexiones().back().versionTLS, "");
}

TEST_F(ObtenerPaginaTest, FallosDeLaPrimeraPeticionLlevanElNombreDeSuClase) {
  EXPECT_TRUE(EmpiezaCon(FalloReescrito("http://127.0.0.1:" + std::to_string(PuertoCerrado())),
                         "ErrorSocket: "));
  EXPECT_TRUE(
      EmpiezaCon(FalloReescrito("ftp://127.0.0.1/"), "ErrorDireccionHTTP: Invalid address"));

  ServidorPrueba s;
  s.Encolar("no es HTTP\r\n\r\n");
  EXPECT_TRUE(EmpiezaCon(FalloReescrito(s.Direccion()), "ErrorRespuestaHTTP: Malformed answer"));
  s.Encolar("");
  // A close before the first byte has its own message, distinct from the one for an answer that
  // was cut short.
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The connection closed without an answer.");
  s.Encolar("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nhasta aqu");
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The connection closed before the answer was complete.");
  // A declared length over the limit fails at once; a body without one when it passes it.
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Length", "16777217"}}));
  // 16777217 is 16 x 1024 x 1024 + 1, one byte over the limit.
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The answer's body is larger than 16 MiB.");
  // With no declared length the limit can act only on the bytes as they arrive, so the body really
  // has to be one byte too long.
  s.Encolar("HTTP/1.1 200 OK\r\n\r\n" + std::string(16 * 1024 * 1024 + 1, 'x'));
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The answer's body is larger than 16 MiB.");
}

TEST_F(ObtenerPaginaTest, DecodificaPorElCharsetDeclarado) {
  ServidorPrueba s;
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Type", "text/html; charset=ISO-8859-1"}},
                          "COMPRA $1.010 \xF1"));
  EXPECT_EQ(Obtener(s.Direccion()), u"COMPRA $1.010 \u00F1");
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Type", "text/html; charset=ISO-8859-1"}},
                          "<meta charset=\"utf-8\">\xC3\xB1"));
  // The meta tag wins over the header here too: read as ISO-8859-1, the last two bytes would have
  // been two characters.
  EXPECT_EQ(Obtener(s.Direccion()), u"<meta charset=\"utf-8\">\u00F1");
  s.Encolar(RespuestaHttp(200, "OK", {}, "\xC3\xB1"));
  EXPECT_EQ(Obtener(s.Direccion()), u"\u00C3\u00B1");
}

TEST_F(ObtenerPaginaTest, CadaLlamadaTieneSuConexionYSusCookies) {
  ServidorPrueba s;
  s.Encolar(RespuestaHttp(200, "OK", {{"Set-Cookie", "sesion=1"}}, "primera"));
  // This page is served once the queue is used up, so the queued answer with the cookie still goes
  // out first.
  s.ServirSiempre("siempre");
  EXPECT_EQ(Obtener(s.Direccion()), u"primera");
  EXPECT_EQ(Obtener(s.Direccion()), u"siempre");
  EXPECT_EQ(Obtener(s.Direccion()), u"siempre");
  s.ServirSiempre("cambiada");
  EXPECT_EQ(Obtener(s.Direccion()), u"cambiada");

  const auto c = s.Conexiones();
  ASSERT_EQ(c.size(), 4u);
  // All four requests must match this one exactly; a cookie kept from the first answer would show
  // up as an extra line in the later ones.
  const std::string sinCookie = PeticionEsperada("/", "127.0.0.1:" + std::to_string(s.Puerto()));
  for (const auto& conexion : c) EXPECT_EQ(conexion.peticion, sinCookie);
}

}  // namespace
