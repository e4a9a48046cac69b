// Appending to the version of a file last read or written: the bytes go in only when
// nobody changed the file since, and in place only when a killed writer could not
// leave them cut.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "archivos_prueba.h"
#include "entorno.h"
#include "plataforma/archivos.h"

namespace fs = std::filesystem;
using prueba::CasoAgregado;
using R = plataforma::ResultadoAgregar;

namespace {

class AgregadoALaVersion : public ::testing::TestWithParam<CasoAgregado> {
 protected:
  // A case may leave the file read-only, which would keep the folder from going.
  ~AgregadoALaVersion() override {
    std::error_code ec;
    fs::permissions(memo, fs::perms::owner_write, fs::perm_options::add, ec);
  }
  EntornoTemporal e;
  fs::path memo = e.Raiz() / "memo.txt";
};

TEST_P(AgregadoALaVersion, SoloSiNadieLoCambio) {
  const CasoAgregado& c = GetParam();
  EscribirTodo(memo, c.antes);
  const plataforma::ContenidoArchivo leido = plataforma::LeerVersion(memo.u16string());
  ASSERT_EQ(std::string_view(leido.bytes), c.antes);
  ASSERT_TRUE(leido.version);
  EXPECT_EQ(*leido.version, prueba::VersionSegunElSistema(memo));
  if (c.cambiar) c.cambiar(memo);
  const auto tipo = fs::symlink_status(memo).type();
  // What stands there now; a pipe is not opened, as that would wait for a writer.
  const auto contenido = [this] {
    return fs::is_regular_file(memo) ? LeerTodo(memo) : std::string("(no file)");
  };
  const std::string antes = contenido();

  plataforma::VersionArchivo version = *leido.version;
  EXPECT_EQ(plataforma::AgregarSiEsLaVersion(memo.u16string(), c.agregado, version), c.resultado);
  if (c.resultado == R::Agregado) {
    EXPECT_EQ(LeerTodo(memo), c.antes + c.agregado);
    EXPECT_EQ(version, prueba::VersionSegunElSistema(memo))
        << "the version written, for the next append";
    EXPECT_EQ(plataforma::AgregarSiEsLaVersion(memo.u16string(), "otra\r\n", version), R::Agregado);
    EXPECT_EQ(LeerTodo(memo), c.antes + c.agregado + "otra\r\n");
  } else {
    EXPECT_EQ(contenido(), antes) << "nothing written";
    EXPECT_EQ(version, *leido.version);
  }
  EXPECT_EQ(fs::symlink_status(memo).type(), tipo);
}

std::vector<CasoAgregado> Casos() {
  std::vector<CasoAgregado> casos = {
      {"elMismoArchivo", "viejo\r\n", nullptr, "nuevo\r\n", R::Agregado},
      {"vacio", "", nullptr, "nuevo\r\n", R::Agregado},
      {"agregadoPorOtro", "viejo\r\n",
       [](const fs::path& m) { EscribirTodo(m, LeerTodo(m) + "ajeno\r\n"); }, "nuevo\r\n",
       R::OtraVersion},
      {"reemplazadoIgual", "viejo\r\n",
       [](const fs::path& m) {
         ASSERT_TRUE(plataforma::ReemplazarArchivo(m.u16string(), "viejo\r\n"));
       },
       "nuevo\r\n", R::OtraVersion},
      {"tocado", "viejo\r\n", [](const fs::path& m) { prueba::AdelantarHoraDeEscritura(m, 1); },
       "nuevo\r\n", R::OtraVersion},
      {"borrado", "viejo\r\n", [](const fs::path& m) { fs::remove(m); }, "nuevo\r\n",
       R::OtraVersion},
      // Other names of the file would see the line too: a replace keeps them as they are.
      {"enlaceDuro", "viejo\r\n",
       [](const fs::path& m) { prueba::CrearEnlaceDuro(m, m.parent_path() / "copia"); },
       "nuevo\r\n", R::Reemplazar},
      // Whatever pages the bytes fall in, they are appended: never the whole file again.
      {"hastaElFinDeLaPagina", std::string(4090, 'v'), nullptr, "nuevo\n", R::Agregado},
      {"pasaElFinDeLaPagina", std::string(4090, 'v'), nullptr, "nuevo\r\n", R::Agregado},
      {"desdeElInicioDeUnaPagina", std::string(4096, 'v'), nullptr, std::string(4096, 'n'),
       R::Agregado},
      {"masDeUnaPagina", "viejo\r\n", nullptr, std::string(4097, 'n'), R::Agregado},
      {"variasPaginas", std::string(5000, 'v'), nullptr, std::string(9000, 'n'), R::Agregado},
  };
  for (auto& c : prueba::CasosAgregadoDelSistema()) casos.push_back(std::move(c));
  return casos;
}

INSTANTIATE_TEST_SUITE_P(Casos, AgregadoALaVersion, ::testing::ValuesIn(Casos()),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(AgregadoTrasReemplazo, UnReemplazoDaLaVersionQueEscribio) {
  EntornoTemporal e;
  const fs::path memo = e.Raiz() / "memo.txt";
  plataforma::VersionArchivo nueva;
  ASSERT_TRUE(plataforma::ReemplazarArchivo(memo.u16string(), "uno\r\n", &nueva));
  EXPECT_EQ(nueva, prueba::VersionSegunElSistema(memo));
  ASSERT_TRUE(plataforma::ReemplazarArchivo(memo.u16string(), "dos\r\n", &nueva));
  EXPECT_EQ(nueva, prueba::VersionSegunElSistema(memo)) << "over a file that was there";
  EXPECT_EQ(plataforma::AgregarSiEsLaVersion(memo.u16string(), "tres\r\n", nueva), R::Agregado);
  EXPECT_EQ(LeerTodo(memo), "dos\r\ntres\r\n");
}

// A file read to be added to is mapped, not copied: only what is then read of it comes
// into memory, whatever its size. Its bytes read as the file's, and bytes added after
// them follow in the same run.
TEST(LecturaDeVersion, UnArchivoGrandeSeMapeaNoSeCopia) {
  EntornoTemporal e;
  const fs::path memo = e.Raiz() / "memo.txt";
  std::string bytes;
  for (int i = 0; bytes.size() < (size_t{1} << 20) + 100; ++i)
    bytes += "13/03 09:00 COMPRA " + std::to_string(i) + " -> 1010\r\n";
  EscribirTodo(memo, bytes);
  plataforma::ContenidoArchivo leido = plataforma::LeerVersion(memo.u16string());
  EXPECT_TRUE(prueba::SinCopiar(std::string_view(leido.bytes).data(), memo));
  ASSERT_TRUE(std::string_view(leido.bytes) == bytes);
  EXPECT_EQ(*leido.version, prueba::VersionSegunElSistema(memo));
  leido.bytes.Agregar("nueva\r\n");
  EXPECT_TRUE(std::string_view(leido.bytes) == bytes + "nueva\r\n");
}

}  // namespace
