#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "archivos.h"
#include "errores.h"
#include "registro.h"
#include "registro_cerrojo.h"
#include "texto.h"

namespace plataforma {

std::u16string RutaColmena(Colmena colmena) {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return u"";
    base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    base += "/.config";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  const char* archivo =
      colmena == Colmena::UsuarioActual ? "HKEY_CURRENT_USER.reg" : "HKEY_USERS.DEFAULT.reg";
  return DesdeUtf8(base + "/korvex/registry/" + archivo);
}

CerrojoColmena::CerrojoColmena(const std::u16string& archivoColmena) {
  const std::string ruta = Utf8(archivoColmena) + ".lock";
  // O_NOFOLLOW: the lock never reaches past a link to another file. The file is never
  // removed: a process waiting on a removed file would get its lock while a third one
  // locks the new file of the same name.
  int fd;
  do {
    fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    throw ErrorRegistro("Cannot open the registry lock \"" + ruta + "\". " + TextoErrno(errno));
  // A change takes milliseconds, so waiting for the other writer is always short.
  int r;
  do {
    r = ::flock(fd, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int e = errno;
    ::close(fd);
    throw ErrorRegistro("Cannot lock \"" + ruta + "\". " + TextoErrno(e));
  }
  manejador_ = fd;
}

CerrojoColmena::~CerrojoColmena() {
  // Closing the only descriptor releases the lock.
  ::close(static_cast<int>(manejador_));
}

}  // namespace plataforma
