// The load-time set-up: working folders, forced regional settings and the program's
// own formatting values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "comun/Arranque_u.h"
#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using comun::CarpetaAplicacionFijada;
using comun::CarpetaDatosFijada;
using comun::ConfiguracionDeCarga;
using comun::FormatearFechaHora;
using comun::FormatoPrograma;
using comun::InicializarFuncion;
using comun::TomarFormatoRegional;
using comun::ValoresFormato;

namespace fs = std::filesystem;
using plataforma::Colmena;

namespace {

const std::string kCabecera = "Windows Registry Editor Version 5.00\n\n";
const std::string kSeccionSistema = "[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\n";
const std::string kSeccionUsuario = "[HKEY_CURRENT_USER\\Control Panel\\International]\n";

// A file's identity and time of last change: an atomic replace gives a new inode.
using Version = std::tuple<ino_t, time_t, long>;
Version VersionDe(const fs::path& archivo) {
  struct stat st {};
  if (::stat(archivo.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

using Filas = std::vector<std::pair<std::string, std::string>>;  // value name, text

// What every start must leave, in the order the rows are written. The time format
// brings the values derived from it, as on Windows: the user's time separator "." of
// row 9 becomes the format's ":" at row 10.
const Filas kFilasSistema = {{"sDecimal", "."},
                             {"sThousand", ","},
                             {"sMonDecimalSep", "."},
                             {"sMonThousandSep", ","},
                             {"sTimeFormat", "HH:mm:ss"},
                             {"sTime", ":"},
                             {"iTime", "1"},
                             {"iTLZero", "1"},
                             {"iTimePrefix", "0"},
                             {"sList", ";"}};
const Filas kFilasUsuario = {{"sDecimal", "."},           {"sThousand", ","}, {"sTime", ":"},
                             {"sTimeFormat", "HH:mm:ss"}, {"iTime", "1"},     {"iTLZero", "1"},
                             {"iTimePrefix", "0"},        {"sList", ";"}};

std::string Citadas(const Filas& filas) {
  std::string r;
  for (const auto& [nombre, texto] : filas) r += "\"" + nombre + "\"=\"" + texto + "\"\n";
  return r;
}

// The same texts in the hex(1) spelling, which a write turns into the quoted one.
std::string EnHex(const Filas& filas) {
  static const char kDigitos[] = "0123456789abcdef";
  std::string r;
  for (const auto& [nombre, texto] : filas) {
    r += "\"" + nombre + "\"=hex(1):";
    for (char c : texto + '\0') {
      r += {kDigitos[(c >> 4) & 0xF], kDigitos[c & 0xF]};
      r += ",00,";
    }
    r.pop_back();
    r += "\n";
  }
  return r;
}

class Arranque : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");
    plataforma::EstablecerRutaPrograma(u"/opt/korvex/bin/cambiolo");
    TomarFormatoRegional();
  }
  void TearDown() override {
    plataforma::EstablecerRutaPrograma(u"");
    // Later tests find the formatting values of the C locale, not this test's hive.
    fs::remove_all(entorno.Config());
    TomarFormatoRegional();
  }

  fs::path Registro() const { return entorno.Config() / "korvex/registry"; }
  fs::path Usuario() const { return Registro() / "HKEY_CURRENT_USER.reg"; }
  fs::path Sistema() const { return Registro() / "HKEY_USERS.DEFAULT.reg"; }
  fs::path Datos() const { return entorno.Datos() / "korvex"; }
  void EscribirUsuario(const std::string& valores) {
    fs::create_directories(Registro());
    EscribirTodo(Usuario(), kCabecera + kSeccionUsuario + valores);
  }

  // The set-up's error text, or "" when it went through.
  static std::string ErrorDe(void (*paso)()) {
    try {
      paso();
    } catch (const plataforma::Error& e) {
      return e.what();
    }
    return "";
  }

  EntornoTemporal entorno;
};

TEST_F(Arranque, EscribeLasOnceFilasEnOrdenYSoloLasQueCambian) {
  ASSERT_EQ(ErrorDe(ConfiguracionDeCarga), "");
  EXPECT_EQ(plataforma::Utf8(CarpetaAplicacionFijada()), "/opt/korvex/bin");
  EXPECT_EQ(plataforma::Utf8(CarpetaDatosFijada()), Datos().string());
  // On empty hives each value lands after the ones written before it.
  EXPECT_EQ(LeerTodo(Sistema()), kCabecera + kSeccionSistema + Citadas(kFilasSistema) + "\n");
  EXPECT_EQ(LeerTodo(Usuario()), kCabecera + kSeccionUsuario + Citadas(kFilasUsuario) + "\n");

  // The next start finds the system's values in place (spelled otherwise, and beside one
  // that is not forced) and leaves that file as it is; the user changed one value back,
  // so the user's hive is written, whole, once.
  const std::string sistema =
      kCabecera + kSeccionSistema + "\"sShortDate\"=\"dd/MM/yyyy\"\n" + EnHex(kFilasSistema);
  EscribirTodo(Sistema(), sistema);
  Filas cambiadas = kFilasUsuario;
  cambiadas[0].second = ",";
  EscribirTodo(Usuario(), kCabecera + kSeccionUsuario + EnHex(cambiadas));
  const Version sistemaAntes = VersionDe(Sistema());
  ASSERT_EQ(ErrorDe(ConfiguracionDeCarga), "");
  EXPECT_EQ(LeerTodo(Sistema()), sistema);
  EXPECT_EQ(VersionDe(Sistema()), sistemaAntes) << "a hive holding every value was replaced";
  EXPECT_EQ(LeerTodo(Usuario()), kCabecera + kSeccionUsuario + Citadas(kFilasUsuario) + "\n");

  // A start that finds everything in place replaces neither file.
  const Version usuarioAntes = VersionDe(Usuario());
  ASSERT_EQ(ErrorDe(ConfiguracionDeCarga), "");
  EXPECT_EQ(VersionDe(Sistema()), sistemaAntes);
  EXPECT_EQ(VersionDe(Usuario()), usuarioAntes);
  EXPECT_EQ(std::distance(fs::directory_iterator(Registro()), fs::directory_iterator()), 4)
      << "the two hives and their locks, nothing else";
}

// A hive that cannot be written (its lock is a folder) fails at the first row it
// would have to change; one that holds every row already needs no writing.
TEST_F(Arranque, UnaColmenaSinEscrituraFallaEnLaPrimeraFilaQueDebeCambiar) {
  Filas casi = kFilasUsuario;
  casi.back().second = ",";  // the list separator, row 11
  EscribirUsuario(Citadas(casi));
  fs::create_directories(Usuario().string() + ".lock");
  EXPECT_EQ(ErrorDe(InicializarFuncion),
            "No pudo establecerse el separador de listas para el usuario actual = ';'");
  EXPECT_EQ(LeerTodo(Usuario()), kCabecera + kSeccionUsuario + Citadas(casi));

  EscribirUsuario(Citadas(kFilasUsuario));
  EXPECT_EQ(ErrorDe(InicializarFuncion), "");
}

TEST_F(Arranque, LaFila1FallidaDetieneTodoAntesDelSeparadorPropio) {
  const std::string usuario = "\"sDecimal\"=\",\"\n";
  EscribirUsuario(usuario);
  TomarFormatoRegional();
  ASSERT_EQ(FormatoPrograma().separadorDecimal, u',');
  fs::create_directory(Sistema());  // the system default's hive cannot be written

  EXPECT_EQ(ErrorDe(ConfiguracionDeCarga),
            "No pudo establecerse el punto decimal del sistema = '.'");
  EXPECT_EQ(LeerTodo(Usuario()), kCabecera + kSeccionUsuario + usuario)
      << "rows 7 to 11 are not attempted";
  EXPECT_EQ(FormatoPrograma().separadorDecimal, u',') << "the program's own separator is not set";
  EXPECT_TRUE(fs::is_directory(Datos())) << "the data folder comes before the settings";
}

TEST_F(Arranque, LaFila7FallidaDejaLasSeisDelSistema) {
  fs::create_directories(Usuario());  // the user's hive cannot be written
  EXPECT_EQ(ErrorDe(InicializarFuncion),
            "No pudo establecerse el separador decimal para el usuario actual = '.'");
  EXPECT_EQ(LeerTodo(Sistema()), kCabecera + kSeccionSistema + Citadas(kFilasSistema) + "\n");
  EXPECT_TRUE(fs::is_directory(Usuario()));
}

// The user's choice in the preferences: the start fixes the folders and the program's
// own decimal point, and leaves both hives as they were, not even replaced; one that
// could not be written is no failure then.
TEST_F(Arranque, SinAjustarLaConfiguracionRegionalNoTocaLasColmenas) {
  const std::string usuario = "\"sDecimal\"=\",\"\n\"sList\"=\",\"\n";
  EscribirUsuario(usuario);
  TomarFormatoRegional();
  ASSERT_EQ(FormatoPrograma().separadorDecimal, u',');
  const Version antes = VersionDe(Usuario());
  ASSERT_EQ(ErrorDe([] { ConfiguracionDeCarga(false); }), "");
  EXPECT_EQ(LeerTodo(Usuario()), kCabecera + kSeccionUsuario + usuario);
  EXPECT_EQ(VersionDe(Usuario()), antes);
  EXPECT_FALSE(fs::exists(Sistema()));
  EXPECT_TRUE(fs::is_directory(Datos()));
  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.') << "the program's own point all the same";

  fs::create_directory(Sistema());  // a system hive that cannot be written
  EXPECT_EQ(ErrorDe([] { ConfiguracionDeCarga(false); }), "");
  EXPECT_EQ(ErrorDe(ConfiguracionDeCarga),
            "No pudo establecerse el punto decimal del sistema = '.'")
      << "the described start still writes them";
}

TEST_F(Arranque, LaCarpetaDeDatos) {
  // Present: left as it is.
  fs::create_directories(Datos());
  EscribirTodo(Datos() / "memo.txt", "diario");
  ASSERT_EQ(ErrorDe(InicializarFuncion), "");
  EXPECT_EQ(LeerTodo(Datos() / "memo.txt"), "diario");
  EXPECT_EQ(std::distance(fs::directory_iterator(Datos()), fs::directory_iterator()), 1);

  // A file in its place: the I/O error, before any setting is written.
  fs::remove_all(entorno.Config());
  fs::remove_all(Datos());
  EscribirTodo(Datos(), "no soy una carpeta");
  try {
    InicializarFuncion();
    FAIL() << "no error";
  } catch (const plataforma::ErrorES& e) {
    EXPECT_EQ(std::string(e.what()), "I/O error " + std::to_string(EEXIST));
  }
  EXPECT_EQ(LeerTodo(Datos()), "no soy una carpeta");
  EXPECT_FALSE(fs::exists(Registro()));
}

TEST_F(Arranque, LosValoresDeFormatoVienenDelUsuarioOPosix) {
  struct Caso {
    const char* que;
    std::optional<std::string> valores;  // nothing: no hive at all
    ValoresFormato esperado;
  };
  // The C locale: "." decimal, no thousands separator (so ","), "%m/%d/%y", "%H:%M:%S".
  const Caso casos[] = {
      {"no hive", std::nullopt, {u'.', u',', u'/', u':'}},
      {"all four",
       "\"sDecimal\"=\",\"\n\"sThousand\"=\".\"\n\"sDate\"=\"-\"\n\"sTime\"=\".\"\n",
       {u',', u'.', u'-', u'.'}},
      {"only the date",
       "\"sDate\"=\".\"\n\"sShortDate\"=\"dd.MM.yyyy\"\n",
       {u'.', u',', u'.', u':'}},
      {"unreadable hive", "~~~", {u'.', u',', u'/', u':'}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove_all(entorno.Config());
    if (c.valores) EscribirUsuario(*c.valores);
    TomarFormatoRegional();
    const ValoresFormato f = FormatoPrograma();
    EXPECT_EQ(f.separadorDecimal, c.esperado.separadorDecimal);
    EXPECT_EQ(f.separadorMiles, c.esperado.separadorMiles);
    EXPECT_EQ(f.separadorFecha, c.esperado.separadorFecha);
    EXPECT_EQ(f.separadorHora, c.esperado.separadorHora);
  }

  // A changed hive shows only when the values are taken again.
  EscribirUsuario("\"sDate\"=\"-\"\n");
  TomarFormatoRegional();
  EscribirUsuario("\"sDate\"=\".\"\n\"sTime\"=\"h\"\n");
  EXPECT_EQ(FormatoPrograma().separadorFecha, u'-');
  TomarFormatoRegional();
  EXPECT_EQ(FormatoPrograma().separadorFecha, u'.');
  EXPECT_EQ(FormatoPrograma().separadorHora, u'h');
}

TEST_F(Arranque, UnaCorridaUsaLosSeparadoresDeSuInicioYElPuntoDecimalPropio) {
  const plataforma::FechaHora momento{2024, 3, 14, 10, 25, 7};
  EscribirUsuario("\"sDecimal\"=\",\"\n\"sDate\"=\"-\"\n\"sTime\"=\"h\"\n");
  TomarFormatoRegional();  // as the program's start does, before the set-up
  ASSERT_EQ(FormatoPrograma().separadorDecimal, u',');
  ASSERT_EQ(ErrorDe(ConfiguracionDeCarga), "");

  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.');
  // The run keeps the time separator it started with.
  EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", momento), u"14-03 10h25");
  // Until the settings are announced as changed: row 9 wrote ".", but the time format of
  // row 10 sets the separator again from its own, as on Windows.
  TomarFormatoRegional();
  EXPECT_EQ(FormatoPrograma().separadorDecimal, u'.');
  EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", momento), u"14-03 10:25");
}

// The journal's clock reads the same from one start to the next: every start takes the
// values the start before it left, and those give "hh:mm" with a colon.
TEST_F(Arranque, ElDiarioLeeLaHoraIgualEnCadaArranque) {
  const plataforma::FechaHora momento{2024, 12, 16, 11, 6, 0};
  for (int arranque = 1; arranque <= 3; ++arranque) {
    SCOPED_TRACE(arranque);
    TomarFormatoRegional();
    ASSERT_EQ(ErrorDe(ConfiguracionDeCarga), "");
    EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", momento), u"16/12 11:06");
  }
  TomarFormatoRegional();
  EXPECT_EQ(FormatoPrograma().separadorHora, u':');
}

}  // namespace
