#include "win32/Tareas.h"

namespace win32 {

void ColaTareas::Fijar(HWND destino, UINT mensaje) {
  std::lock_guard<std::mutex> cerrojo(mutex_);
  destino_ = destino;
  mensaje_ = mensaje;
}

void ColaTareas::Publicar(std::function<void()> tarea) {
  std::lock_guard<std::mutex> cerrojo(mutex_);
  if (!destino_) return;
  tareas_.push_back(std::move(tarea));
  PostMessageW(destino_, mensaje_, 0, 0);
}

void ColaTareas::Correr() {
  std::deque<std::function<void()>> listas;
  {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    listas.swap(tareas_);
  }
  for (auto& tarea : listas)
    if (tarea) tarea();
}

void ColaTareas::Descartar() {
  // Dropped outside the lock, so that nothing a task holds is let go under it.
  std::deque<std::function<void()>> descartadas;
  {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    destino_ = nullptr;
    descartadas.swap(tareas_);
  }
}

}  // namespace win32
