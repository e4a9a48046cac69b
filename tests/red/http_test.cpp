// ObtenerPagina against real loopback servers, plain and TLS with a test CA: what holds
// on every system.
#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "obtencion_prueba.h"
#include "red/HTTP_contexto.h"

using red::CancelacionObtencion;
using red::ErrorProtocoloHTTP;
using red::ErrorProxy;
using red::ErrorRedireccion;
using red::ErrorRespuestaHTTP;
using red::ErrorSocket;
using red::ErrorTiempoAgotado;
using red::ObtenerPagina;
using red::OpcionesObtencion;

namespace prueba_red {
namespace {

// The system's own words for a refused connection, as the fetch reports them.
std::string Rechazada() {
  return boost::system::error_code(boost::asio::error::connection_refused).message() + ".";
}

TEST_F(ObtenerPaginaTest, EnviaLaPeticionByteAByte) {
  ServidorPrueba plano;
  plano.Encolar(RespuestaHttp(200, "OK", {}, "plano"));
  EXPECT_EQ(Obtener(plano.Direccion("/dolar?moneda=usd#arriba")), u"plano");

  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  tls.Encolar(RespuestaHttp(200, "OK", {}, "cifrado"));
  tls.Encolar(RespuestaHttp(200, "OK", {}, "por IP"));
  EXPECT_EQ(Obtener(tls.Direccion("", "localhost")), u"cifrado");
  EXPECT_EQ(Obtener(tls.Direccion("/x", "127.0.0.1")), u"por IP");

  const auto p = plano.Conexiones();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].peticion,
            PeticionEsperada("/dolar?moneda=usd", "127.0.0.1:" + std::to_string(plano.Puerto())));
  const auto t = tls.Conexiones();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].peticion, PeticionEsperada("/", "localhost:" + std::to_string(tls.Puerto())));
  EXPECT_EQ(t[0].versionTLS, "TLSv1.2");  // the server would take TLS 1.3
  EXPECT_EQ(t[0].nombreSNI, "localhost");
  EXPECT_EQ(t[1].peticion, PeticionEsperada("/x", "127.0.0.1:" + std::to_string(tls.Puerto())));
  EXPECT_EQ(t[1].nombreSNI, "");  // no server name for an address literal
}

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
    const size_t antes = s.Conexiones().size();
    s.Encolar(RespuestaHttp(c.estado, c.razon, {{"Location", s.Direccion("/otra")}}, "cuerpo"));
    EXPECT_EQ(Obtener(s.Direccion("/")), c.esperado);
    EXPECT_EQ(s.Conexiones().size(), antes + 1) << "a second request was made";
  }
  s.Encolar(RespuestaHttp(200, "OK"));
  EXPECT_EQ(Obtener(s.Direccion("/")), u"");
}

TEST_F(ObtenerPaginaTest, Sigue301UnaVezConLasCookiesDeLaPrimeraRespuesta) {
  ServidorPrueba s;
  const std::string host = "127.0.0.1:" + std::to_string(s.Puerto());
  s.Encolar(RespuestaHttp(301, "Moved Permanently",
                          {{"Set-Cookie", "sesion=abc; Path=/; HttpOnly"},
                           {"Location", "../destino?x=1"},
                           {"Set-Cookie", "idioma=es; Path=/"}}));
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Type", "text/plain; charset=utf-8"}},
                          "la p\xC3\xA1gina"));
  EXPECT_EQ(Obtener(s.Direccion("/a/origen")), u"la p\u00E1gina");

  // To another server, by an absolute address: the cookies go to the same host.
  ServidorPrueba otro;
  s.Encolar(RespuestaHttp(301, "Moved Permanently",
                          {{"Location", otro.Direccion("/b")}, {"Set-Cookie", "c=3"}}));
  otro.Encolar(RespuestaHttp(200, "OK", {}, "otro"));
  EXPECT_EQ(Obtener(s.Direccion("/")), u"otro");

  const auto c = s.Conexiones();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].peticion, PeticionEsperada("/a/origen", host));
  EXPECT_EQ(c[1].peticion, PeticionEsperada("/destino?x=1", host, "sesion=abc; idioma=es"));
  EXPECT_EQ(c[2].peticion, PeticionEsperada("/", host));
  ASSERT_EQ(otro.Conexiones().size(), 1u);
  EXPECT_EQ(otro.Conexiones()[0].peticion,
            PeticionEsperada("/b", "127.0.0.1:" + std::to_string(otro.Puerto()), "c=3"));
}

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
    EXPECT_EQ(e.Codigo(), 404);
    EXPECT_STREQ(e.what(), "HTTP/1.1 404 Not Found");
  }

  redirigir("/otra-vez");
  redirigir("/y-otra");
  try {
    Obtener(s.Direccion("/"));
    ADD_FAILURE() << "a second 301 must fail";
  } catch (const ErrorProtocoloHTTP& e) {
    EXPECT_EQ(e.Codigo(), 301);
  }
  EXPECT_EQ(s.Conexiones().size(), 4u) << "a 301 is followed once only";

  redirigir("/mudo");
  s.Encolar(prueba::Silencio());
  try {
    Obtener(s.Direccion("/"), 1);
    ADD_FAILURE() << "a silent second server must fail";
  } catch (const ErrorTiempoAgotado& e) {
    EXPECT_STREQ(e.what(), "Read timed out.");
  }

  redirigir("http://127.0.0.1:" + std::to_string(prueba::PuertoCerrado()) + "/");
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
    EXPECT_GE(Reloj::now() - inicio, 1100ms);
  }
}

