// Reading answers from raw bytes and decoding their bodies, without the network.
#include <gtest/gtest.h>

#include "red/HTTP_respuesta.h"
#include "red/errores.h"

using red::AnalizarRespuesta;
using red::CharsetDeMeta;
using red::ErrorRespuestaHTTP;
using red::kLimiteCabeceraHTTP;
using red::kLimiteCuerpoHTTP;
using red::LectorRespuesta;
using red::Pedido;
using red::RespuestaHTTP;
using red::TextoCuerpo;

namespace {

// The answer fed one byte at a time; complete with its last byte, not before.
RespuestaHTTP ByteAByte(const std::string& bytes) {
  LectorRespuesta lector;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (lector.Agregar(bytes.substr(i, 1))) ADD_FAILURE() << "complete at byte " << i;
  EXPECT_TRUE(lector.Agregar(bytes.substr(bytes.size() - 1))) << "not complete at the end";
  return lector.Tomar();
}

// An answer's bytes, and the status and body they must read as.
struct CasoRespuesta {
  const char* nombre;
  std::string bytes;
  int estado;
  std::string cuerpo;
};

TEST(LectorRespuesta, CuerpoPorLongitudTrozosOCierre) {
  const CasoRespuesta casos[] = {
      {"Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdIGNORED", 200, "abcd"},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;ext=1\r\nabc\r\n"
       "A\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n",
       200, "abc0123456789"},
      {"close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhasta el cierre", 200,
       "hasta el cierre"},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\n\r\nviejo", 200, "viejo"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\nnot a body", 204, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const RespuestaHTTP r = AnalizarRespuesta(c.bytes);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_EQ(r.cuerpo, c.cuerpo);
  }
}

TEST(LectorRespuesta, ByteAByteDaLoMismo) {
  const std::string bytes =
      "HTTP/1.1 404 Not Found\r\nSet-Cookie: a=1\r\nTransfer-Encoding: chunked\r\n"
      "Set-Cookie: b=2\r\n\r\n5\r\nhola \r\n5\r\nmundo\r\n0\r\n\r\n";
  const RespuestaHTTP r = ByteAByte(bytes);
  EXPECT_EQ(r.estado, 404);
  EXPECT_EQ(r.lineaEstado, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(r.cuerpo, "hola mundo");
  EXPECT_EQ(r.texto, u"hola mundo");
  ASSERT_EQ(r.cabeceras.size(), 3u);
  // Fields of one name stay together, in the order received.
  EXPECT_EQ(r.cabeceras[1], (std::pair<std::string, std::string>("Set-Cookie", "b=2")));
  EXPECT_EQ(r.Cabecera("set-cookie"), "a=1");
  EXPECT_EQ(r.Cabecera("Location"), "");
}

// A body whose first chunk is the last one, fed a byte at a time, reaches the parser
// with the last chunk's line and one byte more: Boost 1.74 asserts on that call.
TEST(LectorRespuesta, UnCuerpoVacioPorTrozosByteAByte) {
  const std::string cabecera = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (const std::string final : {"0\r\n\r\n", "0\r\nTrailer: x\r\n\r\n", "00\r\n\r\n"}) {
    SCOPED_TRACE(final);
    const RespuestaHTTP r = ByteAByte(cabecera + final);
    EXPECT_EQ(r.estado, 200);
    EXPECT_EQ(r.cuerpo, "");
  }
}

// The same four bytes in a body that runs to the close are body, taken as they come.
TEST(LectorRespuesta, CuerpoHastaElCierreQueTerminaComoUnTrozo) {
  const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nx=0\r\nt";
  LectorRespuesta lector;
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_FALSE(lector.Agregar(bytes.substr(i, 1)));
  lector.Cerrar();
  EXPECT_EQ(lector.Tomar().cuerpo, "x=0\r\nt");
}

TEST(LectorRespuesta, FallaConBytesQueNoSonUnaRespuestaCompleta) {
  const std::string casos[] = {
      "",
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\ncorto",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhola ",
      "HTTP/1.1 200 OK\r\nContent-Len",
      "SSH-2.0-OpenSSH\r\n\r\n",
      "HTTP/1.1 2000 OK\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nZZ\r\n",
      "HTTP/1.1 200 OK\r\nX: " + std::string(kLimiteCabeceraHTTP, 'x') + "\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLimiteCuerpoHTTP + 1) + "\r\n\r\n",
  };
  for (const auto& bytes : casos) {
    SCOPED_TRACE(bytes.substr(0, 60));
    EXPECT_THROW(AnalizarRespuesta(bytes), ErrorRespuestaHTTP);
  }
}

TEST(LectorRespuesta, CuerpoSinLongitudMayorQueElLimiteFalla) {
  const std::string cabecera = "HTTP/1.1 200 OK\r\n\r\n";
  EXPECT_EQ(AnalizarRespuesta(cabecera + std::string(kLimiteCuerpoHTTP, 'x')).cuerpo.size(),
            kLimiteCuerpoHTTP);
  EXPECT_THROW(AnalizarRespuesta(cabecera + std::string(kLimiteCuerpoHTTP + 1, 'x')),
               ErrorRespuestaHTTP);
  const std::string trozo = std::string(1 << 20, 'y');
  std::string enTrozos = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t i = 0; i <= kLimiteCuerpoHTTP / trozo.size(); ++i)
    enTrozos += "100000\r\n" + trozo + "\r\n";
  enTrozos += "0\r\n\r\n";
  EXPECT_THROW(AnalizarRespuesta(enTrozos), ErrorRespuestaHTTP);
}

