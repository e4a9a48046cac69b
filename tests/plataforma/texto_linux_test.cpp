// The system code page on Linux: the character set of the C library's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "plataforma/texto.h"

using namespace plataforma;

namespace {

// Runs the test body under one C library locale, putting the previous one back.
class ConLocale {
 public:
  explicit ConLocale(const char* nombre) : previo_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, nombre) != nullptr;
  }
  ~ConLocale() { std::setlocale(LC_ALL, previo_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previo_;
  bool ok_ = false;
};

std::string TodosLosBytes() {
  std::string b;
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b;
}

TEST(TextoLinux, CaracterQueElJuegoNoTieneSeEscribeComoInterrogacion) {
  ConLocale c("C");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(AAnsi(u"año 1020 €"), "a?o 1020 ?");
}

TEST(TextoLinux, JuegoUtf8) {
  ConLocale c("C.UTF-8");
  if (!c.ok()) GTEST_SKIP() << "C.UTF-8 locale not available";
  EXPECT_EQ(AAnsi(u"año"), "a\xC3\xB1o");
  EXPECT_EQ(DesdeAnsi("a\xC3\xB1o"), u"año");
}

// A file read and written back must keep every byte, even bytes that do not decode
// in the current code page.
TEST(TextoLinux, LeerYEscribirConservaCadaByte) {
  for (const char* nombre : {"C", "C.UTF-8"}) {
    ConLocale c(nombre);
    if (!c.ok()) continue;
    const std::string bytes = TodosLosBytes() + "\xC3\xB1\xE2\x82";
    EXPECT_EQ(AAnsi(DesdeAnsi(bytes)), bytes) << nombre;
  }
}

// A page declared as UTF-8 decodes to what iconv gives for the same bytes, well formed
// or not, under every spelling of the name. "ISO-10646/UTF8/" is glibc's own name for
// UTF-8, which always goes through iconv: it is the reference.
TEST(TextoLinux, Utf8DeclaradoDaLoMismoQueIconv) {
  const std::string pagina = [] {
    std::string p = "<meta charset=\"utf-8\"><title>Cotizaci\xC3\xB3n</title>";
    while (p.size() < 300000) p += "<td>D\xC3\xB3lar 1.234,56 \xE2\x82\xAC \xF0\x9F\x92\xB5</td>\n";
    return p;
  }();
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::optional<std::u16string> esperado;  // none: only the same as iconv
  };
  const Caso casos[] = {
      {"vacío", "", u""},
      {"ASCII con NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"dos, tres y cuatro bytes", "\xC3\xB1\xE2\x82\xAC\xF0\x9F\x92\xB5", u"ñ€\U0001F4B5"},
      {"marca de orden al principio", "\xEF\xBB\xBFhola", u"\uFEFFhola"},
      {"bordes válidos", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       u"\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"},
      {"página de 300 KB", pagina, std::nullopt},
      // Malformed: each byte that does not decode kept as its escape, as iconv left it.
      {"continuación suelta", "\x80 d\xC3\xB3lar", std::nullopt},
      {"formas largas", "\xC0\x80\xC1\xBF\xE0\x80\x80\xF0\x80\x80\x80", std::nullopt},
      {"sustituto",
       "a\xED\xA0\x80"
       "b",
       std::nullopt},
      {"pasado U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF", std::nullopt},
      {"cortado en medio",
       "\xE2\x82"
       "A",
       std::nullopt},
      {"cortado al final", "ab\xF0\x9F\x92", std::nullopt},
      {"página con un byte suelto", pagina + "\xA0" + pagina.substr(0, 1000), std::nullopt},
  };
  for (const Caso& c : casos) {
    std::u16string referencia;
    ASSERT_TRUE(DecodificarCharset(c.bytes, "ISO-10646/UTF8/", referencia)) << c.nombre;
    if (c.esperado) {
      EXPECT_EQ(referencia, *c.esperado) << c.nombre;
    }
    for (const char* nombre : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
      std::u16string r = u"lo que había";
      ASSERT_TRUE(DecodificarCharset(c.bytes, nombre, r)) << c.nombre << " " << nombre;
      EXPECT_EQ(r, referencia) << c.nombre << " " << nombre;
    }
  }
}

}  // namespace