// A TLS answer cut on the way, without the server's close_notify, is a failure however
// its body is framed: cut after the buying price, the page must not pass for one that
// holds the buying price alone. With close_notify, a body that runs to the close is
// whole.
TEST_F(ObtenerPaginaTest, UnaRespuestaTLSCortadaSinCloseNotifyEsUnFallo) {
  ServidorPrueba s({.tls = true});
  ConfiarEn(s);
  const std::string pagina = prueba::PaginaCotizacion(1020, 1060);
  const std::string hastaCompra = pagina.substr(0, pagina.find("1020") + 4);
  struct Caso {
    const char* que;
    std::string cabecera;
    std::string cuerpo;
  };
  const Caso casos[] = {
      {"hasta el cierre", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", hastaCompra},
      {"con Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pagina.size()) + "\r\n\r\n",
       hastaCompra},
      {"en trozos", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       "400\r\n" + hastaCompra},  // a chunk of 1024 bytes announced, fewer sent
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Respuesta cortada{{c.cabecera + c.cuerpo}};
    cortada.sinCloseNotify = true;
    s.Encolar(cortada);
    const std::string fallo = FalloReescrito(s.Direccion());
    EXPECT_TRUE(EmpiezaCon(fallo, "ErrorRespuestaHTTP: ")) << fallo;
  }
  s.Encolar("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + pagina);
  EXPECT_EQ(Obtener(s.Direccion()), plataforma::DesdeUtf8(pagina));
}

TEST_F(ObtenerPaginaTest, UnServidorMudoAgotaElTiempoDeLectura) {
  ServidorPrueba plano;
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  struct Caso {
    const char* nombre;
    ServidorPrueba& servidor;
    Respuesta respuesta;
    std::string direccion;
  };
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
    EXPECT_GE(tardo, 950ms);
    EXPECT_LT(tardo, 4s);
  }
}

TEST_F(ObtenerPaginaTest, SoloTLS12ConCertificadoValidoParaElHost) {
  ServidorPrueba solo13({.tls = true, .soloTLS13 = true});
  ConfiarEn(solo13);
  solo13.Encolar(RespuestaHttp(200, "OK", {}, "no debe llegar"));
  const std::string version = FalloReescrito(solo13.Direccion("/", "localhost"));
  EXPECT_TRUE(EmpiezaCon(version, "ErrorTLS: TLS handshake failed: ")) << version;
  EXPECT_NE(version.find("protocol version"), std::string::npos) << version;

  ServidorPrueba ajeno({.tls = true, .nombresCertificado = {"otro.ejemplo.invalid"}});
  ConfiarEn(ajeno);
  ajeno.Encolar(RespuestaHttp(200, "OK", {}, "no debe llegar"));
  EXPECT_EQ(FalloReescrito(ajeno.Direccion("/", "localhost")),
            "ErrorTLS: TLS handshake failed: certificate verify failed (hostname mismatch).");
  EXPECT_EQ(FalloReescrito(ajeno.Direccion("/", "127.0.0.1")),
            "ErrorTLS: TLS handshake failed: certificate verify failed (IP address mismatch).");

  // A chain to a root nobody trusts fails the same way.
  ServidorPrueba desconocido({.tls = true});
  ConfiarEn(ajeno);
  const std::string raiz = FalloReescrito(desconocido.Direccion("/", "localhost"));
  EXPECT_TRUE(EmpiezaCon(raiz, "ErrorTLS: TLS handshake failed: ")) << raiz;

  // A certificate whose validity has ended, from a trusted CA.
  ServidorPrueba caducado({.tls = true, .caducado = true});
  ConfiarEn(caducado);
  EXPECT_EQ(FalloReescrito(caducado.Direccion("/", "localhost")),
            "ErrorTLS: TLS handshake failed: certificate verify failed (certificate has expired).");

  for (const auto* s : {&solo13, &ajeno, &desconocido, &caducado})
    for (const auto& c : s->Conexiones()) EXPECT_EQ(c.peticion, "") << "a request went out";
}

// The authorities are parsed once and kept while their file stays the same; a file
// rewritten or another SSL_CERT_FILE is taken at the next fetch, without a restart.
TEST_F(ObtenerPaginaTest, LasRaicesSeCarganUnaVezYSeRecarganSiCambiaSuArchivo) {
  ServidorPrueba a({.tls = true});
  ServidorPrueba b({.tls = true});
  a.ServirSiempre("de a");
  b.ServirSiempre("de b");
  const auto archivo = entorno_.Raiz() / "raices.pem";
  // A comment before a certificate is allowed in a bundle; here it makes each version
  // of the file a size of its own.
  EscribirTodo(archivo, "# a\n" + LeerTodo(a.ArchivoCA()));
  entorno_.Fijar("SSL_CERT_FILE", archivo.string());

  const auto primero = red::ContextoTLS();
  EXPECT_EQ(Obtener(a.Direccion("/", "localhost")), u"de a");
  EXPECT_EQ(Obtener(a.Direccion("/", "localhost")), u"de a");
  EXPECT_EQ(red::ContextoTLS(), primero) << "the same file must not be parsed again";

  EscribirTodo(archivo, "# ahora b\n" + LeerTodo(b.ArchivoCA()));
  EXPECT_EQ(Obtener(b.Direccion("/", "localhost")), u"de b");
  const std::string sinConfianza = FalloReescrito(a.Direccion("/", "localhost"));
  EXPECT_TRUE(EmpiezaCon(sinConfianza, "ErrorTLS: TLS handshake failed: ")) << sinConfianza;
  const auto segundo = red::ContextoTLS();
  EXPECT_NE(segundo, primero);

  // Another variable's value is another source, even with the same bytes.
  ConfiarEn(a);
  EXPECT_EQ(Obtener(a.Direccion("/", "localhost")), u"de a");
  EXPECT_NE(red::ContextoTLS(), segundo);
}

// Fetches on several threads while the context is replaced under them: each keeps the
// one it started with (AddressSanitizer would see one freed under a handshake).
TEST_F(ObtenerPaginaTest, UnContextoReemplazadoNoFaltaALasObtencionesEnCurso) {
  ServidorPrueba s({.tls = true});
  s.ServirSiempre("pagina");
  const auto archivo = entorno_.Raiz() / "raices.pem";
  EscribirTodo(archivo, LeerTodo(s.ArchivoCA()));
  entorno_.Fijar("SSL_CERT_FILE", archivo.string());
  std::atomic<bool> fin = false;
  std::thread cambios([&] {
    // The file's time moved on and on, its bytes left whole (on Windows a reader cannot
    // open a file while it is renamed over): each new time is a version to load again.
    const auto desde = std::filesystem::last_write_time(archivo);
    for (int i = 1; !fin; ++i) {
      std::filesystem::last_write_time(archivo, desde + std::chrono::seconds(i));
      std::this_thread::sleep_for(5ms);
    }
  });
  std::vector<std::thread> hilos;
  std::atomic<int> bien = 0;
  for (int h = 0; h < 3; ++h)
    hilos.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        try {
          if (Obtener(s.Direccion("/", "localhost")) == u"pagina") ++bien;
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
        }
      }
    });
  for (auto& h : hilos) h.join();
  fin = true;
  cambios.join();
  EXPECT_EQ(bien, 15);
}

