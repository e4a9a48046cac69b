// The session's marker is an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock); the folder's marker a
// flock on <carpeta>/<nombre>.lock, since two sessions of one user (a cron job, an ssh
// login without a runtime folder) can share the data folder on Linux. In /tmp anyone
// can create the name first: a file owned by another user marks nothing of ours.
//
// The marker's door is a Unix stream socket beside the lock (<nombre>.sock), as
// single-instance programs keep one in the runtime folder: a knock is a connection that
// sends nothing. The runtime folder is the user's alone, but the /tmp fallback is
// everyone's, so each end asks the kernel who the other is (SO_PEERCRED) and deals only
// with its own user.
#include "plataforma/instancia.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plataforma/linux/descriptor.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

// A name that would reach another folder, or be cut short at a zero character, is
// refused rather than followed.
bool NombreValido(std::u16string_view nombre) {
  return !nombre.empty() &&
         nombre.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

// Whether `carpeta` is another user's: owned by someone else, or not even to be looked
// at (a folder on the way this user cannot search). A runtime folder left in the
// environment by `su` names root's /run/user/0; a marker that cannot be made there says
// nothing about an instance of this user's. A folder that is missing, or where a file
// stands, is nobody's: no handle, as before.
bool CarpetaAjena(const std::string& carpeta) {
  struct stat st {};
  if (::stat(carpeta.c_str(), &st) != 0) return errno == EACCES;
  return S_ISDIR(st.st_mode) && st.st_uid != ::geteuid();
}

ResultadoMarca Bloquear(const std::string& carpeta, const std::string& ruta) {
  CerrojoArchivo cerrojo(ruta, /*esperar=*/false);
  switch (cerrojo.Resultado()) {
    case CerrojoArchivo::Estado::Tomado:
      cerrojo.RetenerHastaElFin();  // the marker lasts as long as the process
      return ResultadoMarca::Creada;
    case CerrojoArchivo::Estado::Ocupado:
      return ResultadoMarca::YaExiste;
    case CerrojoArchivo::Estado::Ajeno:
      return ResultadoMarca::Ajena;
    case CerrojoArchivo::Estado::SinAcceso:
      break;
  }
  return CarpetaAjena(carpeta) ? ResultadoMarca::Ajena : ResultadoMarca::SinManejador;
}

// The door's place: the marker's, ".sock" for ".lock".
std::string RutaPuerta(std::u16string_view nombre) {
  std::string ruta = Utf8(RutaMarcaInstancia(nombre));
  return ruta.substr(0, ruta.size() - 5) + ".sock";
}

// The door's address; false when the place is too long for one.
bool Direccion(const std::string& ruta, sockaddr_un& direccion) {
  direccion = {};
  direccion.sun_family = AF_UNIX;
  if (ruta.size() >= sizeof(direccion.sun_path)) return false;
  std::memcpy(direccion.sun_path, ruta.data(), ruta.size());
  return true;
}

// Whether the process at the other end of a connected socket runs as this user.
bool DelMismoUsuario(int fd) {
  ucred credenciales{};
  socklen_t largo = sizeof(credenciales);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) == 0 &&
         largo == sizeof(credenciales) && credenciales.uid == ::geteuid();
}

class PuertaLinux : public PuertaInstancia {
 public:
  PuertaLinux(plataforma::Descriptor fd, std::string ruta, ino_t nodo,
              std::function<void()> alLlamar)
      : fd_(std::move(fd)), ruta_(std::move(ruta)), nodo_(nodo), alLlamar_(std::move(alLlamar)) {}
  // The socket's name goes with the door, unless another holder's is there by now.
  ~PuertaLinux() override {
    struct stat st {};
    if (::lstat(ruta_.c_str(), &st) == 0 && st.st_ino == nodo_) ::unlink(ruta_.c_str());
  }
  int Descriptor() const override { return fd_.Fd(); }
  void Atender() override {
    bool llamado = false;
    for (;;) {
      const int c = ::accept4(fd_.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;  // none left waiting (EAGAIN), or none to take
      }
      if (DelMismoUsuario(c)) llamado = true;
      ::close(c);
    }
    if (llamado && alLlamar_) alLlamar_();
  }

 private:
  plataforma::Descriptor fd_;
  std::string ruta_;
  ino_t nodo_;
  std::function<void()> alLlamar_;
};

}  // namespace

std::unique_ptr<PuertaInstancia> AbrirPuertaInstancia(std::u16string_view nombre,
                                                      std::function<void()> alLlamar) {
  if (!NombreValido(nombre)) return nullptr;
  const std::string ruta = RutaPuerta(nombre);
  sockaddr_un direccion;
  if (!Direccion(ruta, direccion)) return nullptr;
  // The marker's holder alone opens the door, so a socket left at its place is a dead
  // holder's and goes. Anything else there (another user's socket in /tmp, a file) is
  // not ours to remove: no door then.
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return nullptr;
    ::unlink(ruta.c_str());
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return nullptr;
  if (::bind(fd.Fd(), reinterpret_cast<const sockaddr*>(&direccion), sizeof(direccion)) != 0)
    return nullptr;
  // Connecting takes write permission on the socket: the user's alone. Until this chmod
  // the umask's mode holds, which the credentials' check covers.
  if (::chmod(ruta.c_str(), 0600) != 0 || ::listen(fd.Fd(), 8) != 0 ||
      ::lstat(ruta.c_str(), &st) != 0) {
    ::unlink(ruta.c_str());
    return nullptr;
  }
  return std::make_unique<PuertaLinux>(std::move(fd), ruta, st.st_ino, std::move(alLlamar));
}

bool LlamarInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return false;
  sockaddr_un direccion;
  if (!Direccion(RutaPuerta(nombre), direccion)) return false;
  // Not blocking: a door whose queue is full is not waited for.
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return false;
  if (::connect(fd.Fd(), reinterpret_cast<const sockaddr*>(&direccion), sizeof(direccion)) != 0)
    return false;
  // The listener's credentials are those it had when it listened: a socket another user
  // put at the name (in /tmp anyone can) took nothing from us, and is no instance of ours.
  return DelMismoUsuario(fd.Fd());
}

std::u16string RutaMarcaInstancia(std::u16string_view nombre) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The XDG rules ignore a relative path; without the runtime folder, /tmp is shared
  // by every user, so the user's id keeps the names apart.
  if (runtime && runtime[0] == '/') {
    std::string carpeta = runtime;
    while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
    return DesdeUtf8(carpeta) + u"/" + std::u16string(nombre) + u".lock";
  }
  return u"/tmp/" + std::u16string(nombre) + u"-" +
         DesdeUtf8(std::to_string(static_cast<unsigned long>(::getuid()))) + u".lock";
}

ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return ResultadoMarca::SinManejador;
  const std::string ruta = Utf8(RutaMarcaInstancia(nombre));
  return Bloquear(ruta.substr(0, ruta.rfind('/')), ruta);
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty()) return ResultadoMarca::SinManejador;
  return Bloquear(Utf8(carpeta), Utf8(carpeta) + "/" + Utf8(nombre) + ".lock");
}

}  // namespace plataforma