// The bytes fed whole or in pieces of `pieza` bytes, then the close.
RespuestaHTTP Leer(std::string_view bytes, size_t pieza, Pedido pedido = Pedido::GET) {
  LectorRespuesta lector(pedido);
  for (size_t i = 0; i < bytes.size(); i += pieza)
    if (lector.Agregar(bytes.substr(i, pieza))) return lector.Tomar();
  lector.Cerrar();
  return lector.Tomar();
}

TEST(LectorRespuesta, ElLimiteDelCuerpoValeComoQuieraQueLleguenLosBytes) {
  const std::string grande(kLimiteCuerpoHTTP + (1u << 20), 'x');
  const std::string largo = std::to_string(grande.size());
  std::string enTrozos = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t i = 0; i < grande.size(); i += 1u << 20)
    enTrozos += "100000\r\n" + grande.substr(i, 1u << 20) + "\r\n";
  enTrozos += "0\r\n\r\n";
  struct Caso {
    const char* nombre;
    std::string bytes;
  };
  const Caso casos[] = {
      {"Content-Length, body after the header",
       "HTTP/1.1 200 OK\r\nContent-Length: " + largo + "\r\n\r\n" + grande},
      {"Content-Length one over, body after the header",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLimiteCuerpoHTTP + 1) + "\r\n\r\n" +
           grande.substr(0, kLimiteCuerpoHTTP + 1)},
      {"declared, one byte of body", "HTTP/1.1 200 OK\r\nContent-Length: " + largo + "\r\n\r\nx"},
      {"declared, huge", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\nx"},
      {"until the close", "HTTP/1.1 200 OK\r\n\r\n" + grande},
      {"chunked", enTrozos},
  };
  for (const auto& c : casos) {
    for (size_t pieza : {c.bytes.size(), size_t{16 * 1024}}) {
      SCOPED_TRACE(std::string(c.nombre) + ", pieces of " + std::to_string(pieza));
      try {
        const RespuestaHTTP r = Leer(c.bytes, pieza);
        ADD_FAILURE() << "read a body of " << r.cuerpo.size() << " bytes";
      } catch (const ErrorRespuestaHTTP& e) {
        EXPECT_STREQ(e.what(), "The answer's body is larger than 16 MiB.");
      }
    }
  }
  // The limit itself is still a page, in one piece with its header.
  const std::string alLimite =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLimiteCuerpoHTTP) + "\r\n\r\n" +
      grande.substr(0, kLimiteCuerpoHTTP);
  EXPECT_EQ(Leer(alLimite, alLimite.size()).cuerpo.size(), kLimiteCuerpoHTTP);
}

TEST(LectorRespuesta, SaltaLasRespuestasInterinas) {
  const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal";
  const CasoRespuesta casos[] = {
      {"100 Continue", "HTTP/1.1 100 Continue\r\n\r\n" + final, 200, "final"},
      {"several, with headers",
       "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
       "HTTP/1.1 100 Continue\r\nContent-Length: 3\r\n\r\n" +
           final,
       200, "final"},
      {"before an error status",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno", 404,
       "no"},
      {"101 is an answer of its own", "HTTP/1.1 101 Switching Protocols\r\n\r\n" + final, 101, ""},
  };
  for (const auto& c : casos) {
    for (size_t pieza : {c.bytes.size(), size_t{1}, size_t{7}}) {
      SCOPED_TRACE(std::string(c.nombre) + ", pieces of " + std::to_string(pieza));
      const RespuestaHTTP r = Leer(c.bytes, pieza);
      EXPECT_EQ(r.estado, c.estado);
      EXPECT_EQ(r.cuerpo, c.cuerpo);
      EXPECT_EQ(r.Cabecera("Link"), "") << "a header of an interim answer was kept";
    }
  }
  // An interim answer alone is an answer cut short; many of them still hit the
  // header limit.
  EXPECT_THROW(AnalizarRespuesta("HTTP/1.1 100 Continue\r\n\r\n"), ErrorRespuestaHTTP);
  std::string interinas;
  while (interinas.size() <= kLimiteCabeceraHTTP) interinas += "HTTP/1.1 100 Continue\r\n\r\n";
  EXPECT_THROW(AnalizarRespuesta(interinas + final), ErrorRespuestaHTTP);
}

