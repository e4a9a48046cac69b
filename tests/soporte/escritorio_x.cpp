#include "escritorio_x.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "proceso.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The current environment with DISPLAY pointing at our display (none yet: unset).
std::vector<std::string> EntornoCon(const std::string& pantalla) {
  std::vector<std::string> r;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) r.emplace_back(*e);
  if (!pantalla.empty()) r.push_back("DISPLAY=" + pantalla);
  return r;
}

class Acciones {
 public:
  Acciones() { posix_spawn_file_actions_init(&a_); }
  ~Acciones() { posix_spawn_file_actions_destroy(&a_); }
  Acciones(const Acciones&) = delete;
  Acciones& operator=(const Acciones&) = delete;
  posix_spawn_file_actions_t* operator&() { return &a_; }

 private:
  posix_spawn_file_actions_t a_;
};

// Starts `argumentos` (looked up in PATH); -1 when it cannot be started.
pid_t Lanzar(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno,
             posix_spawn_file_actions_t* acciones) {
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

// SIGTERM, then SIGKILL if it has not ended within `plazo`; always reaped.
void Terminar(pid_t& pid, std::chrono::milliseconds plazo) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int estado = 0;
  if (!EsperarQue([&] { return ::waitpid(pid, &estado, WNOHANG) != 0; }, plazo)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &estado, 0);
  }
  pid = -1;
}

bool Vive(pid_t pid) {
  int estado = 0;
  return pid > 0 && ::waitpid(pid, &estado, WNOHANG) == 0;
}

// Reads from `fd` until end of file, or until `fin` passes; false on the time-out.
bool LeerHasta(int fd, std::string& salida, std::chrono::steady_clock::time_point fin,
               bool hastaLinea = false) {
  char buf[4096];
  for (;;) {
    if (hastaLinea && salida.find('\n') != std::string::npos) return true;
    const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
        fin - std::chrono::steady_clock::now());
    if (resto.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(resto.count())) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !hastaLinea;
    salida.append(buf, static_cast<size_t>(n));
  }
}

std::string Leer(const fs::path& ruta) {
  std::ifstream f(ruta);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

// The integer after `etiqueta` in a tool's output.
std::optional<long> NumeroTras(const std::string& texto, const std::string& etiqueta) {
  const size_t i = texto.find(etiqueta);
  if (i == std::string::npos) return std::nullopt;
  char* fin = nullptr;
  const char* desde = texto.c_str() + i + etiqueta.size();
  const long v = std::strtol(desde, &fin, 10);
  if (fin == desde) return std::nullopt;
  return v;
}

}  // namespace

