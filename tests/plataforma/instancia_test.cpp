// The single-instance marker: an exclusive lock on a file in the runtime folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entorno.h"
#include "omitir.h"
#include "plataforma/instancia.h"
#include "plataforma/texto.h"
#include "usuario_comun.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plataforma::CrearMarcaInstancia;
using plataforma::ResultadoMarca;

namespace {

// The descriptor this process holds on `ruta`, or -1.
int DescriptorHacia(const fs::path& ruta) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (fs::read_symlink(e.path(), ec2) == ruta) return std::stoi(e.path().filename().string());
  }
  return -1;
}

// A child process that runs one step (taking a marker, by default), reports its result
// and stays, with whatever the step holds, until told to go. With `uid` it becomes that
// user first.
class OtroProceso {
 public:
  explicit OtroProceso(std::u16string nombre)
      : OtroProceso([nombre] { return static_cast<int>(CrearMarcaInstancia(nombre)); }) {}
  explicit OtroProceso(const std::function<int()>& paso, std::optional<uid_t> uid = std::nullopt) {
    int aviso[2], fin[2];
    if (::pipe(aviso) != 0 || ::pipe(fin) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::alarm(30);  // never outlives a stuck test
      ::close(aviso[0]);
      ::close(fin[1]);
      if (uid && (::setgroups(0, nullptr) != 0 || ::setresgid(*uid, *uid, *uid) != 0 ||
                  ::setresuid(*uid, *uid, *uid) != 0))
        ::_exit(2);
      const char r = static_cast<char>(paso());
      if (::write(aviso[1], &r, 1) != 1) ::_exit(2);
      char c;
      while (::read(fin[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(aviso[1]);
    ::close(fin[0]);
    fin_ = fin[1];
    char r = -1;
    if (::read(aviso[0], &r, 1) != 1) r = -1;
    ::close(aviso[0]);
    resultado_ = static_cast<int>(r);
  }
  ~OtroProceso() { Terminar(); }

  int Resultado() const { return resultado_; }
  // Lets the child end and waits for it.
  void Terminar() {
    if (pid_ <= 0) return;
    ::close(fin_);
    int estado = 0;
    ::waitpid(pid_, &estado, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int fin_ = -1;
  int resultado_ = -1;
};

class Instancia : public ::testing::Test {
 protected:
  EntornoTemporal entorno;
};

TEST_F(Instancia, RutaEnLaCarpetaDeEjecucionOEnTmp) {
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaMarcaInstancia(u"Cambiolo")),
            (entorno.Runtime() / "Cambiolo.lock").string());
  const std::string enTmp = "/tmp/Cambiolo-" + std::to_string(::getuid()) + ".lock";
  entorno.Fijar("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaMarcaInstancia(u"Cambiolo")), enTmp);
  entorno.Fijar("XDG_RUNTIME_DIR", "relativa");
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaMarcaInstancia(u"Cambiolo")), enTmp);
}

TEST_F(Instancia, LaSegundaMarcaYaExisteHastaQueElPrimeroTermina) {
  const fs::path archivo = entorno.Runtime() / "Marca1.lock";
  {
    OtroProceso primero(u"Marca1");
    ASSERT_EQ(primero.Resultado(), static_cast<int>(ResultadoMarca::Creada));
    EXPECT_EQ(CrearMarcaInstancia(u"Marca1"), ResultadoMarca::YaExiste);
    EXPECT_EQ(DescriptorHacia(archivo), -1) << "a refused attempt keeps nothing open";
    EXPECT_EQ(CrearMarcaInstancia(u"Marca2"), ResultadoMarca::Creada) << "names are apart";
  }
  // The holder is gone, and the lock file it left does not matter.
  ASSERT_TRUE(fs::exists(archivo));
  EXPECT_EQ(CrearMarcaInstancia(u"Marca1"), ResultadoMarca::Creada);

  // Now this process holds it: another process and a second call here are refused.
  OtroProceso segundo(u"Marca1");
  EXPECT_EQ(segundo.Resultado(), static_cast<int>(ResultadoMarca::YaExiste));
  EXPECT_EQ(CrearMarcaInstancia(u"Marca1"), ResultadoMarca::YaExiste);
}

TEST_F(Instancia, ElArchivoEsPrivadoYNoPasaAProgramasLanzados) {
  ASSERT_EQ(CrearMarcaInstancia(u"Privada"), ResultadoMarca::Creada);
  const fs::path archivo = entorno.Runtime() / "Privada.lock";
  struct stat st {};
  ASSERT_EQ(::stat(archivo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const int fd = DescriptorHacia(archivo);
  ASSERT_GE(fd, 0) << "the marker stays held";
  EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC)
      << "a program started from this one must not keep the lock after it ends";
}

TEST_F(Instancia, SinArchivoPosibleNoHayManejador) {
  // A missing runtime folder.
  entorno.Fijar("XDG_RUNTIME_DIR", (entorno.Raiz() / "no-existe").string());
  EXPECT_EQ(CrearMarcaInstancia(u"Cambiolo"), ResultadoMarca::SinManejador);
  EXPECT_FALSE(fs::exists(entorno.Raiz() / "no-existe"));
  entorno.Fijar("XDG_RUNTIME_DIR", entorno.Runtime().string());

  // The lock path is a folder.
  fs::create_directory(entorno.Runtime() / "Carpeta.lock");
  EXPECT_EQ(CrearMarcaInstancia(u"Carpeta"), ResultadoMarca::SinManejador);

  // A planted link is not followed: the file it names is neither created nor locked.
  const fs::path objetivo = entorno.Raiz() / "objetivo";
  fs::create_symlink(objetivo, entorno.Runtime() / "Enlace.lock");
  EXPECT_EQ(CrearMarcaInstancia(u"Enlace"), ResultadoMarca::SinManejador);
  EXPECT_FALSE(fs::exists(objetivo));
  EscribirTodo(objetivo, "ajeno");
  EXPECT_EQ(CrearMarcaInstancia(u"Enlace"), ResultadoMarca::SinManejador);
  EXPECT_EQ(LeerTodo(objetivo), "ajeno");

  // Names that would leave the folder or be cut short.
  fs::create_directory(entorno.Runtime() / "sub");
  for (const std::u16string& nombre :
       {std::u16string(u""), std::u16string(u"sub/Cambiolo"), std::u16string(u"Cambiolo\0x", 10)}) {
    SCOPED_TRACE(plataforma::Utf8(nombre));
    EXPECT_EQ(CrearMarcaInstancia(nombre), ResultadoMarca::SinManejador);
  }
  EXPECT_TRUE(fs::is_empty(entorno.Runtime() / "sub"));
  EXPECT_FALSE(fs::exists(entorno.Runtime() / "Cambiolo"));
}

// A runtime folder that is not the user's (XDG_RUNTIME_DIR left over from `su`, naming
// root's) holds no marker of this user's: where none can be made there, it marks
// nothing, and the data folder's marker is left to keep the user to one instance. In
// the user's own folder a marker that cannot be made is still no handle.
TEST_F(Instancia, UnaCarpetaDeEjecucionAjenaNoMarcaNada) {
  COMO_USUARIO_COMUN(60s);
  struct Caso {
    const char* que;
    fs::path carpeta;
    ResultadoMarca esperado;
  };
  std::vector<Caso> casos = {
      {"another user's folder this one can read but not write", "/", ResultadoMarca::Ajena},
  };
  // One this user cannot even search, as root's /run/user/0 is; pid 1's descriptors are
  // root's on every system, the usual /root on most.
  for (const char* carpeta : {"/proc/1/fd", "/root"}) {
    struct stat st {};
    if (::stat(carpeta, &st) == 0 && st.st_uid != ::geteuid() && ::access(carpeta, X_OK) != 0)
      casos.push_back(
          {"another user's folder this one cannot search", carpeta, ResultadoMarca::Ajena});
  }
  const fs::path propia = entorno.Raiz() / "solo-lectura";
  fs::create_directory(propia);
  fs::permissions(propia, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  casos.push_back({"the user's own folder, read-only", propia, ResultadoMarca::SinManejador});
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.que) + ": " + c.carpeta.string());
    entorno.Fijar("XDG_RUNTIME_DIR", c.carpeta.string());
    EXPECT_EQ(CrearMarcaInstancia(u"Cambiolo"), c.esperado);
    std::error_code ec;
    EXPECT_FALSE(fs::exists(c.carpeta / "Cambiolo.lock", ec)) << "nothing made there";
  }
  fs::permissions(propia, fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(Instancia, LoQueOtroUsuarioPoneEnTmpNoMarcaNada) {
  if (::geteuid() != 0) OMITIR_SI_FALTA("acting as two other users needs root");
  // Without a runtime folder the marker lies in /tmp, where any user can create the
  // name first. As ordinary users: the victim, and the other who got there first with
  // whatever kind of entry.
  constexpr uid_t kUsuario = 65533, kOtro = 65534;
  const std::u16string nombre = plataforma::DesdeUtf8("Ajena" + std::to_string(::getpid()));
  const fs::path enTmp =
      "/tmp/Ajena" + std::to_string(::getpid()) + "-" + std::to_string(kUsuario) + ".lock";
  struct Caso {
    const char* que;
    std::function<int()> crear;  // run as the other user; 0 when made
    mode_t modo;                 // what the entry keeps
  };
  const auto archivo = [&](mode_t modo, bool sostenida) {
    return [&enTmp, modo, sostenida] {
      const int fd = ::open(enTmp.c_str(), O_RDWR | O_CREAT | O_EXCL, modo);
      if (fd < 0 || ::fchmod(fd, modo) != 0) return -1;
      return sostenida ? ::flock(fd, LOCK_EX | LOCK_NB) : 0;
    };
  };
  const Caso casos[] = {
      {"a file this user cannot open", archivo(0644, false), 0644},
      {"a file this user can open, whose lock the other holds", archivo(0666, true), 0666},
      {"a folder",
       [&] { return ::mkdir(enTmp.c_str(), 0777) == 0 ? ::chmod(enTmp.c_str(), 0777) : -1; }, 0777},
      {"a link to a file of the user's", [&] { return ::symlink("/tmp", enTmp.c_str()); }, 0777},
      {"a named pipe",
       [&] { return ::mkfifo(enTmp.c_str(), 0666) == 0 ? ::chmod(enTmp.c_str(), 0666) : -1; },
       0666},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove(enTmp);
    OtroProceso otro(c.crear, kOtro);
    ASSERT_EQ(otro.Resultado(), 0);

    OtroProceso usuario(
        [&] {
          ::unsetenv("XDG_RUNTIME_DIR");
          return static_cast<int>(CrearMarcaInstancia(nombre));
        },
        kUsuario);
    EXPECT_EQ(usuario.Resultado(), static_cast<int>(ResultadoMarca::Ajena))
        << "another user's entry is not this user's instance: it marks nothing";

    struct stat st {};
    ASSERT_EQ(::lstat(enTmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtro);
    EXPECT_EQ(st.st_mode & 07777, c.modo) << "the other user's entry is left as it was";
  }
  fs::remove(enTmp);
}

TEST_F(Instancia, LaMarcaDeLaCarpetaDeDatos) {
  const fs::path datos = entorno.Datos() / "korvex";
  fs::create_directories(datos);
  const std::u16string carpeta = plataforma::DesdeUtf8(datos.string());
  {
    OtroProceso primero(
        [&] { return static_cast<int>(plataforma::CrearMarcaCarpeta(carpeta, u"Cambiolo")); });
    ASSERT_EQ(primero.Resultado(), static_cast<int>(ResultadoMarca::Creada));
    EXPECT_EQ(plataforma::CrearMarcaCarpeta(carpeta, u"Cambiolo"), ResultadoMarca::YaExiste);
    EXPECT_EQ(DescriptorHacia(datos / "Cambiolo.lock"), -1) << "a refused attempt keeps nothing";
  }
  ASSERT_EQ(plataforma::CrearMarcaCarpeta(carpeta, u"Cambiolo"), ResultadoMarca::Creada);
  struct stat st {};
  ASSERT_EQ(::lstat((datos / "Cambiolo.lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const int fd = DescriptorHacia(datos / "Cambiolo.lock");
  ASSERT_GE(fd, 0) << "held for the life of the process";
  EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);

  // A link planted in its place is not followed.
  const fs::path otra = entorno.Raiz() / "otra";
  fs::create_directories(otra);
  fs::create_symlink(entorno.Raiz() / "objetivo", otra / "Cambiolo.lock");
  EXPECT_EQ(plataforma::CrearMarcaCarpeta(plataforma::DesdeUtf8(otra.string()), u"Cambiolo"),
            ResultadoMarca::SinManejador);
  EXPECT_FALSE(fs::exists(entorno.Raiz() / "objetivo"));
}

// A listening Unix socket at `ruta`, left there (bound, not removed) when the process
// ends; -1 when it cannot be made.
int Escuchar(const fs::path& ruta, mode_t modo) {
  sockaddr_un d{};
  d.sun_family = AF_UNIX;
  std::strncpy(d.sun_path, ruta.c_str(), sizeof(d.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&d), sizeof(d)) != 0 ||
      ::chmod(ruta.c_str(), modo) != 0 || ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

// Waits for the door's descriptor to turn readable: a knock is waiting.
bool LlamadaEsperando(const plataforma::PuertaInstancia& puerta, int milisegundos) {
  pollfd p{puerta.Descriptor(), POLLIN, 0};
  return ::poll(&p, 1, milisegundos) == 1;
}

// A later start of the same user knocks at the marker's door; its holder hears the knocks
// waiting, once, and the door goes with it. Without a door nobody answers.
TEST_F(Instancia, LaPuertaOyeLasLlamadasDelMismoUsuario) {
  EXPECT_FALSE(plataforma::LlamarInstancia(u"Puerta")) << "no door yet";
  int llamadas = 0;
  auto puerta = plataforma::AbrirPuertaInstancia(u"Puerta", [&] { ++llamadas; });
  ASSERT_NE(puerta, nullptr);
  const fs::path zocalo = entorno.Runtime() / "Puerta.sock";
  struct stat st {};
  ASSERT_EQ(::lstat(zocalo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the user may knock";
  EXPECT_TRUE(::fcntl(puerta->Descriptor(), F_GETFD) & FD_CLOEXEC)
      << "a program started from this one must not hold the door";
  EXPECT_FALSE(LlamadaEsperando(*puerta, 0));
  puerta->Atender();
  EXPECT_EQ(llamadas, 0) << "nothing knocked";

  OtroProceso otro([] { return plataforma::LlamarInstancia(u"Puerta") ? 1 : 0; });
  EXPECT_EQ(otro.Resultado(), 1) << "another process of the user reaches the door";
  EXPECT_TRUE(plataforma::LlamarInstancia(u"Puerta"));
  ASSERT_TRUE(LlamadaEsperando(*puerta, 10000));
  puerta->Atender();
  EXPECT_EQ(llamadas, 1) << "the knocks waiting, heard once";
  EXPECT_FALSE(LlamadaEsperando(*puerta, 0)) << "all taken";

  puerta.reset();
  EXPECT_FALSE(fs::exists(zocalo)) << "the door goes with its holder";
  EXPECT_FALSE(plataforma::LlamarInstancia(u"Puerta"));
}

// A holder that died (a crash) left its socket: nobody answers there, and the next holder
// takes the place over. Anything else there is not the program's to remove.
TEST_F(Instancia, LaPuertaDeUnTitularMuertoSeRetoma) {
  const fs::path zocalo = entorno.Runtime() / "Muerta.sock";
  {
    OtroProceso muerto([&] { return Escuchar(zocalo, 0600) >= 0 ? 0 : 1; });
    ASSERT_EQ(muerto.Resultado(), 0);
  }
  ASSERT_TRUE(fs::exists(zocalo));
  EXPECT_FALSE(plataforma::LlamarInstancia(u"Muerta")) << "nobody listens at a dead one's";
  int llamadas = 0;
  auto puerta = plataforma::AbrirPuertaInstancia(u"Muerta", [&] { ++llamadas; });
  ASSERT_NE(puerta, nullptr);
  EXPECT_TRUE(plataforma::LlamarInstancia(u"Muerta"));
  ASSERT_TRUE(LlamadaEsperando(*puerta, 10000));
  puerta->Atender();
  EXPECT_EQ(llamadas, 1);

  EscribirTodo(entorno.Runtime() / "Archivo.sock", "del usuario");
  EXPECT_EQ(plataforma::AbrirPuertaInstancia(u"Archivo", {}), nullptr);
  EXPECT_EQ(LeerTodo(entorno.Runtime() / "Archivo.sock"), "del usuario");
  EXPECT_EQ(plataforma::AbrirPuertaInstancia(std::u16string(u"sub/Puerta"), {}), nullptr);
}

// In a folder every user can write (/tmp, without a runtime folder) another user can put
// a socket at the door's name, or reach the door: a knock does not take another user's
// socket for an instance of this one, the door is not opened over it, and another user's
// knock is not heard, whatever the socket's mode lets through.
TEST_F(Instancia, LaPuertaSoloTrataConElMismoUsuario) {
  if (::geteuid() != 0) OMITIR_SI_FALTA("acting as another user needs root");
  constexpr uid_t kOtro = 65534;
  const fs::path compartida = "/tmp/cambiolo-compartida-" + std::to_string(::getpid());
  fs::remove_all(compartida);
  ASSERT_EQ(::mkdir(compartida.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(compartida.c_str(), 01777), 0);
  entorno.Fijar("XDG_RUNTIME_DIR", compartida.string());
  const fs::path zocalo = compartida / "Compartida.sock";
  {
    OtroProceso ajeno([&] { return Escuchar(zocalo, 0666) >= 0 ? 0 : 1; }, kOtro);
    ASSERT_EQ(ajeno.Resultado(), 0);
    EXPECT_FALSE(plataforma::LlamarInstancia(u"Compartida"))
        << "another user's socket is no instance of this user's";
    EXPECT_EQ(plataforma::AbrirPuertaInstancia(u"Compartida", {}), nullptr)
        << "another user's socket is not removed";
    struct stat st {};
    ASSERT_EQ(::lstat(zocalo.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtro);
  }
  fs::remove(zocalo);

  int llamadas = 0;
  auto puerta = plataforma::AbrirPuertaInstancia(u"Compartida", [&] { ++llamadas; });
  ASSERT_NE(puerta, nullptr);
  // Let the other user's connection through the mode: the credentials alone keep it out.
  ASSERT_EQ(::chmod(zocalo.c_str(), 0666), 0);
  OtroProceso llama([] { return plataforma::LlamarInstancia(u"Compartida") ? 1 : 0; }, kOtro);
  EXPECT_EQ(llama.Resultado(), 0) << "this user's door is no instance of the other's";
  ASSERT_TRUE(LlamadaEsperando(*puerta, 10000)) << "the other user's connection never came";
  puerta->Atender();
  EXPECT_EQ(llamadas, 0) << "another user's knock was heard";
  puerta.reset();
  fs::remove_all(compartida);
}

}  // namespace