TEST(LectorRespuesta, LaRespuestaAUnConnectTerminaConSuCabecera) {
  struct Caso {
    std::string bytes;
    int estado;
  };
  const Caso casos[] = {
      {"HTTP/1.1 200 Connection established\r\n\r\n", 200},
      {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n", 200},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", 200},
      {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\n", 407},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    LectorRespuesta lector(Pedido::CONNECT);
    // Complete with the blank line, without a body or the close: the tunnel follows.
    bool completa = false;
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      ASSERT_FALSE(completa) << "complete before byte " << i;
      completa = lector.Agregar(c.bytes.substr(i, 1));
    }
    ASSERT_TRUE(completa);
    EXPECT_EQ(lector.Tomar().estado, c.estado);
  }
}

TEST(TextoCuerpo, CharsetDeclaradoDeLaPaginaOByteACodigo) {
  struct Caso {
    const char* nombre;
    const char* contentType;
    std::string cuerpo;
    std::u16string texto;
  };
  const Caso casos[] = {
      {"header ISO-8859-1", "text/plain; charset=ISO-8859-1",
       "ca\xF1"
       "a",
       u"ca\u00F1a"},
      {"header utf-8, quoted", "text/plain;charset=\"utf-8\"",
       "ca\xC3\xB1"
       "a",
       u"ca\u00F1a"},
      {"no charset: byte = code", "text/html",
       "ca\xC3\xB1"
       "a",
       u"ca\u00C3\u00B1a"},
      {"no Content-Type", nullptr, "\x80\xFF", u"\u0080\u00FF"},
      {"unknown charset", "text/plain; charset=x-desconocido", "\xC3\xB1", u"\u00C3\u00B1"},
      {"iconv option is not a name", "text/plain; charset=utf-8//IGNORE", "\xC3\xB1",
       u"\u00C3\u00B1"},
      {"meta charset overrides", "text/html; charset=ISO-8859-1",
       "<html><head><meta charset=\"utf-8\"></head>\xC3\xB1",
       u"<html><head><meta charset=\"utf-8\"></head>\u00F1"},
      {"meta http-equiv overrides", "Text/HTML; charset=utf-8",
       "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=iso-8859-1'/>\xF1",
       u"<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=iso-8859-1'/>\u00F1"},
      {"meta without quotes", "text/html", "<meta charset=utf-8>\xC3\xB1",
       u"<meta charset=utf-8>\u00F1"},
      {"meta only for HTML", "text/plain; charset=ISO-8859-1", "<meta charset=\"utf-8\">\xC3\xB1",
       u"<meta charset=\"utf-8\">\u00C3\u00B1"},
      {"commented-out meta", "text/html", "<!-- <meta charset=\"utf-8\"> -->\xC3\xB1",
       u"<!-- <meta charset=\"utf-8\"> -->\u00C3\u00B1"},
      {"<metadata> is not meta", "text/html; charset=utf-8",
       "<metadata charset=\"iso-8859-1\">\xC3\xB1", u"<metadata charset=\"iso-8859-1\">\u00F1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    RespuestaHTTP r;
    if (c.contentType) r.cabeceras.emplace_back("Content-Type", c.contentType);
    r.cuerpo = c.cuerpo;
    EXPECT_EQ(TextoCuerpo(r), c.texto);
  }
}

TEST(TextoCuerpo, CharsetDeMetaLeeAtributosComoHTML) {
  EXPECT_EQ(CharsetDeMeta("<meta name=x><meta http-equiv=content-type content=\"text/html;"
                          "charset=windows-1252\">"),
            "windows-1252");
  EXPECT_EQ(
      CharsetDeMeta("<meta content=\"text/html; charset=koi8-r\" http-equiv=\"Content-Type\">"),
      "koi8-r");
  EXPECT_EQ(CharsetDeMeta("<meta http-equiv=refresh content=\"0; charset=utf-8\">"), "");
  EXPECT_EQ(CharsetDeMeta("<meta\ncharset = ' utf-8 ' >"), "utf-8");
  for (const char* cortado : {"<meta", "<meta charset", "<!-- <meta", "<meta =>"})
    EXPECT_EQ(CharsetDeMeta(cortado), "") << cortado;
}

}  // namespace
