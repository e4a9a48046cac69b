#include "instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "texto.h"

namespace plataforma {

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
  // A name that would reach another folder, or be cut short at a zero character, is
  // refused rather than followed.
  if (nombre.empty() ||
      nombre.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos)
    return ResultadoMarca::SinManejador;
  const std::string ruta = Utf8(RutaMarcaInstancia(nombre));
  // O_NOFOLLOW: in /tmp anyone can plant a link under our name; the lock must never
  // follow it to another file. 0600: nobody else needs to open it.
  int fd;
  do {
    fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ResultadoMarca::SinManejador;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return ResultadoMarca::Creada;  // the descriptor stays open: it is the marker
  const int e = errno;
  ::close(fd);
  return e == EWOULDBLOCK ? ResultadoMarca::YaExiste : ResultadoMarca::SinManejador;
}

}  // namespace plataforma
