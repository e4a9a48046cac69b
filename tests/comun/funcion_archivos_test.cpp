// File and folder helpers, as they behave on Linux.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

using comun::CarpetaAplicacion;
using comun::CarpetaDatos;
using comun::CarpetaEspecial;
using comun::GrabarArchivo;
using comun::LeerArchivo;

namespace fs = std::filesystem;
using plataforma::DesdeUtf8;

namespace {

// The path's bytes are taken as UTF-8 and turned into the UTF-16 that the helpers accept.
std::u16string U(const fs::path& p) {
  return DesdeUtf8(p.string());
}

TEST(LeerArchivo, ArchivoQueNoSeAbreFallaConSuRuta) {
  EntornoTemporal e;
  const fs::path ruta = e.Raiz() / "no-existe.txt";
  try {
    LeerArchivo(U(ruta));
    FAIL() << "no error";
  } catch (const plataforma::ErrorAbrirArchivo& err) {
    // The message must hold both the full path and the system's text for ENOENT.
    EXPECT_EQ(std::string(err.what()),
              "Cannot open file \"" + ruta.string() + "\". " + plataforma::TextoErrno(ENOENT));
  }
}

TEST(GrabarArchivo, EscribeElTextoSinNadaMas) {
  EntornoTemporal e;
  // GrabarArchivo writes in the locale's encoding. The C locale has no byte for "ñ" or "€", so
  // each becomes a single "?"; under a UTF-8 locale the expected bytes below would be wrong.
  std::setlocale(LC_ALL, "C");
  const fs::path ruta = e.Raiz() / "a.txt";
  // Longer than the text that replaces it, so a write that did not cut the file would leave a
  // tail.
  EscribirTodo(ruta, "contenido anterior, más largo");
  GrabarArchivo(U(ruta), u"uno\r\ndos\nño €");
  EXPECT_EQ(LeerTodo(ruta), "uno\r\ndos\n?o ?");
  // Empty text empties the file but does not remove it.
  GrabarArchivo(U(ruta), u"");
  EXPECT_TRUE(fs::exists(ruta));
  EXPECT_EQ(fs::file_size(ruta), 0u);
}

TEST(GrabarArchivo, FallosDelDiscoNoSeInformanYNoDanianElArchivo) {
  EntornoTemporal e;
  EXPECT_NO_THROW(GrabarArchivo(U(e.Raiz() / "no" / "a.txt"), u"x"));
  EXPECT_FALSE(fs::exists(e.Raiz() / "no"));

  // A folder that cannot take a new file: the old content stays whole.
  const fs::path carpeta = e.Raiz() / "llena";
  fs::create_directory(carpeta);
  EscribirTodo(carpeta / "memo.txt", "lineas de antes\r\n");
  // Root ignores permission bits, so this part runs for other users only. The folder can be
  // entered and read but takes no new file, while memo.txt itself has no such limit: its unchanged
  // text shows that the write does not go straight into the old file.
  if (::geteuid() != 0) {
    fs::permissions(carpeta, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NO_THROW(GrabarArchivo(U(carpeta / "memo.txt"), u"nuevo"));
    EXPECT_EQ(LeerTodo(carpeta / "memo.txt"), "lineas de antes\r\n");
    // Gives back the write permission, without which dir.txt could not be made in the next step.
    fs::permissions(carpeta, fs::perms::owner_all);
  }
  // A folder stands where the file should go: the write must fail quietly and leave the folder
  // there.
  fs::create_directory(carpeta / "dir.txt");
  EXPECT_NO_THROW(GrabarArchivo(U(carpeta / "dir.txt"), u"x"));
  EXPECT_TRUE(fs::is_directory(carpeta / "dir.txt"));
}

struct CasoCarpeta {
  const char* programa;
  const char* carpeta;
};

// The case by its program path, rather than by its bytes (which hold addresses).
void PrintTo(const CasoCarpeta& c, std::ostream* os) {
  *os << c.programa;
}

class CarpetaDelPrograma : public ::testing::TestWithParam<CasoCarpeta> {
 protected:
  // The program path set by a case holds for the whole process. Clearing it here, even after a
  // failed check, keeps it out of later tests such as ProgramaReal.
  ~CarpetaDelPrograma() override { plataforma::EstablecerRutaPrograma(u""); }
};

TEST_P(CarpetaDelPrograma, SinSeparadorFinal) {
  plataforma::EstablecerRutaPrograma(DesdeUtf8(GetParam().programa));
  EXPECT_EQ(plataforma::Utf8(CarpetaAplicacion()), GetParam().carpeta);
}

// The folder loses its final separator even in the root, so "/prog" gives an empty text and not
// "/".
INSTANTIATE_TEST_SUITE_P(Casos, CarpetaDelPrograma,
                         ::testing::Values(CasoCarpeta{"/apps/q/prog.exe", "/apps/q"},
                                           CasoCarpeta{"/prog", ""},
                                           CasoCarpeta{"/a b/ñ/Cambiolo", "/a b/ñ"}));

TEST(CarpetaAplicacion, ProgramaReal) {
  // Holds only while the test executable is called pruebas_comun; renaming that target means
  // changing this line.
  EXPECT_EQ(CarpetaAplicacion() + u"/pruebas_comun", plataforma::RutaPrograma());
}

TEST(CarpetaEspecial, SigueLasReglasXdg) {
  EntornoTemporal e;
  EXPECT_EQ(CarpetaEspecial(plataforma::kCsidlLocalAppData), U(e.Datos()));
  // With the variable unset the folder falls back to .local/share under the home folder. A
  // relative value, tried next, counts as unset.
  e.Fijar("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(CarpetaEspecial(plataforma::kCsidlLocalAppData), U(e.Home() / ".local/share"));
  e.Fijar("XDG_DATA_HOME", "relativa/no/vale");
  EXPECT_EQ(CarpetaEspecial(plataforma::kCsidlLocalAppData), U(e.Home() / ".local/share"));
  // This number gets an empty text, not an error or the fallback folder.
  EXPECT_EQ(CarpetaEspecial(26), u"");
}

TEST(CarpetaDatos, SeCreaCuandoFaltaYNoSeTocaCuandoEsta) {
  EntornoTemporal e;
  const fs::path korvex = e.Datos() / "korvex";
  EXPECT_EQ(CarpetaDatos(), U(korvex));
  ASSERT_TRUE(fs::is_directory(korvex));
  // The file shows whether the second call, which finds the folder in place, keeps what it holds.
  EscribirTodo(korvex / "memo.txt", "x");
  EXPECT_EQ(CarpetaDatos(), U(korvex));
  EXPECT_EQ(LeerTodo(korvex / "memo.txt"), "x");
}

TEST(CarpetaDatos, UnArchivoEnSuLugarEsUnErrorDeEntradaSalida) {
  EntornoTemporal e;
  EscribirTodo(e.Datos() / "korvex", "");
  try {
    CarpetaDatos();
    FAIL() << "no error";
  } catch (const plataforma::ErrorES& err) {
    // The name is taken by a file, so creating the folder gives EEXIST, and that code must reach
    // the caller.
    EXPECT_EQ(err.Codigo(), EEXIST);
    EXPECT_EQ(std::string(err.what()), "I/O error " + std::to_string(EEXIST));
  }
  // A file where a parent must go stops it the same way.
  e.Fijar("XDG_DATA_HOME", (e.Raiz() / "archivo" / "share").string());
  EscribirTodo(e.Raiz() / "archivo", "");
  EXPECT_THROW(CarpetaDatos(), plataforma::ErrorES);
  EXPECT_TRUE(fs::is_regular_file(e.Raiz() / "archivo"));
}

// A new account has no ~/.local/share yet, and XDG_DATA_HOME may name a folder that
// does not exist: the missing parents are made, private to the user, as the XDG rules
// ask. A folder that was there keeps its mode.
TEST(CarpetaDatos, CreaLasCarpetasQueFaltanSoloParaElUsuario) {
  EntornoTemporal e;
  // The home folder gets a mode other than the owner-only one expected of the new folders, so the
  // check at the end can tell a folder left alone from one that was reset.
  fs::permissions(e.Home(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  e.Fijar("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(CarpetaDatos(), U(e.Home() / ".local/share/korvex"));
  // Each level is checked, since a private last folder would not show that its new parents are
  // private too.
  for (const char* creada : {".local", ".local/share", ".local/share/korvex"}) {
    ASSERT_TRUE(fs::is_directory(e.Home() / creada)) << creada;
    EXPECT_EQ(fs::status(e.Home() / creada).permissions(), fs::perms::owner_all) << creada;
  }
  EXPECT_EQ(fs::status(e.Home()).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  // Two missing parents and a final slash together: the slash must not keep korvex from landing
  // inside datos.
  e.Fijar("XDG_DATA_HOME", (e.Raiz() / "nuevo" / "datos").string() + "/");
  CarpetaDatos();
  EXPECT_TRUE(fs::is_directory(e.Raiz() / "nuevo" / "datos" / "korvex"));
}

}  // namespace
