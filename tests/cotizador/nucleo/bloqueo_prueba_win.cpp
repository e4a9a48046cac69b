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

// Without sharing, no other open succeeds, the administrator's neither, nor can the
// file be removed or replaced while it is held.
Inabrible::Inabrible(const fs::path& ruta) : ruta_(ruta) {
  HANDLE h = CreateFileW(ruta_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    ADD_FAILURE() << "no file made at " << ruta_.string() << ": error " << GetLastError();
  else
    manejador_ = h;
}

Inabrible::~Inabrible() {
  Soltar();
}

// Another open that shares everything still meets the handle held: the file there is
// the one made here.
bool Inabrible::Sigue() const {
  HANDLE h = CreateFileW(ruta_.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

void Inabrible::Soltar() {
  if (!activo_) return;
  activo_ = false;
  if (!manejador_) return;
  CloseHandle(static_cast<HANDLE>(manejador_));
  manejador_ = nullptr;
  DeleteFileW(ruta_.c_str());
}

}  // namespace prueba
