// The profile (INI) file reader and writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "entorno.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;
using namespace plataforma;

namespace {

// Checks profile editing and reading at two levels: functions that work on text in memory
// (EditarPerfil, BuscarEnPerfil, EnteroEstricto) and calls that go through a file on disk
// (EscribirCadenaPerfil, LeerEnteroPerfil). The edit cases form a table of before and after texts
// compared exactly, so spacing, line breaks and byte-order marks are part of the result. The tests
// that need a file build their own EntornoTemporal and look at the raw content with LeerTodo, so
// none of them depends on another having run.
struct CasoEdicion {
  const char* nombre;
  std::string antes;
  std::string despues;  // after writing CONFIG/COMPRA=7
};

class EdicionPerfil : public ::testing::TestWithParam<CasoEdicion> {};

// Each row makes the same edit, so rows differ only in their starting text. Whatever else the
// expected text repeats is what the edit must leave untouched.
TEST_P(EdicionPerfil, CambiaUnaClaveYConservaElResto) {
  EXPECT_EQ(EditarPerfil(GetParam().antes, "CONFIG", "COMPRA", "7"), GetParam().despues);
}

// Section and key match without regard to case, and a replaced line is written afresh: "compra = 5
// " becomes "COMPRA=7" where it stood, while the COMPRA of [OTRA] stays 1. A new key goes after
// the last filled line of its section, before the blank line that parts it from the next. Line
// breaks follow those of the text, CR LF when it has none.
const CasoEdicion kEdiciones[] = {
    {"archivoNuevo", "", "[CONFIG]\r\nCOMPRA=7\r\n"},
    {"reemplazaEnSuLugar",
     "; nota\r\n[OTRA]\r\nCOMPRA=1\r\n[config]\r\nVENTA=2\r\ncompra = 5 \r\nX=3\r\n",
     "; nota\r\n[OTRA]\r\nCOMPRA=1\r\n[config]\r\nVENTA=2\r\nCOMPRA=7\r\nX=3\r\n"},
    {"claveNuevaAlFinalDeSuSeccion", "[CONFIG]\r\nVENTA=2\r\n\r\n[B]\r\nY=1\r\n",
     "[CONFIG]\r\nVENTA=2\r\nCOMPRA=7\r\n\r\n[B]\r\nY=1\r\n"},
    {"seccionNuevaTrasUltimaLineaSinSalto", "[A]\r\nX=1", "[A]\r\nX=1\r\n[CONFIG]\r\nCOMPRA=7\r\n"},
    {"seccionSinSaltoFinal", "[CONFIG]\r\nVENTA=2", "[CONFIG]\r\nVENTA=2\r\nCOMPRA=7"},
    {"saltosLfSeRespetan", "[CONFIG]\nVENTA=2\n", "[CONFIG]\nVENTA=2\nCOMPRA=7\n"},
    {"comentarioConIgualNoEsClave", "[CONFIG]\r\n;COMPRA=1\r\n",
     "[CONFIG]\r\n;COMPRA=1\r\nCOMPRA=7\r\n"},
    // Editors that save UTF-8 often put a byte-order mark first; it stays first.
    {"marcaDeOrdenSeConserva", "\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=1\r\nVENTA=2\r\n",
     "\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=7\r\nVENTA=2\r\n"},
    {"marcaDeOrdenYSeccionNueva", "\xEF\xBB\xBF[A]\nX=1\n",
     "\xEF\xBB\xBF[A]\nX=1\n[CONFIG]\nCOMPRA=7\n"},
    {"soloLaMarcaDeOrden", "\xEF\xBB\xBF", "\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=7\r\n"},
    // One mark only, as the reader sees it: a second one belongs to the first line.
    {"marcaDeOrdenRepetida", "\xEF\xBB\xBF\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=1\r\n",
     "\xEF\xBB\xBF\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=1\r\n[CONFIG]\r\nCOMPRA=7\r\n"},
};

// The row's name becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Casos, EdicionPerfil, ::testing::ValuesIn(kEdiciones),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Perfil, LecturaSinDistinguirMayusculas) {
  const std::string ini = "[Otra]\r\nCOMPRA=1\r\n[config]\r\n  Compra =  1020 \r\nVENTA=x\r\n";
  // The spaces around the key and the value are dropped, and the COMPRA=1 of the earlier section
  // is not taken.
  EXPECT_EQ(BuscarEnPerfil(ini, "CONFIG", "COMPRA"), "1020");
  // A missing key or section gives no value at all, which callers can tell from an empty one.
  EXPECT_EQ(BuscarEnPerfil(ini, "CONFIG", "NADA"), std::nullopt);
  EXPECT_EQ(BuscarEnPerfil(ini, "NADA", "COMPRA"), std::nullopt);
}

TEST(Perfil, LecturaTrasUnaMarcaDeOrdenUtf8) {
  const std::string ini = "\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n";
  EXPECT_EQ(BuscarEnPerfil(ini, "CONFIG", "COMPRA"), "1020");
  EXPECT_EQ(BuscarEnPerfil(ini, "CONFIG", "VENTA"), "1060");
  // Only at the very start is it a mark; elsewhere it is part of the line.
  EXPECT_EQ(BuscarEnPerfil("[A]\r\n\xEF\xBB\xBF[CONFIG]\r\nCOMPRA=1\r\n", "CONFIG", "COMPRA"),
            std::nullopt);
}

