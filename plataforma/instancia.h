// The marker of a running instance in the user's session. On Windows a named mutex;
// here an exclusive lock on a file in the user's runtime folder.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

enum class ResultadoMarca {
  Creada,        // this process now holds the marker
  YaExiste,      // another holder has it (ERROR_ALREADY_EXISTS)
  SinManejador,  // the marker could not be made at all (no handle)
};

// Takes the marker of that name: an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock). When taken, the lock
// is held until the process ends; it is never released. Every call opens the file
// anew, so a second call, in this process or another, gives YaExiste while the first
// holder lives. A name that is empty or holds a "/" or a zero character gives SinManejador.
ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre);

// The lock file's path for the name under the current environment.
std::u16string RutaMarcaInstancia(std::u16string_view nombre);

}  // namespace plataforma