TEST_F(ObtenerPaginaTest, ElEsquemaEligeElTransporteSinImportarMayusculas) {
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  const std::string resto = "://localhost:" + std::to_string(tls.Puerto()) + "/";
  for (const char* esquema : {"HTTPS", "Https", "https"}) {
    tls.Encolar(RespuestaHttp(200, "OK", {}, "seguro"));
    EXPECT_EQ(Obtener(esquema + resto), u"seguro") << esquema;
  }
  EXPECT_EQ(tls.Conexiones().size(), 3u);

  // Plain text to a TLS server: the server sees no handshake and no request goes through.
  const std::string plano = FalloReescrito("http" + resto);
  EXPECT_FALSE(plano.empty());
  ASSERT_EQ(tls.Conexiones().size(), 4u);
  EXPECT_EQ(tls.Conexiones().back().versionTLS, "");
}

TEST_F(ObtenerPaginaTest, FallosDeLaPrimeraPeticionLlevanElNombreDeSuClase) {
  const std::string cerrado = "127.0.0.1:" + std::to_string(prueba::PuertoCerrado());
  EXPECT_EQ(FalloReescrito("http://" + cerrado),
            "ErrorSocket: Cannot connect to " + cerrado + ": " + Rechazada());
  EXPECT_TRUE(
      EmpiezaCon(FalloReescrito("ftp://127.0.0.1/"), "ErrorDireccionHTTP: Invalid address"));

  ServidorPrueba s;
  s.Encolar("no es HTTP\r\n\r\n");
  EXPECT_TRUE(EmpiezaCon(FalloReescrito(s.Direccion()), "ErrorRespuestaHTTP: Malformed answer"));
  s.Encolar("");
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The connection closed without an answer.");
  s.Encolar("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nhasta aqu");
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The connection closed before the answer was complete.");
  // A declared length over the limit fails at once; a body without one when it passes it.
  s.Encolar(RespuestaHttp(200, "OK", {{"Content-Length", "16777217"}}));
  EXPECT_EQ(FalloReescrito(s.Direccion()),
            "ErrorRespuestaHTTP: The answer's body is larger than 16 MiB.");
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
  EXPECT_EQ(Obtener(s.Direccion()), u"<meta charset=\"utf-8\">\u00F1");
  s.Encolar(RespuestaHttp(200, "OK", {}, "\xC3\xB1"));
  EXPECT_EQ(Obtener(s.Direccion()), u"\u00C3\u00B1");
}

