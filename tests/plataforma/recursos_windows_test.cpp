// The Windows resource sources of the program file, checked from the source tree so a
// Linux build notices when they drift: version record, manifest and icon.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "entorno.h"
#include "version_cambiolo.h"

namespace fs = std::filesystem;

namespace {

// Checks the resource files as plain text and bytes, without compiling them: regular expressions
// for the version script and the manifest, fixed offsets for the icon, and substring searches for
// the Linux desktop entry. Todas and Primera do the matching and Le decodes the icon's numbers.
// The paths start from the CAMBIOLO_FUENTES macro, so the source tree has to be present when the
// tests run. The tests share only this constant path.
const fs::path kRecursos = fs::path(CAMBIOLO_FUENTES) / "recursos";

// The matches hold iterators into texto, not copies, so the string passed in must outlive the
// returned vector; a temporary would leave them dangling.
std::vector<std::smatch> Todas(const std::string& texto, const std::string& patron) {
  std::vector<std::smatch> r;
  const std::regex re(patron);
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), re); it != std::sregex_iterator();
       ++it)
    r.push_back(*it);
  return r;
}

// Gives the first capture group of the first match, so the pattern needs a group. When nothing
// matches, the marker text makes the comparison fail and shows why.
std::string Primera(const std::string& texto, const std::string& patron) {
  std::smatch m;
  return std::regex_search(texto, m, std::regex(patron)) ? m[1].str() : "<missing>";
}

// Reads a little-endian number from its last byte down: the bytes 00 01 give 1, then 1 << 8 | 0 =
// 256. The cast keeps bytes from 0x80 up from being sign-extended, and at() throws on a truncated
// file. At most four bytes fit the result.
uint32_t Le(const std::string& d, size_t pos, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d.at(pos + i));
  return v;
}

