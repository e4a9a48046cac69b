/*
 * Starts child processes for tests, waits for them and collects their exit codes, output or first
 * line. ProcesoPrueba and CorrerProceso build the environment from EntornoPropio, while LanzarHijo
 * takes what it is given. In sanitizer builds a preload prefix goes in front for this build's
 * programs and is taken off the inherited environment, so both sides must use the same text. A
 * child can be reaped only once: ProcesoPrueba keeps the code and TerminarHijo sets the pid to -1,
 * and later calls rely on that. The functions that read /proc look at the calling process itself.
 */
#include "proceso.h"

#include "entorno.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

// The sanitizer's runtime this process maps ("" without sanitizers).
std::string RuntimeSanitizador() {
  std::string ruta;
  // The lambda captures nothing because dl_iterate_phdr takes a plain function pointer; the result
  // travels through the last argument. Returning 1 ends the walk at the first match.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* datos) {
        const std::string_view nombre = info->dlpi_name ? info->dlpi_name : "";
        if (nombre.find("/libasan.so") == std::string_view::npos) return 0;
        *static_cast<std::string*>(datos) = nombre;
        return 1;
      },
      &ruta);
  return ruta;
}

// Whether `programa` is one of this build's.
bool DeEstaConstruccion(const std::filesystem::path& programa) {
  std::error_code ec;
  const auto ruta = std::filesystem::weakly_canonical(programa, ec).string();
  // The closing slash keeps a sibling out: with /b/build as the folder, /b/build2/x does not
  // match. Links are resolved first, and a path that gives an error counts as outside.
  const std::string carpeta = CAMBIOLO_CARPETA_CONSTRUCCION "/";
  return !ec && ruta.compare(0, carpeta.size(), carpeta) == 0;
}

}  // namespace

namespace {

// What PrecargaPropia puts before any other preload ("" without sanitizers).
const std::string& PrefijoPrecarga() {
  static const std::string prefijo = [] {
    const std::string runtime = RuntimeSanitizador();
    return runtime.empty() ? runtime : runtime + ":" + CAMBIOLO_DLCLOSE_NULO;
  }();
  return prefijo;
}

// `valor` without PrefijoPrecarga in front: a test program run again inherits it, and
// the outside programs it starts must not.
std::string SinPrefijoPrecarga(const std::string& valor) {
  const std::string& prefijo = PrefijoPrecarga();
  if (prefijo.empty() || valor.compare(0, prefijo.size(), prefijo) != 0) return valor;
  // One more than the prefix drops the colon after it: with prefix "a:b", "a:b:c" gives "c". When
  // the value is the prefix alone, min keeps the position at its end, since substr throws beyond
  // that.
  return valor.substr(std::min(valor.size(), prefijo.size() + 1));
}

}  // namespace

std::string PrecargaPropia(const std::string& previa) {
  // Stripping before adding keeps the prefix from piling up when a test program runs itself again.
  const std::string resto = SinPrefijoPrecarga(previa);
  if (PrefijoPrecarga().empty()) return resto;
  return resto.empty() ? PrefijoPrecarga() : PrefijoPrecarga() + ":" + resto;
}

ProcesoPrueba::ProcesoPrueba(const std::filesystem::path& programa,
                             const std::map<std::string, std::optional<std::string>>& entorno,
                             const std::vector<std::string>& argumentos) {
  std::map<std::string, std::string> variables;
  for (const std::string& e : EntornoPropio()) {
    const size_t igual = e.find('=');
    if (igual != std::string::npos) variables[e.substr(0, igual)] = e.substr(igual + 1);
  }
  // These come after the inherited variables so that they replace or remove them. The preload is
  // settled last, so a value given here ends up behind the prefix.
  for (const auto& [nombre, valor] : entorno) {
    if (valor)
      variables[nombre] = *valor;
    else
      variables.erase(nombre);
  }
  if (DeEstaConstruccion(programa)) {
    const auto previa = variables.find("LD_PRELOAD");
    variables["LD_PRELOAD"] = PrecargaPropia(previa == variables.end() ? "" : previa->second);
  }
  std::vector<std::string> textos;
  for (const auto& [nombre, valor] : variables) textos.push_back(nombre + "=" + valor);
  // Pointers are taken only once textos is complete: growth of that vector could move its strings
  // and leave them dangling.
  std::vector<char*> env;
  for (auto& t : textos) env.push_back(t.data());
  env.push_back(nullptr);
  std::string ruta = programa.string();
  std::vector<std::string> copia = argumentos;
  std::vector<char*> argv{ruta.data()};
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, ruta.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0)
    throw std::runtime_error("cannot start " + ruta);
}

