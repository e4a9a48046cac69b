// Starting the program with the user's session. Each desktop keeps its own list of
// what to start at login: freedesktop desktops an autostart entry
// ($XDG_CONFIG_HOME/autostart/<id>.desktop), Windows a value under the current user's
// Run key. The caller says what to start; each system says how.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

struct ProgramaInicio {
  std::u16string id;          // the desktop entry's id ("cambiolo"); the Run value's name
  std::u16string nombre;      // as menus show it ("Cambiolo")
  std::u16string comentario;  // one line on what it does
  std::u16string ruta;        // the program file to start, a full path
};

// Whether this system can start programs with the session from here at all: false
// when there is nowhere to keep the entry (no home folder).
bool InicioSesionDisponible();
// Whether the entry that starts the program is there.
bool IniciaConSesion(const ProgramaInicio& programa);
// Writes the entry (replacing one there) or removes it; nothing when it is already so.
// Throws plataforma::Error saying why when it cannot, or when the path cannot be
// written into an entry (a control character in it).
void FijarInicioConSesion(const ProgramaInicio& programa, bool iniciar);
// Where the entry lives: its file, or the Run key's value by name.
std::u16string UbicacionInicioSesion(const ProgramaInicio& programa);

// Whether the user has turned the program off in the system's own list of what starts
// at logon (Windows' start-up apps, in Task Manager and in Settings). That choice
// outranks the entry: the system starts nothing while it stands, whether the entry is
// there or not, and only that list turns it on again; the program must not undo it.
// False where the system keeps no such list.
bool InicioApagadoEnElSistema(const ProgramaInicio& programa);
// The rule of Windows' list: a binary value per entry, named as the Run value, whose
// first byte is even (02) while the entry may start and odd (03) once the user has
// turned it off; the bytes after it are when that happened. No bytes: not turned off.
bool AprobacionApagada(std::string_view datos);

}  // namespace plataforma