// Notepad's "Unicode" and "Unicode big endian": UTF-16 with its mark. Such a settings
// file is read, and rewritten in its own encoding, order and line breaks.
std::string Utf16(std::u16string_view texto, bool bigEndian) {
  std::string r = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : texto) {
    // The two halves of a UTF-16 unit: '[' is 0x005B, so it is written 5B 00 in little endian and
    // 00 5B in big endian.
    const char alto = static_cast<char>(c >> 8), bajo = static_cast<char>(c & 0xFF);
    r += bigEndian ? std::string{alto, bajo} : std::string{bajo, alto};
  }
  return r;
}

TEST(Perfil, ArchivoUtf16ConMarcaSeLeeYSeReescribeEnUtf16) {
  struct Caso {
    const char* que;
    bool bigEndian;
    std::u16string salto;
  };
  for (const Caso& c : {Caso{"LE, CR LF", false, u"\r\n"}, Caso{"LE, LF", false, u"\n"},
                        Caso{"BE, CR LF", true, u"\r\n"}, Caso{"BE, LF", true, u"\n"}}) {
    SCOPED_TRACE(c.que);
    EntornoTemporal e;
    const fs::path ruta = e.Raiz() / "Cambiolo.ini";
    const std::u16string r = DesdeUtf8(ruta.string());
    const std::u16string antes =
        u"; cotización\u00e9" + c.salto + u"[CONFIG]" + c.salto + u"COMPRA=1030" + c.salto;
    EscribirTodo(ruta, Utf16(antes, c.bigEndian));
    EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "COMPRA", 0), 1030);
    // VENTA is not in the file yet, so the default passed in comes back.
    EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "VENTA", -1), -1);

    // The key that is missing is added first and the existing one replaced afterwards; COMPRA must
    // still come before VENTA in the result.
    EscribirCadenaPerfil(r, "CONFIG", "VENTA", "1070");
    EscribirCadenaPerfil(r, "CONFIG", "COMPRA", "1031");
    EXPECT_EQ(LeerTodo(ruta), Utf16(u"; cotización\u00e9" + c.salto + u"[CONFIG]" + c.salto +
                                        u"COMPRA=1031" + c.salto + u"VENTA=1070" + c.salto,
                                    c.bigEndian));
    EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "COMPRA", 0), 1031);
    EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "VENTA", 0), 1070);
  }
  // A last odd byte belongs to no character: it is kept where it was.
  EXPECT_EQ(EditarPerfil(Utf16(u"[CONFIG]\r\n", false) + "x", "CONFIG", "COMPRA", "7"),
            Utf16(u"[CONFIG]\r\nCOMPRA=7\r\n", false) + "x");
}

TEST(Perfil, EnteroEstricto) {
  EXPECT_EQ(EnteroEstricto(u"  -42"), -42);
  EXPECT_EQ(EnteroEstricto(u"+0"), 0);
  // Both ends of the 32-bit range matter: the lowest value is accepted, and one step past either
  // end is refused below instead of wrapping.
  EXPECT_EQ(EnteroEstricto(u"-2147483648"), INT32_MIN);
  // Leading spaces are allowed, but not a leading tab, a trailing space or a sign without digits.
  for (const char16_t* malo : {u"", u" ", u"+", u"1 ", u"\t1", u"0x10", u"$10", u"1e3",
                               u"2147483648", u"-2147483649", u"99999999999999999999", u"--1"})
    EXPECT_EQ(EnteroEstricto(malo), std::nullopt) << Utf8(malo);
}

TEST(Perfil, EscribeLeeYReemplazaEnteroElArchivo) {
  EntornoTemporal e;
  const fs::path ruta = e.Raiz() / "Cambiolo.ini";
  const std::u16string r = DesdeUtf8(ruta.string());
  EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "COMPRA", -1), -1);

  EscribirCadenaPerfil(r, "CONFIG", "COMPRA", "1020");
  EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "COMPRA", -1), 1020);

  // A reader holding the old file keeps it whole: the new one is put in its place,
  // not written over it.
  fs::create_hard_link(ruta, e.Raiz() / "vieja");
  // Until this write both names lead to the same file. Writing in place would make VENTA show up
  // under "vieja" too.
  EscribirCadenaPerfil(r, "CONFIG", "VENTA", "1060");
  EXPECT_EQ(LeerTodo(e.Raiz() / "vieja"), "[CONFIG]\r\nCOMPRA=1020\r\n");
  EXPECT_EQ(LeerTodo(ruta), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  // The two regular files expected are the profile and its hard link.
  int archivos = 0;
  for (const auto& entrada : fs::directory_iterator(e.Raiz()))
    archivos += entrada.is_regular_file();
  EXPECT_EQ(archivos, 2) << "no temporary file is left behind";

  EscribirTodo(ruta, "[CONFIG]\r\nCOMPRA=mil\r\n");
  EXPECT_EQ(LeerEnteroPerfil(r, "CONFIG", "COMPRA", 0), 0);
}

TEST(Perfil, FalloAlEscribirSeInforma) {
  EntornoTemporal e;
  // The folder "no" does not exist, and the writer does not create it.
  EXPECT_THROW(EscribirCadenaPerfil(DesdeUtf8((e.Raiz() / "no" / "x.ini").string()), "A", "B", "1"),
               ErrorPerfil);
  // Here the folder exists but the target name is taken by a directory, which a file cannot
  // replace.
  fs::create_directory(e.Raiz() / "carpeta.ini");
  EXPECT_THROW(EscribirCadenaPerfil(DesdeUtf8((e.Raiz() / "carpeta.ini").string()), "A", "B", "1"),
               ErrorPerfil);
}

}  // namespace
