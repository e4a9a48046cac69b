#include <filesystem>
#include <string>

#include "apoyo_modulo.h"
#include "programa/qt/Aplicacion_u.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kUmbral = 10'000'000;

}  // namespace

class LogTest : public PruebaModulo {
 protected:
  void SetUp() override {
    PruebaModulo::SetUp();
    app = std::make_unique<TAplicacion>();
    app->FijarReloj(reloj);
  }
  void TearDown() override {
    app.reset();
    PruebaModulo::TearDown();
  }

  fs::path En(const std::string& relativa) const { return env.Raiz() / relativa; }

  // A file that begins with `inicio` and is filled up to `tamano` bytes without
  // taking the disk space (a sparse file).
  static void Lleno(const fs::path& ruta, const std::string& inicio, uintmax_t tamano) {
    EscribirTodo(ruta, inicio);
    fs::resize_file(ruta, tamano);
  }

  std::unique_ptr<TAplicacion> app;
  const fs::path log = En("a/Cambiolo.log");
  const std::string linea = Marca(u"05/03/24 14:07:09") + "  abc\r\n";
};

TEST_F(LogTest, FormatoDeLaLinea) {
  app->Log("abc");
  app->Log("");
  reloj->momento = {2031, 1, 2, 3, 4, 5};
  app->Log(QStringLiteral("dos\r\nlíneas\tsin cambio"));
  EXPECT_EQ(LeerTodo(log), linea + Marca(u"05/03/24 14:07:09") + "  \r\n" +
                               Marca(u"02/01/31 03:04:05") + "  " +
                               plataforma::AAnsi(u"dos\r\nlíneas\tsin cambio") + "\r\n");
  EXPECT_FALSE(fs::exists(En("a/Cambiolo_1.log")));
}

TEST_F(LogTest, RotaSoloPorEncimaDelUmbral) {
  struct Caso {
    uintmax_t tamano;
    bool rota;
  };
  for (const Caso c : {Caso{kUmbral - 1, false}, Caso{kUmbral, false}, Caso{kUmbral + 1, true}}) {
    SCOPED_TRACE(c.tamano);
    fs::remove(En("a/Cambiolo_1.log"));
    Lleno(log, "lleno", c.tamano);
    app->Log("abc");
    if (c.rota) {
      EXPECT_EQ(fs::file_size(En("a/Cambiolo_1.log")), c.tamano);
      EXPECT_EQ(LeerTodo(log), linea);
    } else {
      EXPECT_FALSE(fs::exists(En("a/Cambiolo_1.log")));
      EXPECT_EQ(fs::file_size(log), c.tamano + linea.size());
    }
  }
}

TEST_F(LogTest, CincoGeneracionesYLaMasViejaSeVa) {
  for (int k = 1; k <= 5; ++k)
    EscribirTodo(En("a/Cambiolo_" + std::to_string(k) + ".log"), "g" + std::to_string(k));
  Lleno(log, "el lleno", kUmbral + 1);
  app->Log("abc");
  EXPECT_EQ(LeerTodo(log), linea);
  EXPECT_EQ(fs::file_size(En("a/Cambiolo_1.log")), kUmbral + 1);
  EXPECT_EQ(LeerTodo(En("a/Cambiolo_1.log")).substr(0, 8), "el lleno");
  for (int k = 2; k <= 5; ++k)
    EXPECT_EQ(LeerTodo(En("a/Cambiolo_" + std::to_string(k) + ".log")),
              "g" + std::to_string(k - 1));
  EXPECT_FALSE(fs::exists(En("a/Cambiolo_6.log")));
}

TEST_F(LogTest, LimpiezaDeNumerosSobrantes) {
  for (int k : {0, 6, 7, 50, 99, 100, 101, 1000})
    EscribirTodo(En("a/Cambiolo_" + std::to_string(k) + ".log"), "x");
  Lleno(log, "", kUmbral + 1);
  app->Log("abc");
  for (int k : {6, 7, 50, 99, 100})
    EXPECT_FALSE(fs::exists(En("a/Cambiolo_" + std::to_string(k) + ".log"))) << k;
  for (int k : {0, 101, 1000})
    EXPECT_TRUE(fs::exists(En("a/Cambiolo_" + std::to_string(k) + ".log"))) << k;
  EXPECT_TRUE(fs::exists(En("a/Cambiolo_1.log")));
}

TEST_F(LogTest, ArchivoPropioConOtraExtension) {
  fs::create_directories(En("x"));
  const fs::path traza = En("x/trace.txt");
  Lleno(traza, "viejo", 12'000'000);
  app->Log("abc", Q(traza));
  EXPECT_EQ(LeerTodo(traza), linea);
  EXPECT_EQ(fs::file_size(En("x/trace_1.log")), 12'000'000u);
  EXPECT_EQ(LeerTodo(En("x/trace_1.log")).substr(0, 5), "viejo");
  EXPECT_FALSE(fs::exists(log)) << "the default log is not touched";
}

TEST_F(LogTest, ArchivoDeMasDe4GiBCuentaEntero) {
  // Its low 32 bits alone (5) would be far below the threshold.
  const uintmax_t tamano = (uintmax_t{1} << 32) + 5;
  std::error_code ec;
  EscribirTodo(log, "");
  fs::resize_file(log, tamano, ec);
  if (ec) GTEST_SKIP() << "no sparse file of that size here: " << ec.message();
  app->Log("abc");
  EXPECT_EQ(fs::file_size(En("a/Cambiolo_1.log")), tamano);
  EXPECT_EQ(LeerTodo(log), linea);
}

TEST_F(LogTest, CarpetaInexistenteNoEscribeNadaNiFalla) {
  EXPECT_NO_THROW(app->Log("abc", Q(En("falta/trace.log"))));
  EXPECT_FALSE(fs::exists(En("falta")));

  Programa("tampoco/Cambiolo.exe", false);
  EXPECT_NO_THROW(app->Log("abc"));
  EXPECT_FALSE(fs::exists(En("tampoco")));
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(LogTest, SiLaGeneracionUnoNoSeMueveSeAgregaAlLleno) {
  // A folder in the place of generation 5 cannot be cleaned up, so no generation can
  // move up and the full log cannot become generation 1: renames never replace.
  fs::create_directory(En("a/Cambiolo_5.log"));
  for (int k = 1; k <= 4; ++k)
    EscribirTodo(En("a/Cambiolo_" + std::to_string(k) + ".log"), "g" + std::to_string(k));
  Lleno(log, "", kUmbral + 1);
  app->Log("abc");
  EXPECT_EQ(fs::file_size(log), kUmbral + 1 + linea.size());
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(LeerTodo(En("a/Cambiolo_" + std::to_string(k) + ".log")), "g" + std::to_string(k));
  EXPECT_TRUE(fs::is_directory(En("a/Cambiolo_5.log")));

  // Once the way is free, the next line tries the rotation again.
  fs::remove(En("a/Cambiolo_5.log"));
  app->Log("abc");
  EXPECT_EQ(LeerTodo(log), linea);
  EXPECT_EQ(fs::file_size(En("a/Cambiolo_1.log")), kUmbral + 1 + linea.size());
  EXPECT_EQ(LeerTodo(En("a/Cambiolo_5.log")), "g4");
  EXPECT_TRUE(reportes.isEmpty());
}