TEST_F(ObtenerPaginaTest, CadaLlamadaTieneSuConexionYSusCookies) {
  ServidorPrueba s;
  s.Encolar(RespuestaHttp(200, "OK", {{"Set-Cookie", "sesion=1"}}, "primera"));
  s.ServirSiempre("siempre");
  EXPECT_EQ(Obtener(s.Direccion()), u"primera");
  EXPECT_EQ(Obtener(s.Direccion()), u"siempre");
  EXPECT_EQ(Obtener(s.Direccion()), u"siempre");
  s.ServirSiempre("cambiada");
  EXPECT_EQ(Obtener(s.Direccion()), u"cambiada");

  const auto c = s.Conexiones();
  ASSERT_EQ(c.size(), 4u);
  const std::string sinCookie = PeticionEsperada("/", "127.0.0.1:" + std::to_string(s.Puerto()));
  for (const auto& conexion : c) EXPECT_EQ(conexion.peticion, sinCookie);
}

TEST_F(ObtenerPaginaTest, CadaLimiteDeTiempoCortaSuFase) {
  EscuchaSinAceptar llena(true);
  if (!llena.ConectarEspera()) GTEST_SKIP() << "a full backlog does not hold connects here";

  // A valid page, one byte every 2 s: no single read ever waits 5 s.
  ServidorPrueba goteo;
  goteo.Encolar(prueba::Goteo(RespuestaHttp(200, "OK", {}, "COMPRA $1.010"), 2s));

  struct Caso {
    const char* nombre;
    std::string direccion;
    OpcionesObtencion opciones;
    std::string mensaje;
    std::chrono::seconds cota;  // coarse: the limit and then some
  };
  const Caso casos[] = {
      {"connect",
       llena.Direccion(),
       {5, 1, 30},
       "ErrorTiempoAgotado: Connect timed out after 1 s.",
       4s},
      {"drip", goteo.Direccion(), {5, 5, 3}, "ErrorTiempoAgotado: Fetch timed out after 3 s.", 7s},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto inicio = Reloj::now();
    EXPECT_EQ(FalloReescrito(c.direccion, c.opciones), c.mensaje);
    EXPECT_LT(Reloj::now() - inicio, c.cota);
  }

  // The call of the window keeps its form and gets the connect limit too.
  const auto inicio = Reloj::now();
  EXPECT_EQ(FalloReescrito(llena.Direccion(), 1),
            "ErrorTiempoAgotado: Connect timed out after 1 s.");
  EXPECT_LT(Reloj::now() - inicio, 4s);
}

