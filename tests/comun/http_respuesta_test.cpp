// Reading answers from raw bytes and decoding their bodies, without the network.
#include <gtest/gtest.h>

#include "HTTP.h"
#include "HTTP_respuesta.h"

namespace {

// The whole answer is given in one call, so the end of the string stands for the closed
// connection. That is what ends the body when neither a length nor chunks are declared.
TEST(LectorRespuesta, CuerpoPorLongitudTrozosOCierre) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    int estado;
    std::string cuerpo;
  };
  // Chunk sizes are hexadecimal: "A" announces ten bytes, so the chunked body is 3 + 10 = 13 bytes
  // long. The ";ext=1" extension and the trailer field never reach the body. A Content-Length of 4
  // drops everything after "abcd", and a 204 ends at its blank line whatever follows.
  const Caso casos[] = {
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
  LectorRespuesta lector;
  bool completa = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Agregar must return true on the very last byte and no earlier. Even after the "0" chunk, the
    // answer is incomplete until its closing blank line has arrived.
    ASSERT_FALSE(completa) << "complete before byte " << i;
    completa = lector.Agregar(bytes.substr(i, 1));
  }
  ASSERT_TRUE(completa);
  const RespuestaHTTP r = lector.Tomar();
  EXPECT_EQ(r.estado, 404);
  EXPECT_EQ(r.lineaEstado, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(r.cuerpo, "hola mundo");
  EXPECT_EQ(r.texto, u"hola mundo");
  // Transfer-Encoding was sent between the two cookies, yet the second cookie moves up beside the
  // first, to index 1.
  ASSERT_EQ(r.cabeceras.size(), 3u);
  // Fields of one name stay together, in the order received.
  EXPECT_EQ(r.cabeceras[1], (std::pair<std::string, std::string>("Set-Cookie", "b=2")));
  // Lookup ignores case. A repeated field gives its first value and an absent one gives an empty
  // string, so code that needs every cookie has to walk cabeceras instead.
  EXPECT_EQ(r.Cabecera("set-cookie"), "a=1");
  EXPECT_EQ(r.Cabecera("Location"), "");
}

TEST(LectorRespuesta, FallaConBytesQueNoSonUnaRespuestaCompleta) {
  // Input that stops early must throw, not yield a partial body. Two different lengths are refused
  // rather than one being picked. The X value alone fills kLimiteCabeceraHTTP, so its name and the
  // status line push the header over the limit.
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
  // The limit itself is still accepted; the first byte beyond it fails.
  EXPECT_EQ(AnalizarRespuesta(cabecera + std::string(kLimiteCuerpoHTTP, 'x')).cuerpo.size(),
            kLimiteCuerpoHTTP);
  EXPECT_THROW(AnalizarRespuesta(cabecera + std::string(kLimiteCuerpoHTTP + 1, 'x')),
               ErrorRespuestaHTTP);
  // 1 << 20 is 1048576, or 100000 in hexadecimal, which is the size line written before each chunk
  // below. Change both together.
  const std::string trozo = std::string(1 << 20, 'y');
  std::string enTrozos = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // The <= adds one chunk more than the limit holds: with 16 MiB that makes 17 chunks of 1 MiB.
  // Each is small by itself, so only a total kept across chunks can refuse them.
  for (size_t i = 0; i <= kLimiteCuerpoHTTP / trozo.size(); ++i)
    enTrozos += "100000\r\n" + trozo + "\r\n";
  enTrozos += "0\r\n\r\n";
  EXPECT_THROW(AnalizarRespuesta(enTrozos), ErrorRespuestaHTTP);
}

TEST(TextoCuerpo, CharsetDeclaradoDeLaPaginaOByteACodigo) {
  struct Caso {
    const char* nombre;
    const char* contentType;
    std::string cuerpo;
    std::u16string texto;
  };
  // The literals are split after \xF1 and \xB1 because a hex escape takes in every hex digit that
  // follows, and "a" is one. The bytes C3 B1 are "ñ" in UTF-8, but two characters when each byte
  // becomes its own code.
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
    // A null contentType leaves the field out altogether, which is not the same as sending it
    // empty.
    if (c.contentType) r.cabeceras.emplace_back("Content-Type", c.contentType);
    r.cuerpo = c.cuerpo;
    EXPECT_EQ(TextoCuerpo(r), c.texto);
  }
}

TEST(TextoCuerpo, CharsetDeMetaLeeAtributosComoHTML) {
  // The first meta has no charset, so the search must go on to the next one. An unquoted value
  // ends at a space or at ">".
  EXPECT_EQ(CharsetDeMeta("<meta name=x><meta http-equiv=content-type content=\"text/html;"
                          "charset=windows-1252\">"),
            "windows-1252");
  EXPECT_EQ(
      CharsetDeMeta("<meta content=\"text/html; charset=koi8-r\" http-equiv=\"Content-Type\">"),
      "koi8-r");
  // A charset inside content counts only when http-equiv is content-type, so a refresh gives
  // nothing.
  EXPECT_EQ(CharsetDeMeta("<meta http-equiv=refresh content=\"0; charset=utf-8\">"), "");
  EXPECT_EQ(CharsetDeMeta("<meta\ncharset = ' utf-8 ' >"), "utf-8");
  // Tags cut off at the end of the input, or with no attribute name, must end the search with an
  // empty result.
  for (const char* cortado : {"<meta", "<meta charset", "<!-- <meta", "<meta =>"})
    EXPECT_EQ(CharsetDeMeta(cortado), "") << cortado;
}

}  // namespace