TEST(RecursosWindows, RegistroDeVersion) {
  const std::string rc = LeerTodo(kRecursos / "windows/Cambiolo.rc");
  ASSERT_FALSE(rc.empty());
  // The numbers and the texts are the project's version, from version_cambiolo.h (the
  // record the build makes of them is read under Wine, tests/win32/version_win_test.cpp).
  EXPECT_NE(rc.find("\n#include \"version_cambiolo.h\"\n"), std::string::npos);
  const std::string numeros =
      "CAMBIOLO_VERSION_MAYOR, CAMBIOLO_VERSION_MENOR, CAMBIOLO_VERSION_REVISION, "
      "CAMBIOLO_VERSION_COMPILACION";
  EXPECT_EQ(Primera(rc, R"re(\n\s*FILEVERSION\s+([^\n]+)\n)re"), numeros);
  EXPECT_EQ(Primera(rc, R"re(\n\s*PRODUCTVERSION\s+([^\n]+)\n)re"), numeros);
  EXPECT_EQ(Primera(rc, R"re(\n\s*FILETYPE\s+(\w+))re"), "VFT_APP");
  // The released version, and the product text without its build number.
  EXPECT_STREQ(CAMBIOLO_VERSION, "1.0.0.3");
  EXPECT_EQ(std::to_string(CAMBIOLO_VERSION_MAYOR) + "." + std::to_string(CAMBIOLO_VERSION_MENOR) +
                "." + std::to_string(CAMBIOLO_VERSION_REVISION) + "." +
                std::to_string(CAMBIOLO_VERSION_COMPILACION),
            CAMBIOLO_VERSION);
  EXPECT_STREQ(CAMBIOLO_VERSION_PRODUCTO, "1.0.0.0");

  // One string table, Spanish (Spain) in code page 1252, and the translation that names it.
  const auto bloques = Todas(rc, R"re(BLOCK\s+"([0-9A-Fa-f]{8})")re");
  ASSERT_EQ(bloques.size(), 1u);
  EXPECT_EQ(bloques[0][1].str(), "0C0A04E4");
  EXPECT_EQ(Primera(rc, R"re(VALUE\s+"Translation"\s*,\s*([^\n]+))re"), "0x0C0A, 1252");

  // Each text a quoted string or a macro of the version's header.
  std::map<std::string, std::string> textos;
  for (const auto& m : Todas(rc, R"re(VALUE\s+"(\w+)"\s*,\s*("[^"]*"|\w+)\s*\n)re"))
    textos[m[1]] = m[2];
  EXPECT_EQ(textos["FileVersion"], "CAMBIOLO_VERSION");
  EXPECT_EQ(textos["ProductVersion"], "CAMBIOLO_VERSION_PRODUCTO");
  EXPECT_EQ(textos.size(), 10u);
  for (const auto& [nombre, texto] : textos)
    if (nombre != "FileVersion" && nombre != "ProductVersion") {
      EXPECT_EQ(texto, "\"\"") << nombre;
    }

  // The icon and the manifest it names are there.
  const std::string icono = Primera(rc, R"re(\n\w+\s+ICON\s+"([^"]+)")re");
  const std::string manifiesto = Primera(rc, R"re(\n\w+\s+RT_MANIFEST\s+"([^"]+)")re");
  EXPECT_TRUE(fs::is_regular_file(kRecursos / "windows" / icono)) << icono;
  EXPECT_TRUE(fs::is_regular_file(kRecursos / "windows" / manifiesto)) << manifiesto;
}

TEST(RecursosWindows, Manifiesto) {
  const std::string m = LeerTodo(kRecursos / "windows/Cambiolo.manifest");
  ASSERT_FALSE(m.empty());
  const auto identidades = Todas(m, R"re(<assemblyIdentity\b([^>]*)/>)re");
  ASSERT_EQ(identidades.size(), 2u) << "the program's own and the common controls'";
  const std::string controles = identidades[1][1];
  EXPECT_NE(controles.find(R"re(name="Microsoft.Windows.Common-Controls")re"), std::string::npos);
  EXPECT_NE(controles.find(R"re(version="6.0.0.0")re"), std::string::npos);
  EXPECT_NE(controles.find(R"re(publicKeyToken="6595b64144ccf1df")re"), std::string::npos);
  EXPECT_NE(m.find("<dependentAssembly>"), m.npos);

  // The program's own identity carries the project's version too.
  EXPECT_NE(identidades[0][1].str().find(std::string("version=\"") + CAMBIOLO_VERSION + "\""),
            std::string::npos)
      << identidades[0][1];
  const auto nivel = Todas(m, R"re(<requestedExecutionLevel\b([^>]*)/>)re");
  ASSERT_EQ(nivel.size(), 1u);
  EXPECT_NE(nivel[0][1].str().find(R"re(level="asInvoker")re"), std::string::npos);
  EXPECT_NE(nivel[0][1].str().find(R"re(uiAccess="false")re"), std::string::npos);
  // The window scales itself for each monitor's DPI; the system must not stretch it.
  EXPECT_EQ(Primera(m, R"re(<dpiAwareness\b[^>]*>([^<]*)<)re"), "PerMonitorV2, PerMonitor");
  EXPECT_EQ(Primera(m, R"re(<dpiAware\b[^>]*>([^<]*)<)re"), "true/pm");
  for (const char* ausente : {"supportedOS", "compatibility"})
    EXPECT_EQ(m.find(ausente), std::string::npos) << ausente;
}

TEST(RecursosWindows, IconoDeCuatroTamanosA32Bits) {
  const std::string ico = LeerTodo(kRecursos / "windows/Cambiolo.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(Le(ico, 0, 2), 0u);
  EXPECT_EQ(Le(ico, 2, 2), 1u) << "an icon, not a cursor";
  const uint32_t cuantas = Le(ico, 4, 2);
  ASSERT_EQ(cuantas, 4u);
  std::set<uint32_t> lados;
  for (uint32_t i = 0; i < cuantas; ++i) {
    // The directory follows a 6-byte header in entries of 16 bytes; the third one (i = 2) starts
    // at byte 38.
    const size_t e = 6 + 16 * i;
    const uint32_t lado = Le(ico, e, 1), tamano = Le(ico, e + 8, 4), inicio = Le(ico, e + 12, 4);
    SCOPED_TRACE(lado);
    lados.insert(lado);
    EXPECT_EQ(Le(ico, e + 1, 1), lado) << "square";
    EXPECT_EQ(Le(ico, e + 6, 2), 32u) << "bits per pixel in the directory";
    // Added in 64 bits because a 32-bit sum could wrap to a small number and pass. The image reads
    // below rely on this bound.
    ASSERT_LE(uint64_t{inicio} + tamano, ico.size());
    // The image itself: a 32-bit DIB of twice the height (colour and mask), or a PNG.
    if (ico.compare(inicio, 8, "\x89PNG\r\n\x1a\n") == 0) {
      // PNG stores its numbers big endian, so Le cannot read the width in one call and the bytes
      // are joined one by one.
      EXPECT_EQ(Le(ico, inicio + 16, 1) << 24 | Le(ico, inicio + 17, 1) << 16 |
                    Le(ico, inicio + 18, 1) << 8 | Le(ico, inicio + 19, 1),
                lado);
      EXPECT_EQ(Le(ico, inicio + 24, 1), 8u);  // bit depth
      EXPECT_EQ(Le(ico, inicio + 25, 1), 6u);  // RGBA
    } else {
      EXPECT_EQ(Le(ico, inicio, 4), 40u);
      EXPECT_EQ(Le(ico, inicio + 4, 4), lado);
      EXPECT_EQ(Le(ico, inicio + 8, 4), 2 * lado);
      EXPECT_EQ(Le(ico, inicio + 14, 2), 32u);
      // The mask has one bit per pixel and pads each row to 32 bits: for side 48, (48 + 31) / 32 =
      // 2 words, 8 bytes a row, 384 in all.
      const uint32_t mascara = (lado + 31) / 32 * 4 * lado;
      // For side 16 this is 40 + 1024 + 64 = 1128 bytes.
      EXPECT_EQ(tamano, 40 + lado * lado * 4 + mascara);
    }
  }
  // Four entries and four different sides also mean that no size is repeated.
  EXPECT_EQ(lados, (std::set<uint32_t>{16, 24, 32, 48}));
}

TEST(RecursosLinux, EntradaDeEscritorio) {
  const std::string d = LeerTodo(kRecursos / "linux/cambiolo.desktop");
  // Searching backwards from position 0 can match only at the very start of the file.
  EXPECT_EQ(d.rfind("[Desktop Entry]\n", 0), 0u);
  // The line breaks on both sides demand the whole line, so a longer key that ends in "Name=" does
  // not count.
  for (const char* linea :
       {"\nType=Application\n", "\nName=Cambiolo\n", "\nExec=cambiolo\n", "\nIcon=cambiolo\n"})
    EXPECT_NE(d.find(linea), std::string::npos) << linea;
}

}  // namespace
