// Runs the built program as a child process for end-to-end tests. The child is
// always ended by its PID when the object goes, so no test leaves one behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ProcesoPrueba {
 public:
  // Starts `programa` with `argumentos` and the current environment plus `entorno` (a
  // value of std::nullopt removes the variable).
  ProcesoPrueba(const std::filesystem::path& programa,
                const std::map<std::string, std::optional<std::string>>& entorno,
                const std::vector<std::string>& argumentos = {});
  ~ProcesoPrueba();
  ProcesoPrueba(const ProcesoPrueba&) = delete;
  ProcesoPrueba& operator=(const ProcesoPrueba&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code once the child has ended within `plazo`; nothing if it is still
  // running then. -1 when it ended by a signal.
  std::optional<int> Esperar(std::chrono::milliseconds plazo);
  // Asks the child to end (SIGTERM), then kills it if it has not ended within `plazo`.
  void Terminar(std::chrono::milliseconds plazo = std::chrono::milliseconds(3000));

 private:
  pid_t pid_ = -1;
  std::optional<int> codigo_;
};

// The folder of the built program.
std::filesystem::path CarpetaBinarios();

// Waits up to `plazo` for `condicion` to hold, checking every 50 ms.
template <typename F>
bool EsperarQue(F&& condicion, std::chrono::milliseconds plazo) {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    struct timespec t {
      0, 50'000'000
    };
    nanosleep(&t, nullptr);
  }
  return true;
}