ProcesoPrueba::~ProcesoPrueba() {
  Terminar(std::chrono::milliseconds(2000));
}

std::optional<int> ProcesoPrueba::Esperar(std::chrono::milliseconds plazo) {
  // Once the child is reaped its status cannot be fetched again, so the kept code answers later
  // calls.
  if (codigo_ || pid_ <= 0) return codigo_;
  const auto fin = std::chrono::steady_clock::now() + plazo;
  for (;;) {
    int estado = 0;
    pid_t r = ::waitpid(pid_, &estado, WNOHANG);
    if (r == pid_) {
      // An exit with 3 gives 3; an end by SIGKILL gives -1.
      codigo_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
      return codigo_;
    }
    if (r < 0 || std::chrono::steady_clock::now() > fin) return std::nullopt;
    struct timespec t {
      0, 20'000'000
    };
    nanosleep(&t, nullptr);
  }
}

void ProcesoPrueba::Terminar(std::chrono::milliseconds plazo) {
  if (codigo_ || pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // This asks whether there is a code, not what it is: an exit code of 0 counts as ended.
  if (!Esperar(plazo)) {
    ::kill(pid_, SIGKILL);
    Esperar(std::chrono::milliseconds(5000));
  }
}

std::vector<std::string> EntornoPropio() {
  std::vector<std::string> r;
  for (char** e = environ; *e; ++e) {
    const char* igual = std::strchr(*e, '=');
    if (!igual) continue;
    const std::string nombre(*e, static_cast<size_t>(igual - *e));
    bool delUsuario = false;
    for (const char* v : kVariablesDelUsuario) delUsuario = delUsuario || nombre == v;
    if (delUsuario) continue;
    // A preload that was there before stays and only the prefix goes; with nothing left the
    // variable is dropped.
    if (nombre == "LD_PRELOAD") {
      const std::string resto = SinPrefijoPrecarga(igual + 1);
      if (!resto.empty()) r.push_back("LD_PRELOAD=" + resto);
      continue;
    }
    r.emplace_back(*e);
  }
  return r;
}

pid_t LanzarHijo(const std::vector<std::string>& argumentos,
                 const std::vector<std::string>& entorno, posix_spawn_file_actions_t* acciones) {
  std::vector<std::string> a = argumentos, e = entorno;
  std::vector<char*> argv, envp;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], acciones, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

void TerminarHijo(pid_t& pid, std::chrono::milliseconds plazo) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int estado = 0;
  // Any result but 0 ends the wait, an error too: a child already reaped by HijoVive gives -1 and
  // must not cost the whole plazo.
  if (!EsperarQue([&] { return ::waitpid(pid, &estado, WNOHANG) != 0; }, plazo)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &estado, 0);
  }
  pid = -1;
}

// Finding the child ended also reaps it, so its exit status is lost to later calls.
bool HijoVive(pid_t pid) {
  int estado = 0;
  return pid > 0 && ::waitpid(pid, &estado, WNOHANG) == 0;
}

