// Work handed to a window's thread from any other thread, run there in the order given:
// a worker's result reaching the window that waits for it. A posted message only wakes
// the window; the work itself waits here, so none is lost with a message the system
// drops, and none runs once the window is gone.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace win32 {

class ColaTareas {
 public:
  // The window that runs the work, when its message `mensaje` (WM_APP + n) comes.
  void Fijar(HWND destino, UINT mensaje);
  // From any thread; dropped when no window takes it (not set yet, or gone).
  void Publicar(std::function<void()> tarea);
  // On the window's thread, at `mensaje`: the work handed in so far.
  void Correr();
  // The window goes: what waits, and whatever comes later, is dropped.
  void Descartar();
  // Gives the work to the window: for EncolarEnDueno.
  std::function<void(std::function<void()>)> Encolar() {
    return [this](std::function<void()> tarea) { Publicar(std::move(tarea)); };
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tareas_;
  HWND destino_ = nullptr;
  UINT mensaje_ = 0;
};

}  // namespace win32
