#include <sys/stat.h>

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
  fs::permissions(archivo_, fs::perms::none);
}

Ilegible::~Ilegible() {
  Soltar();
}

void Ilegible::Soltar() {
  if (!activo_) return;
  activo_ = false;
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
  fs::permissions(archivo_.parent_path(), fs::perms::owner_all);
}

}  // namespace prueba
