// A private Wayland compositor for tests: weston with its headless backend, which needs
// no screen or GPU, and its desktop shell, which frames and maximises windows as on a
// desktop. Its socket lives in a folder of its own, named by an absolute path that goes
// into WAYLAND_DISPLAY. The compositor is ended by its PID when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

class CompositorWayland {
 public:
  CompositorWayland();
  ~CompositorWayland();
  CompositorWayland(const CompositorWayland&) = delete;
  CompositorWayland& operator=(const CompositorWayland&) = delete;

  // Why the compositor could not be started; empty when it runs. Tests skip only for this.
  const std::string& PorQueNo() const { return porQueNo_; }
  // The socket's absolute path, for WAYLAND_DISPLAY.
  std::string Socket() const { return (carpeta_ / "wayland-prueba").string(); }
  // What the compositor wrote, for failure messages (its protocol errors among it).
  std::string Registro() const;

 private:
  pid_t pid_ = -1;
  std::string porQueNo_;
  std::filesystem::path carpeta_;
};