bool LeerHasta(int fd, std::string& salida, std::chrono::steady_clock::time_point fin,
               bool hastaLinea) {
  char buf[4096];
  for (;;) {
    if (hastaLinea && salida.find('\n') != std::string::npos) return true;
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
        fin - std::chrono::steady_clock::now());
    if (resto.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the top, where the clock decides.
    if (::poll(&p, 1, static_cast<int>(resto.count())) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error are treated alike: success when all the output was wanted,
    // failure when a line was still missing.
    if (n <= 0) return !hastaLinea;
    salida.append(buf, static_cast<size_t>(n));
  }
}

bool Mapeado(const std::string& parte) {
  return LeerArchivo("/proc/self/maps").find(parte) != std::string::npos;
}

long ResidenteDeLoMapeado(const std::string& parte) {
  std::istringstream smaps(LeerArchivo("/proc/self/smaps"));
  long total = -1;
  bool dentro = false;
  for (std::string linea; std::getline(smaps, linea);) {
    // A mapping's first line starts with its addresses, "7f12...-7f13... r--s ...".
    const size_t guion = linea.find('-');
    // A header has only hex digits before its first dash: in "7f12-7f13 r--s" both searches give
    // 4. The flag set here then holds for the lines below it, Rss among them, until the next
    // header.
    if (guion != std::string::npos && guion > 0 &&
        linea.find_first_not_of("0123456789abcdef") == guion) {
      dentro = linea.find(parte) != std::string::npos;
      // The step from -1 to 0 tells a file that is mapped but untouched from one that is not
      // mapped.
      if (dentro && total < 0) total = 0;
    } else if (dentro && linea.rfind("Rss:", 0) == 0) {
      // The value is in kB, so "Rss: 12 kB" adds 12288.
      total += std::strtol(linea.c_str() + 4, nullptr, 10) * 1024;
    }
  }
  return total;
}

std::string LeerArchivo(const std::filesystem::path& ruta) {
  std::ifstream f(ruta);
  std::ostringstream o;
  // Copied as a stream to its end, because files such as /proc/self/maps report a size of 0.
  o << f.rdbuf();
  return o.str();
}

Servicio ArrancarServicio(const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& entorno,
                          const std::filesystem::path& registro, std::chrono::milliseconds plazo) {
  Servicio s;
  int par[2];
  if (::pipe2(par, O_CLOEXEC) != 0) {
    s.porQueNo = "pipe failed";
    return s;
  }
  if (par[1] == 3) {  // dup2 onto itself would keep close-on-exec
    const int otro = ::fcntl(par[1], F_DUPFD_CLOEXEC, 10);
    ::close(par[1]);
    par[1] = otro;
  }
  {
    AccionesHijo acciones;
    posix_spawn_file_actions_adddup2(&acciones, par[1], 3);
    posix_spawn_file_actions_addopen(&acciones, 1, registro.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // This must follow the open above: copied earlier, descriptor 2 would still lead to this
    // process's own output and not to the log.
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    s.pid = LanzarHijo(argumentos, entorno, &acciones);
  }
  ::close(par[1]);
  // The parent's write end is closed by now, so a program that dies early brings end of file
  // instead of a wait for the whole plazo.
  const bool leido =
      s.pid > 0 && LeerHasta(par[0], s.linea, std::chrono::steady_clock::now() + plazo, true);
  ::close(par[0]);
  if (s.pid <= 0) {
    s.porQueNo = argumentos[0] + " cannot be started (not installed?)";
  } else if (!leido || s.linea.find('\n') == 0) {
    // An empty first line counts as a failed start too. TerminarHijo then leaves pid at -1, which
    // is what callers see.
    s.porQueNo = argumentos[0] + " did not start: " + LeerArchivo(registro);
    TerminarHijo(s.pid, std::chrono::milliseconds(2000));
  }
  // A positive pid here means that a line came, so the newline is there; whatever was read after
  // it is cut off too.
  if (s.pid > 0) s.linea.resize(s.linea.find('\n'));
  return s;
}

SalidaProceso CorrerProceso(const std::vector<std::string>& argumentos,
                            const std::vector<std::string>& extra) {
  // A variable of `extra` replaces this process's own: the first of a name would win.
  auto dada = [&](const std::string& e) {
    // The equals sign is part of the compared text, so HOME= does not match HOMEDIR=.
    const std::string nombre = e.substr(0, e.find('=') + 1);
    for (const std::string& x : extra)
      if (x.rfind(nombre, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> entorno;
  for (const std::string& e : EntornoPropio())
    if (e.rfind("QT_QPA_PLATFORM=", 0) != 0 && !dada(e)) entorno.push_back(e);
  entorno.insert(entorno.end(), extra.begin(), extra.end());
  // The program of this build, run directly or through setpriv or sh, keeps what it loads.
  const std::string propio = (CarpetaBinarios() / "cambiolo").string();
  if (std::find(argumentos.begin(), argumentos.end(), propio) != argumentos.end())
    entorno.push_back("LD_PRELOAD=" + PrecargaPropia());
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  AccionesHijo acciones;
  posix_spawn_file_actions_adddup2(&acciones, out[1], 1);
  posix_spawn_file_actions_adddup2(&acciones, err[1], 2);
  pid_t pid = LanzarHijo(argumentos, entorno, &acciones);
  ::close(out[1]);
  ::close(err[1]);
  SalidaProceso s;
  // Both reads share this deadline, and the wait for the exit below has its own. The write ends
  // were closed above because the reads would otherwise never see end of file.
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  LeerHasta(out[0], s.salida, fin);
  LeerHasta(err[0], s.error, fin);
  ::close(out[0]);
  ::close(err[0]);
  int estado = 0;
  if (pid > 0 && EsperarQue([&] { return ::waitpid(pid, &estado, WNOHANG) == pid; },
                            std::chrono::seconds(20))) {
    s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  } else {
    // After a failed start pid is -1, so this returns at once, codigo stays -99 and the test fails
    // all the same.
    TerminarHijo(pid, std::chrono::milliseconds(1000));
    ADD_FAILURE() << argumentos[0] << " did not end";
  }
  return s;
}

std::filesystem::path CarpetaBinarios() {
  return CAMBIOLO_CARPETA_BINARIOS;
}
