// Owner of a Windows file handle: closed when it goes.
#pragma once

#include <windows.h>

#include <utility>

namespace plataforma {

class Manejador {
 public:
  Manejador() = default;
  explicit Manejador(HANDLE h) : h_(h) {}
  ~Manejador() { Cerrar(); }
  Manejador(Manejador&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
  Manejador& operator=(Manejador&& o) noexcept {
    if (this != &o) {
      Cerrar();
      h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  Manejador(const Manejador&) = delete;
  Manejador& operator=(const Manejador&) = delete;

  HANDLE Get() const { return h_; }
  // File calls answer INVALID_HANDLE_VALUE for a failure, others (mutexes) a null handle.
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Soltar() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  // Closes it now; false when the system reported a failure.
  bool Cerrar() {
    if (!*this) return true;
    return ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace plataforma