TEST_F(ObtenerPaginaTest, ElLimiteTotalCubreLasDosPeticionesDeUn301) {
  // Each answer takes 2 s, within a 3 s limit alone but not together.
  ServidorPrueba s;
  s.Encolar(Respuesta{
      {"HTTP/1.1 301 Moved Permanently\r\n", "Location: /b\r\nContent-Length: 0\r\n\r\n"}, 2s});
  s.Encolar(Respuesta{{"HTTP/1.1 200 OK\r\n", "Content-Length: 2\r\n\r\nok"}, 2s});
  const auto inicio = Reloj::now();
  try {
    ObtenerPagina(plataforma::DesdeUtf8(s.Direccion("/a")), OpcionesObtencion{5, 5, 3});
    ADD_FAILURE() << "the second answer came in time";
  } catch (const ErrorTiempoAgotado& e) {
    EXPECT_STREQ(e.what(), "Fetch timed out after 3 s.");
  }
  EXPECT_LT(Reloj::now() - inicio, 6s);
  EXPECT_EQ(s.Conexiones().size(), 2u);
}

TEST_F(ObtenerPaginaTest, CancelarDesdeOtroHiloTerminaEnCualquierFase) {
  EscuchaSinAceptar llena(true);
  if (!llena.ConectarEspera()) GTEST_SKIP() << "a full backlog does not hold connects here";
  EscuchaSinAceptar muda;
  ServidorPrueba plano;
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  plano.Encolar(prueba::Silencio());
  plano.Encolar(
      RespuestaHttp(301, "Moved Permanently", {{"Location", muda.Direccion("http", "/b")}}));
  tls.Encolar(prueba::Silencio());

  struct Caso {
    const char* fase;
    std::string direccion;
    std::function<bool()> listo = [] { return true; };
  };
  const Caso casos[] = {
      {"connect", llena.Direccion()},
      {"TLS handshake", muda.Direccion("https")},
      // More than the socket buffers of both ends take: the send waits. Cancelled once
      // the first bytes are there, as preparing so long a request takes a while.
      {"send", muda.Direccion("http", "/?" + std::string(3u << 20, 'a')),
       [&muda] { return muda.BytesSinLeer() > 0; }},
      {"read", plano.Direccion("/mudo")},
      {"read over TLS", tls.Direccion("/mudo", "localhost")},
      {"second request of a 301", plano.Direccion("/primera")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fase);
    CancelacionObtencion cancelacion;
    CancelarLuego luego(cancelacion, c.listo);
    EsperarCancelada(c.direccion, cancelacion);
    EXPECT_LT(Reloj::now() - luego.Cuando(), 2s) << "after Cancelar()";
  }
  ASSERT_EQ(plano.Conexiones().size(), 2u);
  EXPECT_NE(plano.Conexiones()[1].peticion.find("GET /primera "), std::string::npos);

  // Cancelled before the call: no connection at all.
  CancelacionObtencion antes;
  antes.Cancelar();
  EsperarCancelada(plano.Direccion("/nunca"), antes);
  EXPECT_EQ(plano.Conexiones().size(), 2u);
}

