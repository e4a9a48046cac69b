// A private X display with a window manager, for what only a real desktop does to a
// window: the frame the manager puts around it and where that frame goes. The
// offscreen platform has no frame at all, so a mix-up between the frame's place and
// the client area's never shows there.
//
// Xvfb picks a free display number itself (-displayfd), so tests that run at the same
// time never share a display. Both servers are ended by their PIDs when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where a top-level window is on the screen: its frame's top-left corner and the
// frame's widths around the client area, as the window manager publishes them.
struct LugarVentana {
  int x = 0, y = 0;  // the frame's top-left corner
  int izquierda = 0, derecha = 0, arriba = 0, abajo = 0;
  bool Enmarcada() const { return arriba > 0; }
};

class EscritorioX {
 public:
  EscritorioX();
  ~EscritorioX();
  EscritorioX(const EscritorioX&) = delete;
  EscritorioX& operator=(const EscritorioX&) = delete;

  // Why the display could not be started; empty when it runs. Tests skip only for this.
  const std::string& PorQueNo() const { return porQueNo_; }
  // Why the window manager is not running on the display; empty when it is.
  const std::string& FalloGestor() const { return falloGestor_; }
  // The display name, e.g. ":3".
  const std::string& Pantalla() const { return pantalla_; }

  // Runs an X client tool against the display; its standard output, or nothing when
  // it could not run, failed or outlived `plazo`.
  std::optional<std::string> Ejecutar(
      const std::vector<std::string>& argumentos,
      std::chrono::milliseconds plazo = std::chrono::milliseconds(10000)) const;

  // The visible top-level window of a process (by the _NET_WM_PID it announces).
  std::optional<unsigned long> VentanaDe(pid_t pid) const;
  // Where that window is now; nothing while the window is not viewable.
  std::optional<LugarVentana> Lugar(unsigned long ventana) const;
  // A PNG picture of the whole screen.
  bool Capturar(const std::filesystem::path& png) const;

 private:
  pid_t xvfb_ = -1;
  pid_t gestor_ = -1;
  std::string pantalla_;
  std::string porQueNo_;
  std::string falloGestor_;
  std::filesystem::path carpeta_;  // the servers' own output, for failure messages
};
