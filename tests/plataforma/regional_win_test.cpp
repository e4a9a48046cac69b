// Regional settings through the system's calls.
#include <gtest/gtest.h>
#include <windows.h>

#include "entorno.h"
#include "plataforma/regional.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

// <windows.h> declares the system's functions of the same names: the stand-ins are
// named with their namespace.
namespace pl = plataforma;
using plataforma::ArchivosRegionales;
using plataforma::ClaveRegistro;
using plataforma::Colmena;
using plataforma::Utf8;
using plataforma::ValoresRegionales;

namespace {

std::u16string EnVigor(pl::LCTYPE tipo) {
  wchar_t buf[128] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo, buf, 128);
  return std::u16string(reinterpret_cast<const char16_t*>(buf));
}

class RegionalWindows : public ::testing::Test {
 protected:
  EntornoTemporal entorno;
};

TEST_F(RegionalWindows, CadaAjusteVaAlValorDelUsuarioQueWindowsUsa) {
  struct Caso {
    pl::LCTYPE tipo;
    std::u16string nombre;  // the value under the user's "Control Panel\International"
    std::u16string valor;
  };
  const Caso casos[] = {
      {pl::kLocaleSDecimal, u"sDecimal", u","},
      {pl::kLocaleSThousand, u"sThousand", u"'"},
      {pl::kLocaleSMonDecimalSep, u"sMonDecimalSep", u"!"},
      {pl::kLocaleSMonThousandSep, u"sMonThousandSep", u"_"},
      {pl::kLocaleSList, u"sList", u"|"},
      {pl::kLocaleSDate, u"sDate", u"-"},
      {pl::kLocaleSTimeFormat, u"sTimeFormat", u"HH:mm:ss"},
      {pl::kLocaleSTime, u"sTime", u"."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(Utf8(c.nombre));
    ASSERT_NE(pl::SetLocaleInfoW(pl::GetUserDefaultLCID(), c.tipo, c.valor.c_str()), 0);
    EXPECT_EQ(EnVigor(c.tipo), c.valor);
    auto clave =
        ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Control Panel\\International", false);
    ASSERT_TRUE(clave);
    EXPECT_EQ(clave->LeerTexto(c.nombre), c.valor) << "the name the Linux stand-in uses too";
  }
  // The system derives the time format from the time separator.
  EXPECT_EQ(EnVigor(pl::kLocaleSTimeFormat), u"HH.mm.ss");

  const ValoresRegionales v = pl::LeerValoresRegionalesUsuario();
  EXPECT_EQ(v.decimal, u",");
  EXPECT_EQ(v.miles, u"'");
  EXPECT_EQ(v.fecha, u"-");
  EXPECT_EQ(v.hora, u".");

  // What the program's formatting falls back on stays the locale's own.
  const pl::SeparadoresSistema sistema = pl::LeerSeparadoresSistema();
  EXPECT_EQ(sistema.decimal, u'.');
  EXPECT_EQ(sistema.miles, u',');
  EXPECT_EQ(sistema.fecha, u'/');
  EXPECT_EQ(sistema.hora, u':');

  // A watcher compares the key's values as stored; each change shows in them.
  const auto ajustes = pl::AjustesInternacionalesUsuario();
  ASSERT_TRUE(ajustes);
  for (const Caso& c : casos) {
    SCOPED_TRACE(Utf8(c.nombre));
    bool visto = false;
    for (const auto& [nombre, valor] : *ajustes)
      visto = visto || (nombre == c.nombre && valor.TextoHastaCero() == c.valor) ||
              (c.tipo == pl::kLocaleSTimeFormat && nombre == c.nombre);
    EXPECT_TRUE(visto);
  }
  EXPECT_FALSE(pl::UltimoFalloColmena()) << "no hive file of ours to be at fault";
}

// Windows keeps no system-wide copy a user may change: what is meant for the system
// default's locale lands in the user's settings, as the program's start relies on.
TEST_F(RegionalWindows, ElLocaleDelSistemaEscribeLosAjustesDelUsuario) {
  ASSERT_NE(pl::SetLocaleInfoW(pl::GetUserDefaultLCID(), pl::kLocaleSList, u";"), 0);
  ASSERT_NE(pl::SetLocaleInfoW(pl::GetSystemDefaultLCID(), pl::kLocaleSList, u"#"), 0);
  EXPECT_EQ(EnVigor(pl::kLocaleSList), u"#");
}

TEST_F(RegionalWindows, LasLlamadasInvalidasFallanSinEscribir) {
  const std::u16string antes = EnVigor(pl::kLocaleSDecimal);
  EXPECT_EQ(pl::SetLocaleInfoW(pl::GetUserDefaultLCID(), 0x1004, u"x"), 0)
      << "a setting no one may set";
  EXPECT_EQ(pl::SetLocaleInfoW(pl::GetUserDefaultLCID(), pl::kLocaleSDecimal, nullptr), 0);
  EXPECT_EQ(EnVigor(pl::kLocaleSDecimal), antes);
}

TEST_F(RegionalWindows, ValoresDeUnUsuarioNuevoYNadaQueVigilar) {
  // The fixture's user has the locale's own settings (English, United States).
  const ValoresRegionales v = pl::LeerValoresRegionalesUsuario();
  EXPECT_EQ(v.decimal, u".");
  EXPECT_EQ(v.miles, u",");
  EXPECT_EQ(v.fecha, u"/");
  EXPECT_EQ(v.hora, u":");
  // The system announces changes to the windows; there is no file to watch.
  const ArchivosRegionales a = pl::ArchivosRegionalesUsuario();
  EXPECT_TRUE(a.archivo.empty() && a.carpeta.empty());
}

}  // namespace
