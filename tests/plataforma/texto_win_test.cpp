// The system code page on Windows: the ANSI code page, 1252 under the tests' locale.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plataforma/texto.h"

using namespace plataforma;

namespace {

class TextoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252";
  }
};

TEST_F(TextoWindows, CaracteresDeLaPaginaYReemplazo) {
  struct Caso {
    const char* que;
    std::u16string texto;
    std::string bytes;
  };
  const Caso casos[] = {
      {"Latin-1 letters and the euro sign", u"año 1020 €", "a\xF1o 1020 \x80"},
      {"no look-alike for a letter the page lacks", u"ā", "?"},
      {"a character beyond the 16-bit plane", u"\U0001F4B5", "?"},
      {"an unpaired surrogate", std::u16string(1, char16_t{0xD800}), "?"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    EXPECT_EQ(AAnsi(c.texto), c.bytes);
  }
  EXPECT_EQ(DesdeAnsi("a\xF1o \x80"), u"año €");
}

// A file read and written back keeps every byte: 1252 decodes every byte to a character
// that encodes back to it.
TEST_F(TextoWindows, LeerYEscribirConservaCadaByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(AAnsi(DesdeAnsi(bytes)), bytes);
}

}  // namespace
