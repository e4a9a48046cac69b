// The refresh cycle's page fetch against real loopback servers: each way a fetch goes
// wrong reaches the cycle as its kind, with the technical detail kept for standard error.
#include "cotizador/http/ObtencionHttp.h"

#include <gtest/gtest.h>

#include <string>

#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "obtencion_prueba.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"
#include "servidor_prueba.h"
#include "zocalos.h"

using cotizador::nucleo::Fallo;
using cotizador::nucleo::FalloObtencion;
using cotizador::nucleo::MotivoFallo;
using cotizador::nucleo::PedidoPagina;
using prueba::ProxyPrueba;
using prueba::RespuestaHttp;
using prueba::ServidorPrueba;

namespace {

using Resultado = ResultadoObtencion;

// Runs the HTTP fetch against loopback servers and proxies, and checks what each failure turns
// into: a kind, a status, a detail text and, for proxies, the sentence shown to the user. Each
// test prepares the servers and the environment first, because those decide how the next fetch
// ends. Where nothing may reach the site, its server is ready to answer every request, so a fetch
// that slipped through would show up as a connection.
Resultado Obtener(const std::string& direccion) {
  return ObtenerCon(cotizador::http::ObtenerPorHttp(), direccion);
}

using ObtencionHttp = ObtencionSinProxy;

TEST_F(ObtencionHttp, CadaFalloLlegaConSuClaseYSuDetalle) {
  const std::string cerrado = "127.0.0.1:" + std::to_string(prueba::PuertoCerrado());
  ServidorPrueba plano;
  // The CA of this server is the one set below, so the chain is accepted and the case that asks
  // for localhost fails on the name alone.
  ServidorPrueba tls({.tls = true, .nombresCertificado = {"otro.prueba"}});
  entorno_.Fijar("SSL_CERT_FILE", tls.ArchivoCA().string());
  ServidorPrueba bueno({.tls = true});

  const struct {
    const char* caso;
    // Run just before its own case and not while the table is built: several cases share one
    // server, and answers queued all at once would go to the wrong fetch.
    std::function<void()> preparar;
    std::string direccion;
    MotivoFallo motivo;
    int estado;
    const char* detalle;  // how the technical detail begins
  } casos[] = {
      {"puerto cerrado", [] {}, "http://" + cerrado + "/", MotivoFallo::SinConexion, 0,
       "ErrorSocket: Cannot connect to "},
      {"servidor mudo", [&] { plano.Encolar(prueba::Silencio()); }, plano.Direccion(),
       MotivoFallo::SinRespuesta, 0, "ErrorTiempoAgotado: Read timed out."},
      {"certificado de otro nombre", [] {}, tls.Direccion("/", "localhost"),
       MotivoFallo::Certificado, 0, "ErrorTLS: TLS handshake failed"},
      {"404", [&] { plano.Encolar(RespuestaHttp(404, "Not Found", {}, "no está")); },
       plano.Direccion(), MotivoFallo::ErrorDelSitio, 404, "ErrorProtocoloHTTP: status 404."},
      {"404 tras un 301",
       [&] {
         // The redirect leads back to the same server, so one fetch takes both answers in this
         // order. The kind and status match those of the direct 404; only the detail begins
         // differently.
         plano.Encolar(RespuestaHttp(301, "Moved", {{"Location", plano.Direccion("/otra")}}));
         plano.Encolar(RespuestaHttp(404, "Not Found"));
       },
       plano.Direccion(), MotivoFallo::ErrorDelSitio, 404, "HTTP/1.1 404 Not Found"},
      {"respuesta que no es HTTP", [&] { plano.Encolar(std::string("hola\r\n\r\n")); },
       plano.Direccion(), MotivoFallo::RespuestaDanada, 0, "ErrorRespuestaHTTP: "},
      {"301 de https a http",
       [&] {
         // From here on the environment names this server's CA in place of the other one, so this
         // case must stay after the certificate case. The good fetch at the end relies on it too.
         entorno_.Fijar("SSL_CERT_FILE", bueno.ArchivoCA().string());
         bueno.Encolar(RespuestaHttp(301, "Moved", {{"Location", plano.Direccion()}}));
       },
       bueno.Direccion(), MotivoFallo::RedireccionInsegura, 0, "Redirect from https"},
      {"dirección no válida", [] {}, "ftp://sitio.prueba/", MotivoFallo::DireccionInvalida, 0,
       "ErrorDireccionHTTP: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    c.preparar();
    const Resultado r = Obtener(c.direccion);
    EXPECT_FALSE(r.pagina) << plataforma::Utf8(r.pagina.value_or(u""));
    EXPECT_EQ(r.fallo.motivo, c.motivo) << r.detalle;
    EXPECT_EQ(r.fallo.estado, c.estado);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // what follows the prefix is left free.
    EXPECT_EQ(r.detalle.rfind(c.detalle, 0), 0u) << r.detalle;
  }

  // After its insecure redirect the same server gives a page, so the failures above do not spoil a
  // later fetch.
  bueno.Encolar(RespuestaHttp(200, "OK", {}, "cotizacion"));
  EXPECT_EQ(Obtener(bueno.Direccion()).pagina, u"cotizacion");
}

// An address that cannot go on a request line as written, from the environment or from
// the store, fails as an invalid address saying why, and nothing reaches the server.
TEST_F(ObtencionHttp, UnaDireccionQueNoSePuedePedirNoLlegaAlServidor) {
  ServidorPrueba s;
  s.ServirSiempre("no debe llegar");
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  // Keeps what follows the host, so the malformed host still gets the real port: with port 8080
  // the text begins with ":8080".
  const std::string puerto = s.Direccion().substr(std::string("http://127.0.0.1").size());
  const std::pair<std::string, const char*> casos[] = {
      {s.Direccion("/a b"), "a blank or control character in the path"},
      {s.Direccion("/%zz"), "a malformed percent escape in the path"},
      {"http://127.0..0.1" + puerto, "an empty label in the host name"},
  };
  for (const auto& [mala, motivo] : casos) {
    for (const bool delEntorno : {true, false}) {
      SCOPED_TRACE(mala + (delEntorno ? " (CAMBIOLO_URL)" : " (URL)"));
      // Only one of the two sources holds the bad address in each round, so both ways into
      // DireccionCotizacion are tried.
      entorno_.Fijar("CAMBIOLO_URL", delEntorno ? std::optional(mala) : std::nullopt);
      almacen.EscribirTexto(u"", u"URL", delEntorno ? u"" : plataforma::DesdeUtf8(mala));
      const Resultado r =
          Obtener(plataforma::Utf8(cotizador::nucleo::DireccionCotizacion(&almacen)));
      EXPECT_EQ(r.fallo.motivo, MotivoFallo::DireccionInvalida) << r.detalle;
      EXPECT_NE(r.detalle.find(std::string(motivo) + "."), std::string::npos) << r.detalle;
    }
  }
  // Counted over all six fetches, three addresses from two sources each.
  EXPECT_EQ(s.Conexiones().size(), 0u);
}

// A proxy that refuses the tunnel, or is not there: the sentence names the proxy, never
// the credentials of its setting.
TEST_F(ObtencionHttp, UnProxyQueNoDaPasoSeNombra) {
  ProxyPrueba rechaza("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  ServidorPrueba s;
  s.ServirSiempre("no debe llegar");
  const std::string cerrado = "127.0.0.1:" + std::to_string(prueba::PuertoCerrado());
  for (const std::string& proxy :
       {rechaza.Direccion("usuario:secreto"), "http://usuario:secreto@" + cerrado}) {
    SCOPED_TRACE(proxy);
    entorno_.Fijar("http_proxy", proxy);
    const Resultado r = Obtener(s.Direccion());
    EXPECT_EQ(r.fallo.motivo, MotivoFallo::Proxy) << r.detalle;
    const std::string frase = plataforma::Utf8(
        cotizador::nucleo::TextoFallo(r.fallo, plataforma::DesdeUtf8(s.Direccion())));
    EXPECT_EQ(frase,
              "El proxy 127.0.0.1 no dio paso a 127.0.0.1: revise la configuración del "
              "proxy.");
    EXPECT_EQ(r.detalle.find("secreto"), std::string::npos);
  }
  // The site also stays without connections, so a failed proxy is not bypassed by a direct fetch.
  EXPECT_EQ(s.Conexiones().size(), 0u);
}

}  // namespace
