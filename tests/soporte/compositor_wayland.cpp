/*
 * Runs weston in a temporary folder that serves as its runtime directory, with its output sent to
 * a log there. The constructor returns once the socket exists, or with a reason when the folder,
 * the launch or the wait fails; that reason has to be checked before the socket is used.
 */
#include "compositor_wayland.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "proceso.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

CompositorWayland::CompositorWayland() {
  std::string plantilla = (fs::temp_directory_path() / "cambiolo-wayland-XXXXXX").string();
  if (!::mkdtemp(plantilla.data())) {
    porQueNo_ = "no temporary folder for the compositor";
    return;
  }
  carpeta_ = plantilla;
  // weston puts its socket in XDG_RUNTIME_DIR and reads no configuration of the user's
  // (--no-config); the shell's helper clients it starts live and die with it.
  std::vector<std::string> entorno;
  // The inherited entry is dropped rather than followed by a second one, as which of two
  // duplicates a program reads is not certain.
  for (std::string& e : EntornoPropio())
    if (e.rfind("XDG_RUNTIME_DIR=", 0) != 0) entorno.push_back(std::move(e));
  entorno.push_back("XDG_RUNTIME_DIR=" + carpeta_.string());
  {
    AccionesHijo acciones;
    posix_spawn_file_actions_addopen(&acciones, 1, (carpeta_ / "weston.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open of fd 1: the actions run in order, and this one points stderr at the
    // same log.
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    // The socket name must match the one Socket() builds, or the wait below never sees it.
    pid_ = LanzarHijo({"weston", "--backend=headless-backend.so", "--shell=desktop-shell.so",
                       "--socket=wayland-prueba", "--idle-time=0", "--no-config"},
                      entorno, &acciones);
  }
  if (pid_ <= 0) {
    porQueNo_ = "weston cannot be started (not installed?)";
    return;
  }
  // The socket appears once the compositor accepts clients.
  const bool listo =
      EsperarQue([&] { return !HijoVive(pid_) || fs::exists(Socket()); }, 20s) && HijoVive(pid_);
  // The wait also stops when weston dies, so an early exit is reported without using up the 20 s;
  // the second HijoVive turns that case into a failure.
  if (!listo) {
    porQueNo_ = "weston did not start: " + Registro();
    TerminarHijo(pid_, 3s);
  }
}

CompositorWayland::~CompositorWayland() {
  TerminarHijo(pid_, 3s);
  std::error_code ec;
  if (!carpeta_.empty()) fs::remove_all(carpeta_, ec);
}

std::string CompositorWayland::Registro() const {
  return LeerArchivo(carpeta_ / "weston.log");
}
