// The marker of a running instance: held by one process of the user's session at a
// time, for the life of that process.
#pragma once

#include <functional>
#include <memory>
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

// ---- A later start heard by the running instance ----

// The door the holder of the session's marker keeps open for later starts of the same
// user in the same session: a start the marker refuses knocks, and the running instance
// decides what, if anything, to do for it. A knock carries nothing, so there is nothing
// to read or trust in it; only the same user's knocks are heard.
class PuertaInstancia {
 public:
  virtual ~PuertaInstancia() = default;
  // Linux: a descriptor that turns readable when knocks wait; the owner's event loop
  // then calls Atender. Windows: -1, as knocks come as window messages of the thread
  // that opened the door, and its message loop runs `alLlamar` for them itself.
  virtual int Descriptor() const = 0;
  // Takes the knocks waiting, and runs `alLlamar` once when any came from this user.
  virtual void Atender() = 0;
};

// Opens the door of the marker `nombre`; only the marker's holder may, as whatever is
// found at the door's place is taken for a dead holder's. `alLlamar` runs on the thread
// that opened it. Nothing when it cannot be opened (a name CrearMarcaInstancia refuses,
// a place too long, another user's in the way): later starts then go unheard.
std::unique_ptr<PuertaInstancia> AbrirPuertaInstancia(std::u16string_view nombre,
                                                      std::function<void()> alLlamar);

// Knocks at the door of the marker `nombre`, and says whether an instance of this user
// and session took the knock; never waits for it to act.
bool LlamarInstancia(std::u16string_view nombre);

}  // namespace plataforma
