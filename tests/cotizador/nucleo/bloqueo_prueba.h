// Files that the store cannot read or remove, made the way each system makes them: on
// Linux by file modes (which bind only an ordinary user: as root the test runs again as
// one), on Windows by a handle held open without sharing and by the read-only attribute,
// which bind every user. Inabrible binds every user on both.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "omitir.h"

namespace prueba {

// Whether a lock made here binds this process (false as root on Linux).
bool BloqueosValen();
// Why the test cannot run again where locks bind; empty when it can.
std::string PorQueNoSeRepite();
// Runs the current test again where locks bind and gives its exit code.
int RepetirDondeValen(std::chrono::seconds plazo);

// While it lives, the file exists but cannot be opened for reading (Linux: mode 000;
// Windows: held open with no sharing, as an editor or a backup tool may hold it).
class Ilegible {
 public:
  explicit Ilegible(const std::filesystem::path& archivo);
  ~Ilegible();
  Ilegible(const Ilegible&) = delete;
  Ilegible& operator=(const Ilegible&) = delete;
  void Soltar();  // readable again, before the object goes

 private:
  std::filesystem::path archivo_;
  void* manejador_ = nullptr;  // Windows: the handle held
  bool activo_ = true;
};

// While it lives, the file can be read but not removed (Linux: its folder read-only,
// so nothing there can be made or removed; Windows: `attrib +r`).
class Imborrable {
 public:
  explicit Imborrable(const std::filesystem::path& archivo);
  ~Imborrable();
  Imborrable(const Imborrable&) = delete;
  Imborrable& operator=(const Imborrable&) = delete;
  void Soltar();

 private:
  std::filesystem::path archivo_;
  bool activo_ = true;
};

// While it lives, something is at `ruta` that nobody can open, root and the
// administrator included (Linux: a Unix socket's name; Windows: a file it makes and
// holds open without sharing). `ruta` must be free.
class Inabrible {
 public:
  explicit Inabrible(const std::filesystem::path& ruta);
  ~Inabrible();
  Inabrible(const Inabrible&) = delete;
  Inabrible& operator=(const Inabrible&) = delete;
  // Still the thing made here, not replaced by a file someone wrote at its name.
  bool Sigue() const;
  void Soltar();  // takes it away: the name is free again

 private:
  std::filesystem::path ruta_;
  void* manejador_ = nullptr;  // Windows: the handle held
  bool activo_ = true;
};

}  // namespace prueba

// Opens a test whose locks must bind: where they would not, the test runs again where
// they do and ends here with that run's result.
#define CON_BLOQUEOS_QUE_VALEN(plazo)                                                      \
  do {                                                                                     \
    if (!prueba::BloqueosValen()) {                                                        \
      OMITIR_SI_FALTA(prueba::PorQueNoSeRepite());                                         \
      ASSERT_EQ(prueba::RepetirDondeValen(plazo), 0) << "the run where locks bind failed"; \
      return;                                                                              \
    }                                                                                      \
  } while (0)
