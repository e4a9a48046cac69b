// Runs the built program as a child process for end-to-end tests. The child is
// always ended by its PID when the object goes, so no test leaves one behind.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ProcesoPrueba {
 public:
  // Starts `programa` with `argumentos` and the current environment without the user's
  // session and proxy variables (EntornoPropio), plus `entorno` (a value of std::nullopt
  // removes the variable): a display, bus or proxy reaches it only through `entorno`.
  // A program of this build (the program under test, a test program run again) gets
  // PrecargaPropia in sanitizer builds; an outside one (a tray, a shell) does not.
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

// The LD_PRELOAD for a program of this build started by a test: in sanitizer builds the
// sanitizer's runtime (which must come first), then a dlclose that does nothing, so the
// program keeps every library it loads until LeakSanitizer has run at its exit; then
// `previa`. Without sanitizers, `previa` as it is. A wrapper that runs a program of this
// build (setpriv, unshare) is given it in its environment.
std::string PrecargaPropia(const std::string& previa = "");

// ---- Other programs a test starts: a display server, a window manager, a bus ----

// posix_spawn's file actions, destroyed when the object goes.
class AccionesHijo {
 public:
  AccionesHijo() { posix_spawn_file_actions_init(&a_); }
  ~AccionesHijo() { posix_spawn_file_actions_destroy(&a_); }
  AccionesHijo(const AccionesHijo&) = delete;
  AccionesHijo& operator=(const AccionesHijo&) = delete;
  posix_spawn_file_actions_t* operator&() { return &a_; }

 private:
  posix_spawn_file_actions_t a_;
};

// This process's environment without the variables that lead to the user's session,
// display or proxies (kVariablesDelUsuario), as "NAME=value" texts: what every program a
// test starts is given, so that a test run from a desktop terminal runs as anywhere else.
std::vector<std::string> EntornoPropio();

// Starts `argumentos` (looked up in PATH) with `entorno`, as given: for outside programs,
// or with PrecargaPropia in `entorno` for one of this build. -1 when it cannot be started.
pid_t LanzarHijo(const std::vector<std::string>& argumentos,
                 const std::vector<std::string>& entorno, posix_spawn_file_actions_t* acciones);

// SIGTERM, then SIGKILL if it has not ended within `plazo`; always reaped. Leaves -1.
void TerminarHijo(pid_t& pid, std::chrono::milliseconds plazo);

bool HijoVive(pid_t pid);

// Reads from `fd` until end of file, until a whole line has come with `hastaLinea`,
// or until `fin` passes; false on the time-out (and at end of file before the line).
bool LeerHasta(int fd, std::string& salida, std::chrono::steady_clock::time_point fin,
               bool hastaLinea = false);

// A whole file ("" when it cannot be read).
std::string LeerArchivo(const std::filesystem::path& ruta);

// Whether this process maps a file whose path holds `parte`.
bool Mapeado(const std::string& parte);
// The bytes of the mappings of such files that are in this process's memory (what it
// has touched of them); -1 when it maps none.
long ResidenteDeLoMapeado(const std::string& parte);

// A program that says on descriptor 3 when it accepts clients (Xvfb -displayfd 3,
// dbus-daemon --print-address=3), started with its output and errors in the file
// `registro`. Waits up to `plazo` for that first line: pid and line when it came;
// otherwise pid -1 (the program ended) and why, naming the program and quoting its log.
struct Servicio {
  pid_t pid = -1;
  std::string linea;
  std::string porQueNo;
};
Servicio ArrancarServicio(const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& entorno,
                          const std::filesystem::path& registro, std::chrono::milliseconds plazo);

// What a program that ran to its end wrote, and its exit code (-1 for a signal, -99 when
// it could not be started or did not end).
struct SalidaProceso {
  int codigo = -99;
  std::string salida, error;
};

// Runs `argumentos` (looked up in PATH) with this process's own environment (never the
// user's session) less the toolkit's platform, with `extra` ("NAME=value") over it, and collects
// what it writes. This build's program gets PrecargaPropia. Bounded: a child still
// running after 20 s is killed and fails the test.
SalidaProceso CorrerProceso(const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& extra = {});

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
