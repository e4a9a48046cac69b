// Each kind of failure and the sentence the user reads for it.
#include "cotizador/nucleo/MotivoFallo.h"

#include <gtest/gtest.h>

#include <string>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using cotizador::nucleo::ClasificarFallo;
using cotizador::nucleo::Fallo;
using cotizador::nucleo::HostDe;
using cotizador::nucleo::MotivoFallo;
using cotizador::nucleo::TextoFallo;

namespace {

std::string Texto(const Fallo& f, std::u16string_view direccion) {
  return plataforma::Utf8(TextoFallo(f, direccion));
}

// Each kind's sentence, which names the site, and its few words for the line under grey
// prices, which have no room for it.
TEST(TextoFallo, CadaClaseDaSuFraseConElSitioYSuFormaBreve) {
  const std::u16string d = u"https://www.ejemplo.com/dolar";
  const struct {
    Fallo fallo;
    const char* frase;
    const char* breve;
  } casos[] = {
      {{MotivoFallo::SinConexion},
       "No se pudo conectar con www.ejemplo.com: ¿hay conexión a Internet?",
       "sin conexión"},
      {{MotivoFallo::SinRespuesta},
       "www.ejemplo.com no respondió a tiempo.",
       "el sitio no responde"},
      {{MotivoFallo::Certificado},
       "El certificado de www.ejemplo.com no es válido para ese sitio.",
       "certificado no válido"},
      {{MotivoFallo::ConexionSegura},
       "No se pudo establecer una conexión segura con www.ejemplo.com.",
       "sin conexión segura"},
      {{MotivoFallo::ErrorDelSitio, 503},
       "www.ejemplo.com respondió con el error 503.",
       "error 503 del sitio"},
      {{MotivoFallo::RespuestaDanada},
       "La respuesta de www.ejemplo.com llegó incompleta, dañada o demasiado grande.",
       "respuesta dañada"},
      {{MotivoFallo::RedireccionInsegura},
       "www.ejemplo.com redirige a una dirección sin cifrar (http), que no se sigue.",
       "redirección sin cifrar"},
      {{MotivoFallo::DireccionInvalida},
       "La dirección «https://www.ejemplo.com/dolar» no es válida: corríjala en Preferencias.",
       "dirección no válida"},
      {{MotivoFallo::Proxy, 0, u"proxy.local"},
       "El proxy proxy.local no dio paso a www.ejemplo.com: revise la configuración del proxy.",
       "el proxy no da paso"},
      {{MotivoFallo::Proxy},
       "El proxy no dio paso a www.ejemplo.com: revise la configuración del proxy.",
       "el proxy no da paso"},
      {{MotivoFallo::SinPrecios},
       "La página de www.ejemplo.com llegó sin los precios.",
       "página sin precios"},
      {{MotivoFallo::SinCompra},
       "La página de www.ejemplo.com llegó sin el precio de compra.",
       "página sin compra"},
      {{MotivoFallo::SinVenta},
       "La página de www.ejemplo.com llegó sin el precio de venta.",
       "página sin venta"},
      {{MotivoFallo::PrecioIlegible},
       "La página de www.ejemplo.com trae un precio que no se puede leer.",
       "precio ilegible"},
      {{MotivoFallo::GuardarPrecios},
       "No se pudieron guardar los precios: ¿está lleno el disco o protegida la carpeta de "
       "datos?",
       "no se pudieron guardar"},
      {{MotivoFallo::Otro},
       "La actualización falló; el detalle está en la salida de errores.",
       "falló la actualización"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Texto(c.fallo, d), c.frase);
    EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::TextoFalloBreve(c.fallo)), c.breve);
  }
}

// The address and the proxy come from the user's settings and the environment: no user
// part, no control characters, never longer than a tooltip takes.
TEST(TextoFallo, LoQueVieneDeAfueraSeMuestraSaneado) {
  EXPECT_EQ(Texto({MotivoFallo::DireccionInvalida}, u"htp://usuario:clave@sitio/x"),
            "La dirección «htp://sitio/x» no es válida: corríjala en Preferencias.");
  EXPECT_EQ(Texto({MotivoFallo::DireccionInvalida}, u""),
            "Falta la dirección de la página: escríbala en Preferencias.");
  EXPECT_EQ(Texto({MotivoFallo::SinRespuesta}, u"https://a\x1b[31mb/"),
            "a\xEF\xBF\xBD[31mb no respondió a tiempo.");
  EXPECT_EQ(Texto({MotivoFallo::SinRespuesta}, u"ftp:///"),
            "el sitio de la cotización no respondió a tiempo.");
  const std::u16string largo = u"https://" + std::u16string(1000, u'a') + u".com/";
  EXPECT_LE(TextoFallo({MotivoFallo::SinConexion}, largo).size(), plataforma::kMaximoVisible + 1);
}

TEST(HostDe, SinEsquemaUsuarioPuertoNiRuta) {
  const std::pair<std::u16string, std::u16string> casos[] = {
      {u"https://www.ejemplo.com/dolar", u"www.ejemplo.com"},
      {u"https://u:p@www.ejemplo.com:8443/x?y#z", u"www.ejemplo.com"},
      {u"http://127.0.0.1:8080", u"127.0.0.1"},
      {u"https://[::1]:8443/", u"[::1]"},
      {u"https://[::1]/", u"[::1]"},
      {u"www.ejemplo.com/dolar", u"www.ejemplo.com"},
      {u"", u""},
  };
  for (const auto& [direccion, host] : casos)
    EXPECT_EQ(HostDe(direccion), host) << plataforma::Utf8(direccion);
}

TEST(ClasificarFallo, LosFallosDelProgramaTambienTienenClase) {
  EXPECT_EQ(
      ClasificarFallo(cotizador::nucleo::FalloObtencion({MotivoFallo::Certificado}, "ErrorTLS: x"))
          .motivo,
      MotivoFallo::Certificado);
  EXPECT_EQ(ClasificarFallo(plataforma::ErrorConversion("'x' is not a valid integer value")).motivo,
            MotivoFallo::PrecioIlegible);
  EXPECT_EQ(ClasificarFallo(plataforma::ErrorPerfil("Unable to write to x")).motivo,
            MotivoFallo::GuardarPrecios);
  EXPECT_EQ(ClasificarFallo(std::runtime_error("x")).motivo, MotivoFallo::Otro);
}

}  // namespace
