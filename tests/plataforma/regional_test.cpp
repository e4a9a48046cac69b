// Regional settings over the emulated registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "entorno.h"
#include "plataforma/regional.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;
using namespace plataforma;

namespace {

// Drives SetLocaleInfoW and the readers of the user's regional values against hive files in a
// temporary configuration folder. Results are checked both through ClaveRegistro and as raw text
// in the .reg files, so the stored format is fixed as well as the value. The user's default locale
// leads to one hive and the system's default to the other; the other locale tried is refused. When
// a call returns 0, UltimoFalloColmena tells which hive file was at fault, if any, and a later
// success clears it.
const std::string kCabecera = "Windows Registry Editor Version 5.00\n\n";

// GoogleTest builds a new fixture object for each test, so each one gets its own entorno, and the
// hive paths are derived from it on every call.
class Regional : public ::testing::Test {
 protected:
  fs::path Carpeta() const { return entorno.Config() / "korvex/registry"; }
  fs::path Usuario() const { return Carpeta() / "HKEY_CURRENT_USER.reg"; }
  fs::path Sistema() const { return Carpeta() / "HKEY_USERS.DEFAULT.reg"; }

  // The text stored under the hive's "Control Panel\International"; nothing when missing.
  static std::optional<std::u16string> Valor(Colmena colmena, std::u16string_view nombre) {
    auto clave = ClaveRegistro::Abrir(colmena, u"Control Panel\\International", false);
    if (!clave) return std::nullopt;
    auto v = clave->Leer(nombre);
    // A value of another type, such as a dword, is reported like a missing one.
    if (!v || v->tipo != TipoValor::Texto) return std::nullopt;
    return v->texto;
  }

  EntornoTemporal entorno;
};

TEST_F(Regional, CadaAjusteVaASuValorYASuColmena) {
  struct Caso {
    LCTYPE tipo;
    std::string nombre;
  };
  const Caso casos[] = {
      {kLocaleSDecimal, "sDecimal"},
      {kLocaleSThousand, "sThousand"},
      {kLocaleSMonDecimalSep, "sMonDecimalSep"},
      {kLocaleSMonThousandSep, "sMonThousandSep"},
      {kLocaleSTimeFormat, "sTimeFormat"},
      {kLocaleSList, "sList"},
      {kLocaleSTime, "sTime"},
      {kLocaleSDate, "sDate"},
  };
  // The Windows numbers, which a Windows build passes straight to the system.
  EXPECT_EQ(kLocaleSList, 0x0Cu);
  EXPECT_EQ(kLocaleSDecimal, 0x0Eu);
  EXPECT_EQ(kLocaleSThousand, 0x0Fu);
  EXPECT_EQ(kLocaleSMonDecimalSep, 0x16u);
  EXPECT_EQ(kLocaleSMonThousandSep, 0x17u);
  EXPECT_EQ(kLocaleSDate, 0x1Du);
  EXPECT_EQ(kLocaleSTime, 0x1Eu);
  EXPECT_EQ(kLocaleSTimeFormat, 0x1003u);

  // With equal identifiers the checks below could not tell which hive a call had chosen.
  ASSERT_NE(GetUserDefaultLCID(), GetSystemDefaultLCID());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::u16string nombre = DesdeUtf8(c.nombre);
    // Different texts for each hive expose a write that lands in the wrong one. Neither contains
    // an hour letter, so storing them as sTimeFormat derives no sTime; the later sTime row depends
    // on that when it expects the default hive to have none.
    const std::u16string deUsuario = u"u-" + nombre, deSistema = u"s-" + nombre;
    EXPECT_NE(SetLocaleInfoW(GetUserDefaultLCID(), c.tipo, deUsuario.c_str()), 0);
    EXPECT_EQ(Valor(Colmena::UsuarioActual, nombre), deUsuario);
    EXPECT_EQ(Valor(Colmena::UsuariosPorDefecto, nombre), std::nullopt)
        << "the other hive is left alone";
    EXPECT_NE(SetLocaleInfoW(GetSystemDefaultLCID(), c.tipo, deSistema.c_str()), 0);
    EXPECT_EQ(Valor(Colmena::UsuariosPorDefecto, nombre), deSistema);
    EXPECT_EQ(Valor(Colmena::UsuarioActual, nombre), deUsuario);
    // Spelled as Windows spells the value, under the key Windows uses.
    EXPECT_NE(LeerTodo(Usuario()).find("[HKEY_CURRENT_USER\\Control Panel\\International]\n"),
              std::string::npos);
    // The breaks at both ends demand the complete line, with the exact case of the name.
    EXPECT_NE(LeerTodo(Usuario()).find("\n\"" + c.nombre + "\"=\"u-" + c.nombre + "\"\n"),
              std::string::npos);
    EXPECT_NE(LeerTodo(Sistema()).find("[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\n"),
              std::string::npos);
  }
}

