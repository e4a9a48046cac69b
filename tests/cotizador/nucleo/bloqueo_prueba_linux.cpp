/*
 * Puts each lock on in a constructor and takes it off in Soltar(), which the destructor calls too;
 * `activo_` turns the second call into nothing, so a test may release early. Two of the locks are
 * permission bits, on the file or on its folder, and the other is a Unix socket bound at the path.
 * Whether permission bits bind this user, and the run as another one, is left to usuario_comun.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bloqueo_prueba.h"
#include "usuario_comun.h"

namespace fs = std::filesystem;

namespace prueba {

bool BloqueosValen() {
  return usuario_comun::Aqui();
}

std::string PorQueNoSeRepite() {
  return usuario_comun::PorQueNo();
}

int RepetirDondeValen(std::chrono::seconds plazo) {
  return usuario_comun::Repetir(plazo);
}

Ilegible::Ilegible(const fs::path& archivo) : archivo_(archivo) {
  // Throws if the file does not exist, so it must be written first.
  fs::permissions(archivo_, fs::perms::none);
}

Ilegible::~Ilegible() {
  Soltar();
}

void Ilegible::Soltar() {
  if (!activo_) return;
  activo_ = false;
  // Leaves mode 0600, whatever the mode was before.
  fs::permissions(archivo_, fs::perms::owner_read | fs::perms::owner_write);
}

// Linux keeps no right to remove on the file itself: removing a name is a change of
// its folder.
Imborrable::Imborrable(const fs::path& archivo) : archivo_(archivo) {
  fs::permissions(archivo_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec);
}

Imborrable::~Imborrable() {
  Soltar();
}

void Imborrable::Soltar() {
  if (!activo_) return;
  activo_ = false;
  // Mode 0700 brings back the write bit, without which the folder's contents could not be cleaned
  // up afterwards.
  fs::permissions(archivo_.parent_path(), fs::perms::owner_all);
}

// open() refuses a socket's name to every user, root too.
Inabrible::Inabrible(const fs::path& ruta) : ruta_(ruta) {
  sockaddr_un dir{};
  dir.sun_family = AF_UNIX;
  const std::string nombre = ruta_.string();
  // The terminating null must fit too: with Linux's 108 bytes, a name of 107 passes and one of 108
  // is refused.
  if (nombre.size() >= sizeof dir.sun_path) {
    ADD_FAILURE() << "too long for a socket's name: " << nombre;
    return;
  }
  std::memcpy(dir.sun_path, nombre.c_str(), nombre.size() + 1);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0)
    ADD_FAILURE() << "no socket made at " << nombre << ": " << std::strerror(errno);
  if (s >= 0) ::close(s);  // the name stays until it is removed
}

Inabrible::~Inabrible() {
  Soltar();
}

bool Inabrible::Sigue() const {
  return fs::is_socket(ruta_);
}

void Inabrible::Soltar() {
  if (!activo_) return;
  activo_ = false;
  std::error_code ec;
  // A regular file written over the name meanwhile is left in place. The error code keeps this
  // from throwing in the destructor.
  if (fs::is_socket(ruta_, ec)) fs::remove(ruta_, ec);
}

}  // namespace prueba
