// Conversions between the core's UTF-16 text and bytes, the same on every system.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
