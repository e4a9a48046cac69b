// File and folder helpers on Windows: drive-letter paths, the shell folder, the ANSI
// code page and the sharing modes of open files.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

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

namespace {

// Windows paths are already UTF-16, so nothing passes through UTF-8 here.
std::u16string U(const fs::path& p) {
  return p.u16string();
}

struct CasoCarpeta {
  const char16_t* programa;
  const char16_t* carpeta;
};

class CarpetaDelProgramaWindows : public ::testing::TestWithParam<CasoCarpeta> {
 protected:
  // Takes back the program path set by the case, which would otherwise reach CarpetasDelSistema,
  // where the real executable's path is expected.
  ~CarpetaDelProgramaWindows() override { plataforma::EstablecerRutaPrograma(u""); }
};

TEST_P(CarpetaDelProgramaWindows, SinSeparadorFinal) {
  plataforma::EstablecerRutaPrograma(GetParam().programa);
  EXPECT_EQ(CarpetaAplicacion(), GetParam().carpeta);
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetaDelProgramaWindows,
                         ::testing::Values(CasoCarpeta{u"C:\\Apps\\Q\\prog.exe", u"C:\\Apps\\Q"},
                                           // In a drive's root: the drive letter and colon alone.
                                           CasoCarpeta{u"C:\\prog.exe", u"C:"},
                                           CasoCarpeta{u"\\\\servidor\\a b\\ñ\\Cambiolo.exe",
                                                       u"\\\\servidor\\a b\\ñ"}));

TEST(FuncionWindows, CarpetasDelSistema) {
  EntornoTemporal e;
  EXPECT_EQ(CarpetaAplicacion() + u"\\pruebas_comun.exe", plataforma::RutaPrograma());
  // The system's folder must come out as the temporary one; otherwise CarpetaDatos below would
  // make korvex in the real account.
  EXPECT_EQ(CarpetaEspecial(plataforma::kCsidlLocalAppData), U(e.Datos()));
  const fs::path korvex = e.Datos() / "korvex";
  EXPECT_EQ(CarpetaDatos(), U(korvex));
  ASSERT_TRUE(fs::is_directory(korvex));
}

TEST(FuncionWindows, GrabarEnLaPaginaAnsiYLeerTalCual) {
  // In code page 1252 "ñ" is the byte F1 and "€" is 80, while "ā" has no byte. Windows' best-fit
  // conversion would turn it into a plain "a", so the "?" expected below also requires that
  // conversion to be off.
  if (::GetACP() != 1252) GTEST_SKIP() << "the bytes are written for code page 1252";
  EntornoTemporal e;
  const fs::path ruta = e.Raiz() / "a.txt";
  EscribirTodo(ruta, "contenido anterior, más largo");
  GrabarArchivo(U(ruta), u"uno\r\ndos\nño €ā");
  EXPECT_EQ(LeerTodo(ruta), "uno\r\ndos\n\xF1o \x80?");
  // Reading gives the stored bytes back without decoding them: "€" stays the single byte 80.
  EXPECT_EQ(LeerArchivo(U(ruta)), "uno\r\ndos\n\xF1o \x80?");
  GrabarArchivo(U(ruta), u"");
  EXPECT_EQ(LeerArchivo(U(ruta)), "");
  EXPECT_TRUE(fs::exists(ruta));

  try {
    LeerArchivo(U(e.Raiz() / "no-existe.txt"));
    FAIL() << "no error";
  } catch (const plataforma::ErrorAbrirArchivo& err) {
    // The path in the message is UTF-8, and the reason is the system's text for the Windows error
    // code, not for an errno value.
    EXPECT_EQ(std::string(err.what()), "Cannot open file \"" + plataforma::Utf8(U(e.Raiz())) +
                                           "\\no-existe.txt\". " +
                                           plataforma::TextoErrno(ERROR_FILE_NOT_FOUND));
  }
}

TEST(FuncionWindows, GrabarSobreUnArchivoBloqueadoNoFallaYLoDejaIgual) {
  EntornoTemporal e;
  const fs::path ruta = e.Raiz() / "memo.txt";
  EscribirTodo(ruta, "lineas de antes\r\n");
  {
    // Another process holds it open without write sharing.
    HANDLE h = ::CreateFileW(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    // Without the open handle the checks below would prove nothing, so the test stops here.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle shares reading only, neither writing nor deleting, so the file can be neither
    // written nor replaced until it is closed. The call must therefore come before CloseHandle.
    EXPECT_NO_THROW(GrabarArchivo(U(ruta), u"nuevo"));
    ::CloseHandle(h);
  }
  EXPECT_EQ(LeerTodo(ruta), "lineas de antes\r\n");
  // A missing parent folder is not reported either, and the write must not create it.
  EXPECT_NO_THROW(GrabarArchivo(U(e.Raiz() / "no" / "a.txt"), u"x"));
  EXPECT_FALSE(fs::exists(e.Raiz() / "no"));
}

}  // namespace