TEST_F(ObtenerPaginaTest, LasRespuestasInterinasSeSaltan) {
  ServidorPrueba s;
  const std::string pagina = RespuestaHttp(200, "OK", {}, "COMPRA $1.010");
  s.Encolar("HTTP/1.1 100 Continue\r\n\r\n" + pagina);
  s.Encolar(Respuesta{{"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 103 Early Hints\r\n\r\n", pagina},
                      200ms});
  EXPECT_EQ(Obtener(s.Direccion()), u"COMPRA $1.010");
  EXPECT_EQ(Obtener(s.Direccion()), u"COMPRA $1.010");
}

TEST_F(ObtenerPaginaTest, PorUnTunelCONNECTLaPeticionNoCambia) {
  ServidorPrueba plano;
  ServidorPrueba tls({.tls = true});
  ConfiarEn(tls);
  ProxyPrueba proxy;
  entorno_.Fijar("http_proxy", proxy.Direccion());
  entorno_.Fijar("https_proxy", proxy.Direccion("us%40er:p%3Ass"));
  plano.Encolar(RespuestaHttp(200, "OK", {}, "plano"));
  tls.Encolar(RespuestaHttp(200, "OK", {}, "cifrado"));
  EXPECT_EQ(Obtener(plano.Direccion("/dolar?x=1")), u"plano");
  EXPECT_EQ(Obtener(tls.Direccion("/dolar", "localhost")), u"cifrado");

  const std::string destinoPlano = "127.0.0.1:" + std::to_string(plano.Puerto());
  const std::string destinoTLS = "localhost:" + std::to_string(tls.Puerto());
  const auto tuneles = proxy.Tuneles();
  ASSERT_EQ(tuneles.size(), 2u);
  // In the clear the proxy sees the CONNECT and nothing else; the credentials only there.
  EXPECT_EQ(tuneles[0].enClaro,
            "CONNECT " + destinoPlano + " HTTP/1.1\r\nHost: " + destinoPlano + "\r\n\r\n");
  EXPECT_EQ(tuneles[1].enClaro, "CONNECT " + destinoTLS + " HTTP/1.1\r\nHost: " + destinoTLS +
                                    "\r\nProxy-Authorization: Basic dXNAZXI6cDpzcw==\r\n\r\n");
  ASSERT_EQ(plano.Conexiones().size(), 1u);
  EXPECT_EQ(plano.Conexiones()[0].peticion, PeticionEsperada("/dolar?x=1", destinoPlano));
  ASSERT_EQ(tls.Conexiones().size(), 1u);
  EXPECT_EQ(tls.Conexiones()[0].peticion, PeticionEsperada("/dolar", destinoTLS));
  EXPECT_EQ(tls.Conexiones()[0].versionTLS, "TLSv1.2");
  EXPECT_EQ(tls.Conexiones()[0].nombreSNI, "localhost");

  // A host in no_proxy is reached directly.
  entorno_.Fijar("no_proxy", "otro.ejemplo, .localhost");
  tls.Encolar(RespuestaHttp(200, "OK", {}, "directo"));
  EXPECT_EQ(Obtener(tls.Direccion("/", "localhost")), u"directo");
  EXPECT_EQ(proxy.Tuneles().size(), 2u);
  EXPECT_EQ(tls.Conexiones().size(), 2u);

  // Inside the tunnel the certificate is checked against the server's host.
  entorno_.Fijar("no_proxy", std::nullopt);
  ServidorPrueba ajeno({.tls = true, .nombresCertificado = {"otro.ejemplo.invalid"}});
  ConfiarEn(ajeno);
  EXPECT_EQ(FalloReescrito(ajeno.Direccion("/", "localhost")),
            "ErrorTLS: TLS handshake failed: certificate verify failed (hostname mismatch).");
  EXPECT_EQ(proxy.Tuneles().size(), 3u);
  EXPECT_EQ(ajeno.Conexiones().size(), 1u);
  EXPECT_EQ(ajeno.Conexiones()[0].peticion, "");
}

