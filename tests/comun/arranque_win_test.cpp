// The load-time set-up on Windows: the folders from the system, the regional settings
// through SetLocaleInfoW.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "comun/Arranque_u.h"
#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

using comun::CarpetaAplicacionFijada;
using comun::CarpetaDatosFijada;
using comun::ConfiguracionDeCarga;
using comun::FormatearFechaHora;
using comun::FormatoPrograma;
using comun::InicializarFuncion;
using comun::TomarFormatoRegional;

namespace fs = std::filesystem;

namespace {

std::u16string EnVigor(LCTYPE tipo) {
  wchar_t buf[128] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo, buf, 128);
  return std::u16string(reinterpret_cast<const char16_t*>(buf));
}

void Poner(LCTYPE tipo, const wchar_t* valor) {
  ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, tipo, valor));
}

class ArranqueWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    plataforma::EstablecerRutaPrograma(u"C:\\Program Files\\korvex\\Cambiolo.exe");
    TomarFormatoRegional();
  }
  void TearDown() override { plataforma::EstablecerRutaPrograma(u""); }

  fs::path Datos() const { return entorno.Datos() / "korvex"; }

  EntornoTemporal entorno;
};

TEST_F(ArranqueWindows, EscribeLosAjustesEnCadaArranque) {
  for (int arranque = 1; arranque <= 2; ++arranque) {
    SCOPED_TRACE(arranque);
    ASSERT_NO_THROW(ConfiguracionDeCarga());
    EXPECT_EQ(CarpetaAplicacionFijada(), u"C:\\Program Files\\korvex");
    EXPECT_EQ(CarpetaDatosFijada(), Datos().u16string());
    EXPECT_TRUE(fs::is_directory(Datos()));
    EXPECT_EQ(EnVigor(LOCALE_SDECIMAL), u".");
    EXPECT_EQ(EnVigor(LOCALE_STHOUSAND), u",");
    EXPECT_EQ(EnVigor(LOCALE_SMONDECIMALSEP), u".");
    EXPECT_EQ(EnVigor(LOCALE_SMONTHOUSANDSEP), u",");
    EXPECT_EQ(EnVigor(LOCALE_SLIST), u";");
    EXPECT_EQ(EnVigor(LOCALE_STIMEFORMAT), u"HH:mm:ss");
    // The time separator "." of row 9 does not last: the system takes the separator
    // from the time format that row 10 writes after it.
    EXPECT_EQ(EnVigor(LOCALE_STIME), u":");
    // The user changes them back; the next start writes them again all the same.
    Poner(LOCALE_SDECIMAL, L",");
    Poner(LOCALE_SLIST, L",");
  }
}

// The user's choice in the preferences: the user's regional settings stay as they were;
// the program's own decimal point is "." all the same.
TEST_F(ArranqueWindows, SinAjustarLaConfiguracionRegionalLaDejaComoEsta) {
  Poner(LOCALE_SDECIMAL, L",");
  Poner(LOCALE_STHOUSAND, L".");
  Poner(LOCALE_SLIST, L",");
  Poner(LOCALE_STIMEFORMAT, L"h:mm:ss tt");
  TomarFormatoRegional();
  ASSERT_NO_THROW(ConfiguracionDeCarga(false));
  EXPECT_TRUE(fs::is_directory(Datos()));
  EXPECT_EQ(EnVigor(LOCALE_SDECIMAL), u",");
  EXPECT_EQ(EnVigor(LOCALE_STHOUSAND), u".");
  EXPECT_EQ(EnVigor(LOCALE_SLIST), u",");
  EXPECT_EQ(EnVigor(LOCALE_STIMEFORMAT), u"h:mm:ss tt");
  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.');

  ASSERT_NO_THROW(ConfiguracionDeCarga());
  EXPECT_EQ(EnVigor(LOCALE_SDECIMAL), u".") << "the described start writes them";
  EXPECT_EQ(EnVigor(LOCALE_STIMEFORMAT), u"HH:mm:ss");
}

TEST_F(ArranqueWindows, LaCarpetaDeDatos) {
  // Present: left as it is.
  fs::create_directories(Datos());
  EscribirTodo(Datos() / "memo.txt", "diario");
  ASSERT_NO_THROW(InicializarFuncion());
  EXPECT_EQ(LeerTodo(Datos() / "memo.txt"), "diario");

  // A file in its place: the I/O error with the system's code, before any setting.
  fs::remove_all(Datos());
  EscribirTodo(Datos(), "no soy una carpeta");
  Poner(LOCALE_SDECIMAL, L",");
  try {
    InicializarFuncion();
    FAIL() << "no error";
  } catch (const plataforma::ErrorES& e) {
    EXPECT_EQ(e.Codigo(), 183);  // ERROR_ALREADY_EXISTS
    EXPECT_STREQ(e.what(), "I/O error 183");
  }
  EXPECT_EQ(LeerTodo(Datos()), "no soy una carpeta");
  EXPECT_EQ(EnVigor(LOCALE_SDECIMAL), u",");
}

TEST_F(ArranqueWindows, UnaCorridaUsaLosSeparadoresDeSuInicioYElPuntoDecimalPropio) {
  const plataforma::FechaHora momento{2024, 3, 14, 10, 25, 7};
  Poner(LOCALE_SDECIMAL, L",");
  Poner(LOCALE_SDATE, L"-");
  Poner(LOCALE_STIME, L".");
  TomarFormatoRegional();  // as the program's start does, before the set-up
  ASSERT_EQ(FormatoPrograma().separadorDecimal, u',');
  ASSERT_NO_THROW(ConfiguracionDeCarga());

  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.');
  EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", momento), u"14-03 10.25");
  // Until the settings are announced as changed: then the time separator is the one of
  // the time format the set-up wrote last.
  TomarFormatoRegional();
  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.');
  EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", momento), u"14-03 10:25");
}

}  // namespace
