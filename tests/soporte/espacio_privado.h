// Running the current test again in a child process: inside a private mount
// namespace (unshare --mount --propagation private) for tests that need mounts of
// their own (a tiny tmpfs, a read-only bind mount), so that nothing they mount is
// seen outside it and all of it goes when the child ends; or with a changed
// environment, for settings that a process reads only when it starts.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "omitir.h"

namespace espacio {

// True in the child that runs the test again.
bool Dentro();

// Why the current test cannot run there, for its skip message; empty when it can.
std::string PorQueNo();

// Runs the current test again inside a private mount namespace and gives its exit
// code (-1 for a signal or when it outlived `plazo`, after which it is killed).
int CorrerDentro(std::chrono::seconds plazo);

// Runs the current test again with these variables added to the environment; its
// exit code, as above.
int RepetirEnHijo(const std::map<std::string, std::optional<std::string>>& entorno,
                  std::chrono::seconds plazo);

// Unmounts (lazily) what was mounted on a path when it goes.
class Montaje {
 public:
  explicit Montaje(std::filesystem::path punto) : punto_(std::move(punto)) {}
  ~Montaje();
  Montaje(const Montaje&) = delete;
  Montaje& operator=(const Montaje&) = delete;

 private:
  std::filesystem::path punto_;
};

}  // namespace espacio

// The rest of the test runs inside a private mount namespace: outside it, the test
// starts itself again there (or is skipped with the reason it cannot) and returns.
#define EN_ESPACIO_PRIVADO(plazo)                                                                  \
  do {                                                                                             \
    if (!espacio::Dentro()) {                                                                      \
      OMITIR_SI_FALTA(espacio::PorQueNo());                                                        \
      EXPECT_EQ(espacio::CorrerDentro(plazo), 0) << "the run inside the private namespace failed"; \
      return;                                                                                      \
    }                                                                                              \
  } while (0)