TEST_F(Regional, EscribirConservaLosDemasValores) {
  fs::create_directories(Carpeta());
  EscribirTodo(Usuario(), kCabecera +
                              "[HKEY_CURRENT_USER\\Control Panel\\International]\n"
                              "\"sShortDate\"=\"dd/MM/yyyy\"\n\"sDecimal\"=\",\"\n\n"
                              "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Status2\"=\"x\"\n");
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSDecimal, u"."), 0);
  // The whole file is compared: sDecimal changes in its place, and its neighbour and the other key
  // survive. The writer closes each key with a blank line, hence the extra break at the end that
  // the input did not have.
  EXPECT_EQ(LeerTodo(Usuario()),
            kCabecera +
                "[HKEY_CURRENT_USER\\Control Panel\\International]\n"
                "\"sShortDate\"=\"dd/MM/yyyy\"\n\"sDecimal\"=\".\"\n\n"
                "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Status2\"=\"x\"\n\n");
}

TEST_F(Regional, LasLlamadasInvalidasFallanSinEscribir) {
  EXPECT_EQ(SetLocaleInfoW(0x0C0A, kLocaleSDecimal, u"."), 0) << "only the two defaults";
  EXPECT_EQ(SetLocaleInfoW(GetUserDefaultLCID(), 0x1004, u"x"), 0) << "unknown setting";
  EXPECT_EQ(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSDecimal, nullptr), 0);
  // Refused calls do not even create the registry folder, so the arguments are checked before any
  // hive is written.
  EXPECT_FALSE(fs::exists(Carpeta()));
}

TEST_F(Regional, UnaColmenaQueNoSePuedeEscribirEsUnFalloQueNombraSuArchivo) {
  struct Caso {
    const char* que;
    std::function<void()> preparar;
    Colmena fallida;
    bool lectura;  // the file cannot be read, rather than not written
  };
  // Each preparation blocks the hive in its own way. A folder in place of the hive file exists but
  // cannot be read, so the failure counts as a read.
  const Caso casos[] = {
      {"user hive is a folder", [&] { fs::create_directories(Usuario()); }, Colmena::UsuarioActual,
       true},
      {"default hive is a folder", [&] { fs::create_directories(Sistema()); },
       Colmena::UsuariosPorDefecto, true},
      {"registry folder is a file",
       [&] {
         // With a file where the registry folder should be, the hive cannot exist. That passes for
         // a hive not yet made, and the failure comes only on writing.
         fs::create_directories(Carpeta().parent_path());
         EscribirTodo(Carpeta(), "");
       },
       Colmena::UsuarioActual, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // Each case starts from an empty configuration folder, or the obstacle of the previous one
    // would still be there.
    fs::remove_all(entorno.Config());
    fs::create_directories(entorno.Config());
    c.preparar();
    // The locale is chosen so that the call goes to the blocked hive.
    const LCID fallido =
        c.fallida == Colmena::UsuarioActual ? GetUserDefaultLCID() : GetSystemDefaultLCID();
    EXPECT_EQ(SetLocaleInfoW(fallido, kLocaleSList, u";"), 0);
    const auto fallo = UltimoFalloColmena();
    ASSERT_TRUE(fallo);
    EXPECT_EQ(fallo->archivo, RutaColmena(c.fallida));
    EXPECT_EQ(fallo->lectura, c.lectura);
    EXPECT_EQ(fallo->linea, 0u);
  }
  // The other hive still works when only one is blocked, and a success forgets the
  // failure before it.
  fs::remove_all(entorno.Config());
  // Only the user's hive is blocked this time; the system default's can still be created beside
  // it.
  fs::create_directories(Usuario());
  EXPECT_EQ(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSList, u";"), 0);
  ASSERT_TRUE(UltimoFalloColmena());
  EXPECT_NE(SetLocaleInfoW(GetSystemDefaultLCID(), kLocaleSList, u";"), 0);
  EXPECT_FALSE(UltimoFalloColmena());
  EXPECT_EQ(SetLocaleInfoW(0x0C0A, kLocaleSDecimal, u"."), 0);
  EXPECT_FALSE(UltimoFalloColmena()) << "no hive is at fault for an unknown locale";
}

TEST_F(Regional, UnaColmenaIlegibleNoSeReemplazaYSeNombraSuLinea) {
  fs::create_directories(Carpeta());
  // The closing quote of the last value is missing, so the hive cannot be parsed.
  const std::string danada = kCabecera +
                             "[HKEY_CURRENT_USER\\Software\\korvex]\n"
                             "\"Status2\"=\"abc\n";
  EscribirTodo(Usuario(), danada);
  EXPECT_EQ(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSDecimal, u"."), 0);
  // The file must stay byte for byte as it was: rewriting it from a partial reading would lose
  // what could not be understood.
  EXPECT_EQ(LeerTodo(Usuario()), danada);
  const auto fallo = UltimoFalloColmena();
  ASSERT_TRUE(fallo);
  EXPECT_EQ(Utf8(fallo->archivo), Usuario().string());
  EXPECT_TRUE(fallo->lectura);
  EXPECT_EQ(fallo->linea, 4u);
  EXPECT_EQ(fallo->textoLinea, u"\"Status2\"=\"abc");
}

