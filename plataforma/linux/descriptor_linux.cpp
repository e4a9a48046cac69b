#include "plataforma/linux/descriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace plataforma {

Descriptor Abrir(const std::string& ruta, int banderas, int modo) {
  int fd;
  do {
    fd = ::open(ruta.c_str(), banderas, modo);
  } while (fd < 0 && errno == EINTR);
  return Descriptor(fd);
}

CerrojoArchivo::CerrojoArchivo(const std::string& ruta, bool esperar) {
  fd_ = Abrir(ruta, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (!fd_) {
    error_ = errno;
    // Whatever another user put under the name (a file we may not open, a folder, a
    // link, which O_NOFOLLOW refuses) is that user's, and marks nothing of ours.
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) == 0 && st.st_uid != ::geteuid()) estado_ = Estado::Ajeno;
    return;
  }
  // One that we may open (its mode lets everyone write) would still be the other
  // user's to lock, and so to keep us from ever starting.
  struct stat st {};
  if (::fstat(fd_.Fd(), &st) != 0) {
    error_ = errno;
    fd_.Cerrar();
    return;
  }
  if (st.st_uid != ::geteuid() || !S_ISREG(st.st_mode)) {
    estado_ = st.st_uid != ::geteuid() ? Estado::Ajeno : Estado::SinAcceso;
    fd_.Cerrar();
    return;
  }
  int r;
  do {
    r = ::flock(fd_.Fd(), esperar ? LOCK_EX : LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    estado_ = Estado::Tomado;
    return;
  }
  error_ = errno;
  fd_.Cerrar();
  estado_ = error_ == EWOULDBLOCK ? Estado::Ocupado : Estado::SinAcceso;
}

}  // namespace plataforma
