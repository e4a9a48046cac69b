// Conversions between the core's UTF-16 text and bytes, the same on every system.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using namespace plataforma;

namespace {

TEST(Texto, Utf8IdaYVuelta) {
  const std::u16string t = u"dólar € \U0001F4B5";
  EXPECT_EQ(Utf8(t), "d\xC3\xB3lar \xE2\x82\xAC \xF0\x9F\x92\xB5");
  EXPECT_EQ(DesdeUtf8(Utf8(t)), t);
  // The literal is split because a hex escape would take the b as another digit. Byte FF never
  // occurs in UTF-8, so it becomes U+FFFD.
  EXPECT_EQ(DesdeUtf8("a\xFF"
                      "b"),
            u"a\uFFFDb");
}

TEST(Texto, CharsetDeclarado) {
  std::u16string r;
  ASSERT_TRUE(DecodificarCharset("a\xF1o", "ISO-8859-1", r));
  EXPECT_EQ(r, u"año");
  // Unlike DesdeUtf8, this keeps an undecodable byte as 0xDC00 plus its value: 0x80 gives 0xDC80,
  // a lone surrogate.
  ASSERT_TRUE(DecodificarCharset("\x80 d\xC3\xB3lar", "UTF-8", r));
  EXPECT_EQ(r, std::u16string(1, char16_t{0xDC80}) + u" dólar") << "a stray byte is kept";
  ASSERT_TRUE(DecodificarCharset("\x80", "windows-1252", r));
  EXPECT_EQ(r, u"€");
  EXPECT_FALSE(DecodificarCharset("x", "no-such-charset", r));
  EXPECT_EQ(DesdeLatin1("\xA0\xFF"), u"\u00A0\u00FF");
  // The ñ lies outside ASCII, so it keeps its case.
  EXPECT_EQ(MayusculasAscii(u"abz-ñ"), u"ABZ-ñ");
}

TEST(Texto, UnTextoDeFueraSeMuestraSinControlesYCortado) {
  struct Caso {
    std::u16string texto, visible;
  };
  const std::u16string largo(2 * 1024 * 1024, u'x');
  const Caso casos[] = {
      {u"<font size=6 color=red><b>VENTA $9999</b></font>",
       u"<font size=6 color=red><b>VENTA $9999</b></font>"},  // markup is the window's
      {u"\x1b]0;t\x07\x1b[2J", u"\uFFFD]0;t\uFFFD\uFFFD[2J"},
      {u"a\r\nb\tc\x7f\x85\u2028d", u"a\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd"},
      {u"d\u00F3lar \U0001F4B5", u"d\u00F3lar \U0001F4B5"},
      {largo, std::u16string(kMaximoVisible, u'x') + u"\u2026"},
      // A cut never leaves half of a surrogate pair.
      {std::u16string(kMaximoVisible - 1, u'x') + u"\U0001F4B5",
       std::u16string(kMaximoVisible - 1, u'x') + u"\u2026"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TextoVisible(c.texto), c.visible) << Utf8(c.texto.substr(0, 60));
}

// Every window shows a failure's message through this one rule: read as UTF-8, then
// made visible and cut at the longer limit of a failure.
TEST(Texto, ElMensajeDeUnFalloSeMuestraSinControlesYCortado) {
  struct Caso {
    std::string what;
    std::u16string visible;
  };
  const std::string largo(kMaximoFallo + 500, 'x');
  const Caso casos[] = {
      {"No se puede leer /tmp/d\xC3\xB3lar", u"No se puede leer /tmp/d\u00F3lar"},
      {"Error \x1b[2J\r\nINYECTADO", u"Error \uFFFD[2J\uFFFD\uFFFDINYECTADO"},
      {"byte suelto \xFF", u"byte suelto \uFFFD"},
      {std::string(kMaximoFallo, 'x'), std::u16string(kMaximoFallo, u'x')},
      {largo, std::u16string(kMaximoFallo, u'x') + u"\u2026"},
      {"", u""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TextoDeFallo(std::runtime_error(c.what)), c.visible) << c.what.substr(0, 60);
}

TEST(Texto, UnaDireccionEnUnMensajeNoLlevaSuUsuarioNiSuLargo) {
  const std::pair<std::string, std::string> casos[] = {
      {"https://user:hunter2@host/", "https://host/"},
      {"https://user:hunter2@host", "https://host"},
      {"HTTPS://u:p@w@host:8443/a@b?c=@#@", "HTTPS://host:8443/a@b?c=@#@"},
      {"user:hunter2@host/x", "host/x"},
      {"https://host/a@b", "https://host/a@b"},
      {"https://host/", "https://host/"},
      {"", ""},
  };
  for (const auto& [direccion, mensaje] : casos)
    EXPECT_EQ(DireccionParaMensaje(direccion), mensaje) << direccion;
  const std::string enorme = "https://host/" + std::string(2 * 1024 * 1024, 'a');
  EXPECT_EQ(DireccionParaMensaje(enorme), enorme.substr(0, 200) + "\xE2\x80\xA6");
  // Cut at the start of a character, never inside one.
  const std::string acentos = "https://host/" + std::string(186, 'a') + "\xC3\xB3\xC3\xB3";
  EXPECT_EQ(DireccionParaMensaje(acentos), acentos.substr(0, 199) + "\xE2\x80\xA6");
}

}  // namespace