TEST_F(ObtenerPaginaTest, UnProxyQueNoSirveEsUnFalloSinSusCredenciales) {
  ProxyPrueba rechaza("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
  ServidorPrueba s;
  s.ServirSiempre("no debe llegar");
  const std::string cerrado = "127.0.0.1:" + std::to_string(prueba::PuertoCerrado());
  struct Caso {
    const char* nombre;
    std::string proxy;
    std::string mensaje;
  };
  const Caso casos[] = {
      {"refuses the tunnel", rechaza.Direccion("usuario:secreto"),
       "ErrorProxy: Proxy refused the tunnel: HTTP/1.1 407 Proxy Authentication Required."},
      {"not there", "http://usuario:secreto@" + cerrado,
       "ErrorSocket: Cannot connect to proxy " + cerrado + ": " + Rechazada()},
      {"https proxy", "https://usuario:secreto@" + cerrado,
       "ErrorProxy: Invalid proxy in http_proxy: only http:// proxies are supported."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    entorno_.Fijar("http_proxy", c.proxy);
    const std::string mensaje = FalloReescrito(s.Direccion());
    EXPECT_EQ(mensaje, c.mensaje);
    EXPECT_EQ(mensaje.find("secreto"), std::string::npos);
  }
  EXPECT_EQ(rechaza.Tuneles().size(), 1u);
  EXPECT_EQ(s.Conexiones().size(), 0u);
}

TEST_F(ObtenerPaginaTest, Un301DeHttpsAHttpNoSeSigue) {
  ServidorPrueba tls({.tls = true});
  ServidorPrueba plano;
  ConfiarEn(tls);
  plano.ServirSiempre(prueba::PaginaCotizacion(1, 2));
  // Absolute to http, and the same with the scheme in capitals: refused before any
  // request leaves for the plain server.
  for (const std::string& destino :
       {plano.Direccion("/falsa"),
        "HTTP://127.0.0.1:" + std::to_string(plano.Puerto()) + "/falsa"}) {
    tls.Encolar(RespuestaHttp(301, "Moved Permanently", {{"Location", destino}}));
    try {
      Obtener(tls.Direccion("/", "localhost"));
      ADD_FAILURE() << "a redirect to " << destino << " must fail";
    } catch (const ErrorRedireccion& e) {
      EXPECT_TRUE(EmpiezaCon(e.what(), "Redirect from https to a plain http address refused"))
          << e.what();
    }
  }
  EXPECT_TRUE(plano.Conexiones().empty()) << "the plain page was asked for";

  // https to https, and http to http, are followed as before.
  tls.Encolar(RespuestaHttp(301, "Moved Permanently", {{"Location", "/b"}}));
  tls.Encolar(RespuestaHttp(200, "OK", {}, "segura"));
  EXPECT_EQ(Obtener(tls.Direccion("/", "localhost")), u"segura");
  ServidorPrueba plano2;
  plano2.Encolar(RespuestaHttp(301, "Moved Permanently", {{"Location", plano.Direccion("/c")}}));
  EXPECT_FALSE(Obtener(plano2.Direccion("/")).empty());
}

TEST_F(ObtenerPaginaTest, LosMensajesNoLlevanLaClaveDeLaDireccionNiSuLargo) {
  struct Caso {
    std::string direccion;
    std::string noDebe;
  };
  const std::string enorme = "ftp://host/" + std::string(2 * 1024 * 1024, 'a');
  const Caso casos[] = {
      {"ftp://usuario:hunter2@host/", "hunter2"},
      {"https://usuario:hunter2@[::1/", "hunter2"},
      {"https://usuario:hunter2@host:99999/", "hunter2"},
      {"usuario:hunter2@host/", "hunter2"},
      {enorme, std::string(1000, 'a')},
  };
  for (const Caso& c : casos) {
    const std::string fallo = FalloReescrito(c.direccion);
    EXPECT_TRUE(EmpiezaCon(fallo, "ErrorDireccionHTTP: Invalid address")) << fallo.substr(0, 200);
    EXPECT_EQ(fallo.find(c.noDebe), std::string::npos) << fallo.substr(0, 200);
    EXPECT_LT(fallo.size(), 400u);
  }
}

}  // namespace
}  // namespace prueba_red
