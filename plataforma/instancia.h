// The marker of a running instance. On Windows a named mutex in the user's session;
// here an exclusive lock on a file in the user's runtime folder, and a second one in
// the data folder, since two sessions of one user can share that folder on Linux.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

enum class ResultadoMarca {
  Creada,        // this process now holds the marker
  YaExiste,      // another holder has it (ERROR_ALREADY_EXISTS)
  SinManejador,  // the marker could not be made at all (no handle)
  Ajena,         // the name is taken by a file of another user, which marks nothing of ours
};

// Takes the marker of that name: an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock). When taken, the lock
// is held until the process ends; it is never released. Every call opens the file
// anew, so a second call, in this process or another, gives YaExiste while the first
// holder lives. A name that is empty or holds a "/" or a zero character gives
// SinManejador. A file of that name owned by another user gives Ajena and is left
// alone: in /tmp anyone can create the name first.
ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre);

// The lock file's path for the name under the current environment.
std::u16string RutaMarcaInstancia(std::u16string_view nombre);

// Takes the marker of that name in a folder: <carpeta>/<nombre>.lock, with the same
// rules and results as CrearMarcaInstancia.
ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre);

}  // namespace plataforma
