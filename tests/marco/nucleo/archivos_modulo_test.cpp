// The module's heartbeat and rolling log as both systems keep them: the same names
// beside the program file, the same lines, the same generations.
#include "marco/nucleo/ArchivosModulo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dobles.h"
#include "entorno.h"
#include "marca_modulo.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kUmbral = marco::nucleo::kUmbralRotacionLog;

class ArchivosModuloTest : public testing::Test {
 protected:
  void SetUp() override { Programa("a/Cambiolo.exe"); }
  void TearDown() override { plataforma::EstablecerRutaPrograma(u""); }

  void Programa(const std::string& relativa, bool crearCarpeta = true) {
    // The system's own separators, as the program file's path has them.
    const fs::path p = En(relativa).make_preferred();
    if (crearCarpeta) fs::create_directories(p.parent_path());
    plataforma::EstablecerRutaPrograma(U(p));
  }
  fs::path En(const std::string& relativa) const { return env.Raiz() / relativa; }
  static std::u16string U(const fs::path& p) { return plataforma::DesdeUtf8(p.string()); }
  static std::string G(int k) { return "a/Cambiolo_" + std::to_string(k) + ".log"; }

  // A file that begins with `inicio`, `tamano` bytes long.
  static void Lleno(const fs::path& ruta, const std::string& inicio, uintmax_t tamano) {
    EscribirTodo(ruta, inicio);
    fs::resize_file(ruta, tamano);
  }

  void Log(std::u16string_view s, const fs::path& archivo = {}) {
    marco::nucleo::EscribirLog(s, archivo.empty() ? std::u16string() : U(archivo), reloj);
  }

  EntornoTemporal env;
  RelojFijo reloj{plataforma::FechaHora{2024, 3, 5, 14, 7, 9}};
  const fs::path log = En("a/Cambiolo.log");
  const std::string linea = Marca(u"05/03/24 14:07:09") + "  abc\r\n";
};

TEST_F(ArchivosModuloTest, LatidoUnaLineaConLaUltimaHoraYBorrado) {
  const std::u16string act = U(En("a/Cambiolo.act"));
  marco::nucleo::EscribirLatido(act, reloj);
  reloj.momento = {2025, 12, 31, 23, 59, 58};
  marco::nucleo::EscribirLatido(act, reloj);
  EXPECT_EQ(LeerTodo(En("a/Cambiolo.act")), Marca(u"31/12/25 23:59:58") + " \r\n");
  marco::nucleo::BorrarLatido(act);
  EXPECT_FALSE(fs::exists(En("a/Cambiolo.act")));
  EXPECT_NO_THROW(marco::nucleo::BorrarLatido(act)) << "none left: nothing to delete";

  // In a folder that does not exist the heartbeat is lost, and nothing is made.
  EXPECT_NO_THROW(marco::nucleo::EscribirLatido(U(En("falta/Cambiolo.act")), reloj));
  EXPECT_FALSE(fs::exists(En("falta")));
}

TEST_F(ArchivosModuloTest, LineasDelLogJuntoAlPrograma) {
  Log(u"abc");
  Log(u"");
  reloj.momento = {2031, 1, 2, 3, 4, 5};
  Log(u"dos\r\nlíneas");
  EXPECT_EQ(LeerTodo(log), linea + Marca(u"05/03/24 14:07:09") + "  \r\n" +
                               Marca(u"02/01/31 03:04:05") + "  " +
                               plataforma::AAnsi(u"dos\r\nlíneas") + "\r\n");

  // Only the last extension is replaced; no "." in the name: ".log" is appended.
  reloj.momento = {2024, 3, 5, 14, 7, 9};
  Programa("b/my.prog.exe");
  Log(u"abc");
  EXPECT_EQ(LeerTodo(En("b/my.prog.log")), linea);
  Programa("c.d/prog");
  Log(u"abc");
  EXPECT_EQ(LeerTodo(En("c.d/prog.log")), linea);

  // A folder that does not exist: nothing written, nothing made.
  Programa("falta/Cambiolo.exe", false);
  EXPECT_NO_THROW(Log(u"abc"));
  EXPECT_NO_THROW(Log(u"abc", En("tampoco/trace.log")));
  EXPECT_FALSE(fs::exists(En("falta")));
  EXPECT_FALSE(fs::exists(En("tampoco")));
}

TEST_F(ArchivosModuloTest, RotaPorEncimaDelUmbralYGuardaCincoGeneraciones) {
  struct Caso {
    uintmax_t tamano;
    bool rota;
  };
  for (const Caso c : {Caso{kUmbral, false}, Caso{kUmbral + 1, true}}) {
    SCOPED_TRACE(c.tamano);
    fs::remove(En(G(1)));
    Lleno(log, "lleno", c.tamano);
    Log(u"abc");
    EXPECT_EQ(fs::exists(En(G(1))), c.rota);
    EXPECT_EQ(fs::file_size(log), c.rota ? linea.size() : c.tamano + linea.size());
  }

  // With every generation there, the oldest goes, the rest move up, and numbers past
  // five up to 100 are cleared.
  for (int k = 1; k <= 5; ++k) EscribirTodo(En(G(k)), "g" + std::to_string(k));
  for (int k : {0, 6, 100, 101}) EscribirTodo(En(G(k)), "x");
  Lleno(log, "el lleno", kUmbral + 1);
  Log(u"abc");
  EXPECT_EQ(LeerTodo(log), linea);
  EXPECT_EQ(LeerTodo(En(G(1))).substr(0, 8), "el lleno");
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(LeerTodo(En(G(k))), "g" + std::to_string(k - 1)) << k;
  EXPECT_FALSE(fs::exists(En(G(6))));
  EXPECT_FALSE(fs::exists(En(G(100))));
  EXPECT_TRUE(fs::exists(En(G(0))));
  EXPECT_TRUE(fs::exists(En(G(101))));

  // A log of its own name: the generations take its name less four characters.
  fs::create_directories(En("x"));
  Lleno(En("x/trace.txt"), "viejo", kUmbral + 2);
  Log(u"abc", En("x/trace.txt"));
  EXPECT_EQ(LeerTodo(En("x/trace.txt")), linea);
  EXPECT_EQ(fs::file_size(En("x/trace_1.log")), kUmbral + 2);
}

TEST_F(ArchivosModuloTest, SiLaGeneracionUnoNoSeLiberaSeAgregaAlLleno) {
  // A folder in the place of generation 5 cannot be cleared, so nothing moves up and
  // the full log cannot become generation 1: renames never replace.
  fs::create_directory(En(G(5)));
  for (int k = 1; k <= 4; ++k) EscribirTodo(En(G(k)), "g" + std::to_string(k));
  Lleno(log, "", kUmbral + 1);
  Log(u"abc");
  EXPECT_EQ(fs::file_size(log), kUmbral + 1 + linea.size());
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(LeerTodo(En(G(k))), "g" + std::to_string(k)) << k;

  // Once the way is free, the next line tries again.
  fs::remove(En(G(5)));
  Log(u"abc");
  EXPECT_EQ(LeerTodo(log), linea);
  EXPECT_EQ(fs::file_size(En(G(1))), kUmbral + 1 + linea.size());
  EXPECT_EQ(LeerTodo(En(G(5))), "g4");
}

}  // namespace
