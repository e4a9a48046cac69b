#include <windows.h>

#include "instancia.h"
#include "texto_win.h"

namespace plataforma {

ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre) {
  // The system would take an empty name for an unnamed mutex, which marks nothing, and
  // would cut the name at a zero character.
  if (nombre.empty() || nombre.find(u'\0') != std::u16string_view::npos)
    return ResultadoMarca::SinManejador;
  // No "Global\" prefix: the name lives in the current logon session's namespace. An
  // object of that name that is not a mutex gives no handle.
  const std::u16string texto(nombre);
  HANDLE h = ::CreateMutexW(nullptr, FALSE, W(texto));
  const DWORD error = ::GetLastError();
  if (!h) return ResultadoMarca::SinManejador;
  if (error == ERROR_ALREADY_EXISTS) {
    // A refused process ends at once; closing the handle keeps a caller that goes on
    // from holding the mutex alive after its owner has gone.
    ::CloseHandle(h);
    return ResultadoMarca::YaExiste;
  }
  // Never closed: the mutex lives while this process does, and the system removes it
  // once the last handle goes.
  return ResultadoMarca::Creada;
}

}  // namespace plataforma