EscritorioX::EscritorioX() {
  std::string plantilla = (fs::temp_directory_path() / "cambiolo-x-XXXXXX").string();
  if (!::mkdtemp(plantilla.data())) {
    porQueNo_ = "no temporary folder for the X servers";
    return;
  }
  carpeta_ = plantilla;

  // Xvfb writes the display number it chose to fd 3 once it accepts clients.
  int par[2];
  if (::pipe2(par, O_CLOEXEC) != 0) {
    porQueNo_ = "pipe failed";
    return;
  }
  if (par[1] == 3) {  // dup2 onto itself would keep close-on-exec
    const int otro = ::fcntl(par[1], F_DUPFD_CLOEXEC, 10);
    ::close(par[1]);
    par[1] = otro;
  }
  {
    Acciones acciones;
    posix_spawn_file_actions_adddup2(&acciones, par[1], 3);
    posix_spawn_file_actions_addopen(&acciones, 1, (carpeta_ / "xvfb.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    xvfb_ = Lanzar(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        EntornoCon(""), &acciones);
  }
  ::close(par[1]);
  std::string numero;
  const bool leido =
      xvfb_ > 0 && LeerHasta(par[0], numero, std::chrono::steady_clock::now() + 20s, true);
  ::close(par[0]);
  if (xvfb_ <= 0) {
    porQueNo_ = "Xvfb cannot be started (not installed?)";
    return;
  }
  if (!leido || numero.empty()) {
    porQueNo_ = "Xvfb did not start: " + Leer(carpeta_ / "xvfb.log");
    Terminar(xvfb_, 2s);
    return;
  }
  pantalla_ = ":" + numero.substr(0, numero.find('\n'));

  // Openbox with its packaged defaults: no configuration of the user's is read, as
  // HOME and XDG_CONFIG_HOME point at the test's fresh folders.
  {
    Acciones acciones;
    posix_spawn_file_actions_addopen(&acciones, 1, (carpeta_ / "openbox.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    gestor_ = Lanzar({"openbox", "--sm-disable"}, EntornoCon(pantalla_), &acciones);
  }
  if (gestor_ <= 0) {
    falloGestor_ = "openbox cannot be started (not installed?)";
    return;
  }
  // The manager is in charge once it names itself on the root window.
  const bool listo = EsperarQue(
      [&] {
        if (!Vive(gestor_)) return true;
        const auto r = Ejecutar({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        return r && r->find("window id") != std::string::npos;
      },
      20s);
  if (!listo || !Vive(gestor_)) {
    falloGestor_ = "openbox did not take the display: " + Leer(carpeta_ / "openbox.log");
    if (!Vive(gestor_)) gestor_ = -1;
  }
}

EscritorioX::~EscritorioX() {
  Terminar(gestor_, 3s);
  Terminar(xvfb_, 3s);
  std::error_code ec;
  if (!carpeta_.empty()) fs::remove_all(carpeta_, ec);
}

std::optional<std::string> EscritorioX::Ejecutar(const std::vector<std::string>& argumentos,
                                                 std::chrono::milliseconds plazo) const {
  if (pantalla_.empty()) return std::nullopt;
  int par[2];
  if (::pipe2(par, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid;
  {
    Acciones acciones;
    posix_spawn_file_actions_adddup2(&acciones, par[1], 1);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid = Lanzar(argumentos, EntornoCon(pantalla_), &acciones);
  }
  ::close(par[1]);
  std::string salida;
  const bool completo =
      pid > 0 && LeerHasta(par[0], salida, std::chrono::steady_clock::now() + plazo);
  ::close(par[0]);
  if (pid <= 0) return std::nullopt;
  int estado = 0;
  if (!completo) ::kill(pid, SIGKILL);
  ::waitpid(pid, &estado, 0);
  if (!completo || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
  return salida;
}

std::optional<unsigned long> EscritorioX::VentanaDe(pid_t pid) const {
  const auto r = Ejecutar({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  if (!r || r->empty()) return std::nullopt;
  return std::strtoul(r->c_str(), nullptr, 10);
}

std::optional<LugarVentana> EscritorioX::Lugar(unsigned long ventana) const {
  const auto info = Ejecutar({"xwininfo", "-id", std::to_string(ventana)});
  if (!info || info->find("IsViewable") == std::string::npos) return std::nullopt;
  const auto x = NumeroTras(*info, "Absolute upper-left X:");
  const auto y = NumeroTras(*info, "Absolute upper-left Y:");
  if (!x || !y) return std::nullopt;
  LugarVentana l;
  // left, right, top, bottom; missing until the manager has framed the window.
  if (const auto marco =
          Ejecutar({"xprop", "-id", std::to_string(ventana), "_NET_FRAME_EXTENTS"})) {
    const size_t igual = marco->find('=');
    if (igual != std::string::npos)
      std::sscanf(marco->c_str() + igual + 1, "%d, %d, %d, %d", &l.izquierda, &l.derecha, &l.arriba,
                  &l.abajo);
  }
  l.x = static_cast<int>(*x) - l.izquierda;
  l.y = static_cast<int>(*y) - l.arriba;
  return l;
}

bool EscritorioX::Capturar(const fs::path& png) const {
  return Ejecutar({"import", "-window", "root", png.string()}, 30s).has_value() && fs::exists(png);
}
