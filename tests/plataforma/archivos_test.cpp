// Replacing, reading and appending to the user's files: whatever stands at the name
// (a link, a read-only file, a pipe, a device, a folder) is honoured, never blocked on
// and never written over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "archivos_prueba.h"
#include "entorno.h"
#include "espacio_privado.h"
#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"
#include "usuario_comun.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::u16string U(const fs::path& p) {
  return plataforma::DesdeUtf8(p.string());
}

// The data folder and a second one elsewhere (a synced folder, say), under one root.
struct Carpetas {
  fs::path datos, otra;
};

// A node that reads like /dev/null. Root makes one of its own, so that a faulty
// replace could never touch the system's; any other user links to the system's, which
// it cannot replace.
fs::path Dispositivo(const fs::path& carpeta) {
  if (::geteuid() != 0) return "/dev/null";
  const fs::path r = carpeta / "nulo";
  EXPECT_EQ(::mknod(r.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  return r;
}

// Every name in both folders with its kind, links not followed.
std::map<fs::path, fs::file_type> Inventario(const Carpetas& c) {
  std::map<fs::path, fs::file_type> r;
  for (const auto& carpeta : {c.datos, c.otra})
    for (const auto& e : fs::directory_iterator(carpeta)) r[e.path()] = e.symlink_status().type();
  return r;
}

struct CasoDestino {
  const char* nombre;
  std::function<void(const Carpetas&)> preparar;  // puts something at datos/memo.txt
  bool reemplaza;
  const char* conNuevo;  // below the root: the file that holds the new bytes afterwards
  const char* conViejo;  // below the root: a file that still holds the old ones
};

// Test listings show a case by its name.
void PrintTo(const CasoDestino& c, std::ostream* os) {
  *os << c.nombre;
}

class Reemplazo : public ::testing::TestWithParam<CasoDestino> {
 protected:
  Reemplazo() {
    fs::create_directories(c.datos);
    fs::create_directories(c.otra);
  }
  EntornoTemporal e;
  Carpetas c{e.Raiz() / "datos", e.Raiz() / "otra"};
};

TEST_P(Reemplazo, SeHonraLoQueHayEnElNombre) {
  const CasoDestino& caso = GetParam();
  caso.preparar(c);
  auto antes = Inventario(c);
  const bool reemplazo = plataforma::ReemplazarArchivo(U(c.datos / "memo.txt"), "nuevo");
  EXPECT_EQ(reemplazo, caso.reemplaza);
  if (caso.conNuevo) {
    EXPECT_EQ(LeerTodo(e.Raiz() / caso.conNuevo), "nuevo");
    // A link whose target was missing gets its target made.
    antes.emplace(e.Raiz() / caso.conNuevo, fs::file_type::regular);
  }
  if (caso.conViejo) {
    EXPECT_EQ(LeerTodo(e.Raiz() / caso.conViejo), "viejo");
  }
  // Links stay links, pipes pipes, folders folders, and no temporary file is left.
  EXPECT_EQ(Inventario(c), antes);
}

const CasoDestino kDestinos[] = {
    {"archivoComun", [](const Carpetas& c) { EscribirTodo(c.datos / "memo.txt", "viejo"); }, true,
     "datos/memo.txt", nullptr},
    {"enlaceRelativoAOtraCarpeta",
     [](const Carpetas& c) {
       EscribirTodo(c.otra / "diario.txt", "viejo");
       fs::create_symlink("../otra/diario.txt", c.datos / "memo.txt");
     },
     true, "otra/diario.txt", nullptr},
    {"cadenaDeEnlaces",
     [](const Carpetas& c) {
       EscribirTodo(c.otra / "diario.txt", "viejo");
       fs::create_symlink(c.otra / "diario.txt", c.datos / "intermedio");
       fs::create_symlink("intermedio", c.datos / "memo.txt");
     },
     true, "otra/diario.txt", nullptr},
    {"enlaceRoto",
     [](const Carpetas& c) { fs::create_symlink("../otra/nuevo.txt", c.datos / "memo.txt"); }, true,
     "otra/nuevo.txt", nullptr},
    {"bucleDeEnlaces",
     [](const Carpetas& c) {
       fs::create_symlink("otro", c.datos / "memo.txt");
       fs::create_symlink("memo.txt", c.datos / "otro");
     },
     false, nullptr, nullptr},
    {"tuberia", [](const Carpetas& c) { ::mkfifo((c.datos / "memo.txt").c_str(), 0600); }, false,
     nullptr, nullptr},
    {"enlaceATuberia",
     [](const Carpetas& c) {
       ::mkfifo((c.otra / "tubo").c_str(), 0600);
       fs::create_symlink("../otra/tubo", c.datos / "memo.txt");
     },
     false, nullptr, nullptr},
    {"carpeta", [](const Carpetas& c) { fs::create_directory(c.datos / "memo.txt"); }, false,
     nullptr, nullptr},
    {"enlaceADispositivo",
     [](const Carpetas& c) { fs::create_symlink(Dispositivo(c.otra), c.datos / "memo.txt"); },
     false, nullptr, nullptr},
    // Several hard links: the name given gets the new content by the same atomic
    // replace as any file; the other names keep the old content.
    {"enlaceDuro",
     [](const Carpetas& c) {
       EscribirTodo(c.otra / "diario.txt", "viejo");
       fs::create_hard_link(c.otra / "diario.txt", c.datos / "memo.txt");
     },
     true, "datos/memo.txt", "otra/diario.txt"},
};

INSTANTIATE_TEST_SUITE_P(Casos, Reemplazo, ::testing::ValuesIn(kDestinos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// In a folder others may write to (the program's, which gets the diagnostic copy), a
// name is replaced only while it is the user's own plain file or nothing at all: a
// planted link is neither followed nor replaced.
TEST(ReemplazoPropio, SoloUnArchivoComunDelUsuario) {
  struct Caso {
    const char* que;
    std::function<void(const Carpetas&)> preparar;
    bool reemplaza;
  };
  const Caso casos[] = {
      {"nothing there", [](const Carpetas&) {}, true},
      {"the user's file", [](const Carpetas& c) { EscribirTodo(c.datos / "rta.raw", "viejo"); },
       true},
      {"a link to another file",
       [](const Carpetas& c) {
         EscribirTodo(c.otra / ".bashrc", "viejo");
         fs::create_symlink("../otra/.bashrc", c.datos / "rta.raw");
       },
       false},
      {"a link to nothing",
       [](const Carpetas& c) { fs::create_symlink("../otra/nuevo", c.datos / "rta.raw"); }, false},
      {"a folder", [](const Carpetas& c) { fs::create_directory(c.datos / "rta.raw"); }, false},
      {"a pipe", [](const Carpetas& c) { ::mkfifo((c.datos / "rta.raw").c_str(), 0600); }, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    EntornoTemporal e;
    const Carpetas c{e.Raiz() / "datos", e.Raiz() / "otra"};
    fs::create_directories(c.datos);
    fs::create_directories(c.otra);
    caso.preparar(c);
    const auto antes = Inventario(c);
    EXPECT_EQ(plataforma::ReemplazarArchivoPropio(U(c.datos / "rta.raw"), "nuevo"), caso.reemplaza);
    if (caso.reemplaza) {
      EXPECT_EQ(LeerTodo(c.datos / "rta.raw"), "nuevo");
    } else {
      EXPECT_EQ(Inventario(c), antes) << "what stood there is left as it was";
      if (fs::exists(c.otra / ".bashrc")) {
        EXPECT_EQ(LeerTodo(c.otra / ".bashrc"), "viejo");
      }
    }
  }
  // Another user's file: root may write it, but it is not this user's to replace.
  if (::geteuid() == 0) {
    EntornoTemporal e;
    const fs::path ajeno = e.Raiz() / "rta.raw";
    EscribirTodo(ajeno, "viejo");
    ASSERT_EQ(::chown(ajeno.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(plataforma::ReemplazarArchivoPropio(U(ajeno), "nuevo"));
    EXPECT_EQ(LeerTodo(ajeno), "viejo");
  }
}

// Run as root, a mode of 0444 would not stop anything: this runs as an ordinary user.
TEST(ReemplazoSoloLectura, ElPermisoDelDestinoSeRespeta) {
  COMO_USUARIO_COMUN(60s);
  EntornoTemporal e;
  const fs::path ini = e.Raiz() / "Cambiolo.ini", real = e.Raiz() / "real.txt",
                 enlace = e.Raiz() / "memo.txt";
  EscribirTodo(ini, "viejo");
  EscribirTodo(real, "viejo");
  fs::create_symlink("real.txt", enlace);
  for (const auto& f : {ini, real})
    fs::permissions(f, fs::perms::others_read | fs::perms::group_read | fs::perms::owner_read,
                    fs::perm_options::replace);
  ASSERT_EQ(::access(e.Raiz().c_str(), W_OK), 0) << "the folder itself stays writable";

  EXPECT_FALSE(plataforma::ReemplazarArchivo(U(ini), "nuevo"));
  EXPECT_FALSE(plataforma::ReemplazarArchivo(U(enlace), "nuevo"));
  EXPECT_EQ(LeerTodo(ini), "viejo");
  EXPECT_EQ(LeerTodo(real), "viejo");
  EXPECT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(std::distance(fs::directory_iterator(e.Raiz()), fs::directory_iterator()), 7)
      << "home, data, config, runtime and the three files: no temporary file";

  // Made writable again, the same call goes through.
  fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(plataforma::ReemplazarArchivo(U(enlace), "nuevo"));
  EXPECT_EQ(LeerTodo(real), "nuevo");
}

// Opening a pipe for reading waits for a writer, and one for writing for a reader: a
// regression would hang, so this runs in a child process with a deadline.
TEST(LecturaYAgregado, LoQueNoEsArchivoComunNoBloqueaNiSeEscribe) {
  if (!espacio::Dentro()) {
    EXPECT_EQ(espacio::RepetirEnHijo({}, 60s), 0) << "the child failed or hung";
    return;
  }
  EntornoTemporal e;
  const fs::path raiz = e.Raiz();
  ASSERT_EQ(::mkfifo((raiz / "tubo").c_str(), 0600), 0);
  fs::create_symlink("tubo", raiz / "enlace-a-tubo");
  fs::create_directory(raiz / "carpeta");
  fs::create_symlink(Dispositivo(raiz), raiz / "dispositivo");
  for (const char* nombre : {"tubo", "enlace-a-tubo", "carpeta", "dispositivo"}) {
    SCOPED_TRACE(nombre);
    const fs::path ruta = raiz / nombre;
    const auto tipo = fs::symlink_status(ruta).type();
    try {
      plataforma::LeerBytes(U(ruta));
      ADD_FAILURE() << "read without an error";
    } catch (const plataforma::ErrorAbrirArchivo& err) {
      EXPECT_EQ(std::string(err.what()).rfind("Cannot open file \"" + ruta.string() + "\". ", 0),
                0u)
          << err.what();
    }
    EXPECT_FALSE(plataforma::AgregarAArchivo(U(ruta), "linea\r\n"));
    EXPECT_EQ(fs::symlink_status(ruta).type(), tipo);
  }
}

// ---- Appending to the version last read or written ----

using R = plataforma::ResultadoAgregar;

// A journal kept elsewhere through a link: its target grows in place, the link stays.
TEST(AgregadoALaVersionEnlazada, SeAgregaAlDestino) {
  EntornoTemporal e;
  EscribirTodo(e.Raiz() / "real.txt", "viejo\r\n");
  fs::create_symlink("real.txt", e.Raiz() / "memo.txt");
  auto version = plataforma::LeerVersion(U(e.Raiz() / "memo.txt")).version;
  ASSERT_TRUE(version);
  EXPECT_EQ(plataforma::AgregarSiEsLaVersion(U(e.Raiz() / "memo.txt"), "nuevo\r\n", *version),
            R::Agregado);
  EXPECT_EQ(LeerTodo(e.Raiz() / "real.txt"), "viejo\r\nnuevo\r\n");
  EXPECT_TRUE(fs::is_symlink(e.Raiz() / "memo.txt"));
  // A replace gives the version it wrote, which the next append accepts.
  plataforma::VersionArchivo nueva;
  ASSERT_TRUE(plataforma::ReemplazarArchivo(U(e.Raiz() / "memo.txt"), "otro\r\n", &nueva));
  EXPECT_EQ(nueva, prueba::VersionSegunElSistema(e.Raiz() / "memo.txt"));
  EXPECT_EQ(plataforma::AgregarSiEsLaVersion(U(e.Raiz() / "memo.txt"), "mas\r\n", nueva),
            R::Agregado);
  EXPECT_EQ(LeerTodo(e.Raiz() / "real.txt"), "otro\r\nmas\r\n");
}

// Root writes through a mode of 0444, so this runs as an ordinary user.
TEST(AgregadoSoloLectura, FallaSinTocarElArchivo) {
  COMO_USUARIO_COMUN(60s);
  EntornoTemporal e;
  const fs::path memo = e.Raiz() / "memo.txt";
  EscribirTodo(memo, "viejo\r\n");
  fs::permissions(memo, fs::perms::owner_write, fs::perm_options::remove);
  auto version = plataforma::LeerVersion(U(memo)).version;
  ASSERT_TRUE(version);
  EXPECT_EQ(plataforma::AgregarSiEsLaVersion(U(memo), "nuevo\r\n", *version), R::Fallo);
  EXPECT_EQ(LeerTodo(memo), "viejo\r\n");
}

// A write that stops part-way (here at the file size limit, as a full disk stops one
// that needs more room) takes back what got in: the file keeps its old content, and
// the same bytes can be appended once the write can go through.
TEST(AgregadoCortado, DejaElArchivoComoEstaba) {
  EntornoTemporal e;
  const fs::path memo = e.Raiz() / "memo.txt";
  EscribirTodo(memo, "viejo\r\n");
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The limit cuts the write after three bytes; past it the write fails with EFBIG
    // instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limite{};
    ::getrlimit(RLIMIT_FSIZE, &limite);
    limite.rlim_cur = 10;
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(10);
    auto version = plataforma::LeerVersion(U(memo)).version;
    if (!version) ::_exit(11);
    if (plataforma::AgregarSiEsLaVersion(U(memo), "nuevo\r\n", *version) != R::Fallo) ::_exit(12);
    if (LeerTodo(memo) != "viejo\r\n") ::_exit(13);
    limite.rlim_cur = limite.rlim_max;
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(14);
    if (plataforma::AgregarSiEsLaVersion(U(memo), "nuevo\r\n", *version) != R::Agregado)
      ::_exit(15);
    ::_exit(0);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado)) << estado;
  // 13: the cut bytes stayed in the file; 15: the file no longer matched its version.
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_EQ(LeerTodo(memo), "viejo\r\nnuevo\r\n");
}

}  // namespace
