#include <windows.h>

#include "bloqueo_prueba.h"

namespace fs = std::filesystem;

namespace prueba {

// Sharing modes and the read-only attribute bind every user, the administrator too.
bool BloqueosValen() {
  return true;
}

std::string PorQueNoSeRepite() {
  return "";
}

int RepetirDondeValen(std::chrono::seconds) {
  return 0;
}

Ilegible::Ilegible(const fs::path& archivo) : archivo_(archivo) {
  HANDLE h = CreateFileW(archivo_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) manejador_ = h;
}

Ilegible::~Ilegible() {
  Soltar();
}

void Ilegible::Soltar() {
  if (!activo_) return;
  activo_ = false;
  if (manejador_) CloseHandle(static_cast<HANDLE>(manejador_));
  manejador_ = nullptr;
}

Imborrable::Imborrable(const fs::path& archivo) : archivo_(archivo) {
  SetFileAttributesW(archivo_.c_str(), FILE_ATTRIBUTE_READONLY);
}

Imborrable::~Imborrable() {
  Soltar();
}

void Imborrable::Soltar() {
  if (!activo_) return;
  activo_ = false;
  SetFileAttributesW(archivo_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace prueba