TEST_F(Regional, LecturaDeLosValoresDelUsuario) {
  ValoresRegionales v = LeerValoresRegionalesUsuario();
  // Each member is an optional tested for having a value, so one value present is enough to fail.
  EXPECT_FALSE(v.decimal || v.miles || v.fecha || v.hora) << "no hive yet";

  fs::create_directories(Carpeta());
  EscribirTodo(Usuario(), kCabecera +
                              "[HKEY_CURRENT_USER\\Control Panel\\International]\n"
                              "\"SDECIMAL\"=\",\"\n"        // names match without case
                              "\"sThousand\"=\"\"\n"        // empty counts as missing
                              "\"sDate\"=dword:0000002d\n"  // not text
                              "\"sTime\"=\"h.\"\n");
  // This hive holds the two values that the user's lacks or has in unusable form, so any fallback
  // to it would show in v.
  EscribirTodo(Sistema(), kCabecera +
                              "[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\n"
                              "\"sThousand\"=\"'\"\n\"sDate\"=\"-\"\n");
  v = LeerValoresRegionalesUsuario();
  EXPECT_EQ(v.decimal, u",");
  EXPECT_EQ(v.miles, std::nullopt) << "the system default's values are not the user's";
  EXPECT_EQ(v.fecha, std::nullopt);
  EXPECT_EQ(v.hora, u"h.");

  // Text without the registry header is not a hive. The reader then gives no values instead of
  // throwing.
  EscribirTodo(Usuario(), "no es un registro");
  v = LeerValoresRegionalesUsuario();
  EXPECT_FALSE(v.decimal || v.miles || v.fecha || v.hora);
}

// As on Windows, the time format sets the values that follow from it: the separator
// after the hours, the 12/24-hour clock, the hours' leading zero and where the AM/PM
// mark goes. A format without hours and minutes leaves them as they were.
TEST_F(Regional, ElFormatoDeHoraFijaLoQueDeEl) {
  struct Caso {
    const char16_t* formato;
    // The results expected in sTime, iTime, iTLZero and iTimePrefix, in that order.
    const char16_t *separador, *reloj24, *ceroInicial, *marcaAntes;
  };
  // Taking "tt h.mm": the separator is the "." after the hours, the lower-case h means a 12-hour
  // clock (0), a single h means no leading zero (0), and tt before the hours puts the mark first
  // (1).
  const Caso casos[] = {
      {u"HH:mm:ss", u":", u"1", u"1", u"0"},
      {u"H.mm", u".", u"1", u"0", u"0"},
      {u"hh:mm:ss tt", u":", u"0", u"1", u"0"},
      {u"tt h.mm", u".", u"0", u"0", u"1"},
  };
  for (LCID locale : {GetUserDefaultLCID(), GetSystemDefaultLCID()}) {
    const Colmena colmena =
        locale == GetUserDefaultLCID() ? Colmena::UsuarioActual : Colmena::UsuariosPorDefecto;
    for (const Caso& c : casos) {
      SCOPED_TRACE(Utf8(c.formato));
      // A separator that no format here uses is planted first, so the sTime read afterwards can
      // only come from the format and not from an earlier row.
      ASSERT_NE(SetLocaleInfoW(locale, kLocaleSTime, u"#"), 0);
      ASSERT_NE(SetLocaleInfoW(locale, kLocaleSTimeFormat, c.formato), 0);
      EXPECT_EQ(Valor(colmena, u"sTimeFormat"), c.formato);
      EXPECT_EQ(Valor(colmena, u"sTime"), c.separador);
      EXPECT_EQ(Valor(colmena, u"iTime"), c.reloj24);
      EXPECT_EQ(Valor(colmena, u"iTLZero"), c.ceroInicial);
      EXPECT_EQ(Valor(colmena, u"iTimePrefix"), c.marcaAntes);
    }
    ASSERT_NE(SetLocaleInfoW(locale, kLocaleSTime, u"#"), 0);
    // Seconds alone say nothing about the hours, so the planted "#" has to survive.
    ASSERT_NE(SetLocaleInfoW(locale, kLocaleSTimeFormat, u"ss"), 0);
    EXPECT_EQ(Valor(colmena, u"sTime"), u"#");
  }
}

TEST_F(Regional, ArchivosAVigilar) {
  // The paths are given even though this test has written no hive, so a watch can be set up before
  // the file exists.
  const ArchivosRegionales a = ArchivosRegionalesUsuario();
  EXPECT_EQ(Utf8(a.archivo), Usuario().string());
  EXPECT_EQ(Utf8(a.carpeta), Carpeta().string());
}

}  // namespace
