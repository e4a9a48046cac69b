// The system code page on Linux: the character set of the C library's locale.
#include <gtest/gtest.h>

#include <clocale>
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

}  // namespace
