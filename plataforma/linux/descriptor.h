// Owners of Linux file descriptors, and the one advisory file lock of the program.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

namespace plataforma {

// Owns one descriptor and closes it when it goes; -1 owns nothing.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Cerrar(); }
  Descriptor(Descriptor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& o) noexcept {
    if (this != &o) {
      Cerrar();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Fd() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int Soltar() { return std::exchange(fd_, -1); }
  // Closes it now; false when close() reported a failure (a write-back that failed).
  bool Cerrar() {
    if (fd_ < 0) return true;
    return ::close(std::exchange(fd_, -1)) == 0;
  }

 private:
  int fd_ = -1;
};

// Opens `ruta` with open(2), retried on EINTR; the failure's errno stays in errno.
Descriptor Abrir(const std::string& ruta, int banderas, int modo = 0);

// An exclusive flock on a lock file of its own: a private (0600) plain file, created
// when missing, never reached through a link (in a shared folder anyone can plant one
// under the name) and never removed (a process waiting on a removed file would get its
// lock while a third one locks a new file of the same name). Closing the descriptor,
// also by the end of the process, releases the lock.
class CerrojoArchivo {
 public:
  enum class Estado {
    Tomado,     // this process holds the lock
    Ocupado,    // another holder has it (only when not waiting)
    Ajeno,      // the name belongs to another user
    SinAcceso,  // the file cannot be opened or locked, or is no plain file (errno in Error())
  };
  // Waits for the lock when `esperar`, else gives Ocupado at once.
  CerrojoArchivo(const std::string& ruta, bool esperar);
  Estado Resultado() const { return estado_; }
  int Error() const { return error_; }
  // Leaves the descriptor open, and so the lock held, until the process ends.
  void RetenerHastaElFin() { fd_.Soltar(); }

 private:
  Descriptor fd_;
  Estado estado_ = Estado::SinAcceso;
  int error_ = 0;
};

}  // namespace plataforma
