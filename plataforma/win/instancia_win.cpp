// The session's marker is a named mutex of the logon session, as Windows programs mark
// their single instance; the folder's marker a file in that folder held open without
// sharing, so that any other open of it, from this process or another, is refused
// until the holder ends. Both live in places that are the user's own (the session's
// object namespace, a folder of the user's profile), so no other user's name can
// stand in the way: Ajena never comes up here.
#include <windows.h>

#include <string_view>

#include "plataforma/instancia.h"
#include "plataforma/win/manejador.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

// The system would take an empty name for an unnamed mutex, which marks nothing, and
// would cut the name at a zero character; a "\" names another namespace, and a "/"
// another folder for the folder's marker.
bool NombreValido(std::u16string_view nombre) {
  return !nombre.empty() &&
         nombre.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

}  // namespace

// Names without a prefix live in the session's namespace, which "Local\" names.
std::u16string RutaMarcaInstancia(std::u16string_view nombre) {
  return u"Local\\" + std::u16string(nombre);
}

ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return ResultadoMarca::SinManejador;
  // Without a prefix, as the program always named it: an older copy of it running in
  // the session holds the same mutex. An object of that name that is not a mutex gives
  // no handle.
  const std::u16string texto(nombre);
  Manejador h(::CreateMutexW(nullptr, FALSE, W(texto)));
  const DWORD error = ::GetLastError();
  if (!h) return ResultadoMarca::SinManejador;
  // A refused process ends at once; closing the handle keeps a caller that goes on
  // from holding the mutex alive after its owner has gone.
  if (error == ERROR_ALREADY_EXISTS) return ResultadoMarca::YaExiste;
  // Never closed: the mutex lives while this process does, and the system removes it
  // once the last handle goes.
  h.Soltar();
  return ResultadoMarca::Creada;
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty() || carpeta.find(u'\0') != std::u16string_view::npos)
    return ResultadoMarca::SinManejador;
  std::u16string ruta(carpeta);
  if (ruta.back() != u'\\' && ruta.back() != u'/') ruta += u'\\';
  ruta += std::u16string(nombre) + u".lock";
  // No sharing at all: while this handle is open, every other open of the file fails
  // with a sharing violation. FILE_FLAG_OPEN_REPARSE_POINT: a link put under the name
  // is never followed to another file. The file is never removed, as on Linux.
  Manejador h(::CreateFileW(W(ruta), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h)
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? ResultadoMarca::YaExiste
                                                       : ResultadoMarca::SinManejador;
  // A device name ("NUL", "COM1") opens too, and marks nothing.
  if (::GetFileType(h.Get()) != FILE_TYPE_DISK) return ResultadoMarca::SinManejador;
  // The handle stays open for the life of the process: it is the marker.
  h.Soltar();
  return ResultadoMarca::Creada;
}

}  // namespace plataforma
