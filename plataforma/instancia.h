// The marker of a running instance: held by one process of the user's session at a
// time, for the life of that process.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

enum class ResultadoMarca {
  Creada,        // this process now holds the marker
  YaExiste,      // another holder has it (ERROR_ALREADY_EXISTS)
  SinManejador,  // the marker could not be made at all (no handle)
  Ajena,         // the name is taken by a file of another user, or lies in another user's
                 // folder where none can be made: it marks nothing of ours
};

// Takes the session's marker of that name. When taken, it is held until the process
// ends; it is never released. Every call asks anew, so a second call, in this process
// or another, gives YaExiste while the first holder lives. A name that is empty or
// holds a "/" or a zero character (on Windows also a "\", which names another
// namespace) gives SinManejador; a name already taken by another user, or one that
// cannot be made in a folder that is not the user's own, gives Ajena.
ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre);

// Where the marker of that name lives under the current environment.
std::u16string RutaMarcaInstancia(std::u16string_view nombre);

// Takes the marker of that name kept in a folder, with the same rules and results as
// CrearMarcaInstancia: for a folder that two sessions can share.
ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre);

}  // namespace plataforma
