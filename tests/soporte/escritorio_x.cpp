/*
 * Starts Xvfb, then Openbox on the display it chose, and learns about windows by running X
 * command-line tools and parsing their text. The constructor goes step by step, and a failed step
 * stores its reason and stops the rest. The display name it sets is what the later tool runs
 * depend on: while it is empty they give nothing. Window lookups and the screen picture share one
 * runner, which turns a failed or late tool into an empty result.
 */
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

// The test's own environment with DISPLAY pointing at our display (none yet: unset).
std::vector<std::string> EntornoCon(const std::string& pantalla) {
  std::vector<std::string> r = EntornoPropio();
  if (!pantalla.empty()) r.push_back("DISPLAY=" + pantalla);
  return r;
}

// The integer after `etiqueta` in a tool's output.
std::optional<long> NumeroTras(const std::string& texto, const std::string& etiqueta) {
  const size_t i = texto.find(etiqueta);
  if (i == std::string::npos) return std::nullopt;
  char* fin = nullptr;
  const char* desde = texto.c_str() + i + etiqueta.size();
  // strtol skips the blanks after the label, so "X:  12" gives 12. When it finds no digits it
  // leaves fin at desde, which keeps a missing number from passing as 0.
  const long v = std::strtol(desde, &fin, 10);
  if (fin == desde) return std::nullopt;
  return v;
}

}  // namespace

EscritorioX::EscritorioX() {
  std::string plantilla = (fs::temp_directory_path() / "cambiolo-x-XXXXXX").string();
  // mkdtemp writes the name it made over the X's in plantilla, so the path is read back from
  // there. On failure carpeta_ stays empty and the destructor removes nothing.
  if (!::mkdtemp(plantilla.data())) {
    porQueNo_ = "no temporary folder for the X servers";
    return;
  }
  carpeta_ = plantilla;

  // Xvfb writes the display number it chose to fd 3 once it accepts clients.
  Servicio xvfb = ArrancarServicio(
      {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
      EntornoCon(""), carpeta_ / "xvfb.log", 20s);
  xvfb_ = xvfb.pid;
  if (xvfb_ <= 0) {
    porQueNo_ = xvfb.porQueNo;
    return;
  }
  pantalla_ = ":" + xvfb.linea;

  // Openbox with its packaged defaults: no configuration of the user's is read, as
  // HOME and XDG_CONFIG_HOME point at the test's fresh folders.
  {
    AccionesHijo acciones;
    posix_spawn_file_actions_addopen(&acciones, 1, (carpeta_ / "openbox.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of descriptor 1: copied earlier, errors would go to the test's own
    // output instead of the log.
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    gestor_ = LanzarHijo({"openbox", "--sm-disable"}, EntornoCon(pantalla_), &acciones);
  }
  // The server is left running, so tools can still use the display without a manager.
  if (gestor_ <= 0) {
    falloGestor_ = "openbox cannot be started (not installed?)";
    return;
  }
  // The manager is in charge once it names itself on the root window.
  const bool listo = EsperarQue(
      [&] {
        // Ends the wait early when openbox has died; the check after the wait tells this from
        // success.
        if (!HijoVive(gestor_)) return true;
        const auto r = Ejecutar({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        return r && r->find("window id") != std::string::npos;
      },
      20s);
  if (!listo || !HijoVive(gestor_)) {
    falloGestor_ = "openbox did not take the display: " + LeerArchivo(carpeta_ / "openbox.log");
    // HijoVive has already reaped the process, so its number may be given to another one. With -1
    // the destructor sends it no signal.
    if (!HijoVive(gestor_)) gestor_ = -1;
  }
}

EscritorioX::~EscritorioX() {
  // The manager goes before the server it is a client of. Pids still at -1 are skipped, so this
  // also works after a constructor that stopped early.
  TerminarHijo(gestor_, 3s);
  TerminarHijo(xvfb_, 3s);
  std::error_code ec;
  if (!carpeta_.empty()) fs::remove_all(carpeta_, ec);
}

std::optional<std::string> EscritorioX::Ejecutar(const std::vector<std::string>& argumentos,
                                                 std::chrono::milliseconds plazo) const {
  if (pantalla_.empty()) return std::nullopt;
  int par[2];
  // Close-on-exec keeps both ends out of the tool, apart from the copy that becomes its output.
  // Once the parent closes its write end, end of file means that the tool has finished writing.
  if (::pipe2(par, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid;
  {
    AccionesHijo acciones;
    posix_spawn_file_actions_adddup2(&acciones, par[1], 1);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid = LanzarHijo(argumentos, EntornoCon(pantalla_), &acciones);
  }
  ::close(par[1]);
  std::string salida;
  const bool completo =
      pid > 0 && LeerHasta(par[0], salida, std::chrono::steady_clock::now() + plazo);
  ::close(par[0]);
  if (pid <= 0) return std::nullopt;
  int estado = 0;
  // The waitpid below has no time limit, so a tool that outlived plazo must be killed first.
  if (!completo) ::kill(pid, SIGKILL);
  ::waitpid(pid, &estado, 0);
  if (!completo || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
  return salida;
}

std::optional<unsigned long> EscritorioX::VentanaDe(pid_t pid) const {
  const auto r = Ejecutar({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  if (!r || r->empty()) return std::nullopt;
  // The search can print several ids, one to a line; strtoul stops at the first line's end, so the
  // first id is taken.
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
  // The tool gives the client area's corner, so the borders are taken off: a client at x 105 with
  // a left border of 5 has its frame at 100. Without published extents the borders stay 0 and the
  // result is the client's own corner.
  l.x = static_cast<int>(*x) - l.izquierda;
  l.y = static_cast<int>(*y) - l.arriba;
  return l;
}

bool EscritorioX::Capturar(const fs::path& png) const {
  return Ejecutar({"import", "-window", "root", png.string()}, 30s).has_value() && fs::exists(png);
}
