// The session's marker is an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock); the folder's marker a
// flock on <carpeta>/<nombre>.lock, since two sessions of one user (a cron job, an ssh
// login without a runtime folder) can share the data folder on Linux. In /tmp anyone
// can create the name first: a file owned by another user marks nothing of ours.
#include "instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "texto.h"

namespace plataforma {
namespace {

// A name that would reach another folder, or be cut short at a zero character, is
// refused rather than followed.
bool NombreValido(std::u16string_view nombre) {
  return !nombre.empty() &&
         nombre.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

// Another user's file under the name: it cannot be ours, whether or not we may open it.
bool DeOtroUsuario(const struct stat& st) {
  return st.st_uid != ::geteuid();
}

ResultadoMarca Bloquear(const std::string& ruta) {
  // O_NOFOLLOW: in /tmp anyone can plant a link under our name; the lock must never
  // follow it to another file. 0600: nobody else needs to open it.
  int fd;
  do {
    fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    struct stat st {};
    if ((errno == EACCES || errno == EPERM) && ::lstat(ruta.c_str(), &st) == 0 && DeOtroUsuario(st))
      return ResultadoMarca::Ajena;
    return ResultadoMarca::SinManejador;
  }
  // One that we may open (its mode lets everyone write) would still be the other
  // user's to lock, and so to keep us from ever starting.
  struct stat st {};
  const bool leido = ::fstat(fd, &st) == 0;
  if (!leido || DeOtroUsuario(st) || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return leido && DeOtroUsuario(st) ? ResultadoMarca::Ajena : ResultadoMarca::SinManejador;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return ResultadoMarca::Creada;  // the descriptor stays open: it is the marker
  const int e = errno;
  ::close(fd);
  return e == EWOULDBLOCK ? ResultadoMarca::YaExiste : ResultadoMarca::SinManejador;
}

}  // namespace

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
  return Bloquear(Utf8(RutaMarcaInstancia(nombre)));
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty()) return ResultadoMarca::SinManejador;
  return Bloquear(Utf8(carpeta) + "/" + Utf8(nombre) + ".lock");
}

}  // namespace plataforma
