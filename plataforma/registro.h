// The user's registry: keys holding typed values, in two hives. Every read sees the
// hive as it is at that moment, and every write changes that one value and keeps
// whatever another process or the user changed in the meantime.
//
// RutaColmena, ValoresDeClave and ClaveRegistro's Abrir, Crear, Leer, Escribir and
// Borrar are each system's own, one source per system (registro_claves_<system>.cpp);
// the rest is the same everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/errores.h"
#include "plataforma/registro_valores.h"

namespace plataforma {

enum class Colmena {
  UsuarioActual,       // HKEY_CURRENT_USER
  UsuariosPorDefecto,  // HKEY_USERS\.DEFAULT: stands in for the system default locale
};

// The file that holds the hive, for watching it for changes made while the program
// runs; the empty text when there is no such file or folder to name.
std::u16string RutaColmena(Colmena colmena);

// One key, named by its path below the hive's root ("Software\korvex"; a leading
// "\" is allowed). Key and value names match without regard to case.
class ClaveRegistro {
 public:
  // Nothing when the key is missing and `crear` is false, or when it can be neither
  // read nor created (for example the hive's folder cannot be written).
  static std::optional<ClaveRegistro> Abrir(Colmena colmena, std::u16string_view ruta, bool crear);
  // The key, created when missing. Throws ErrorColmena when the hive cannot be read
  // (it is left as it is), ErrorRegistro when the path is malformed or the hive cannot
  // be written.
  static ClaveRegistro Crear(Colmena colmena, std::u16string_view ruta);

  // The key by its path, neither read nor created: a write through it creates it, in
  // the same write as its values. Throws ErrorRegistro when the path is malformed.
  static ClaveRegistro Nombrada(Colmena colmena, std::u16string_view ruta);

  const std::u16string& Ruta() const { return ruta_; }

  // The value as stored at the moment of the call; nothing when missing. Throws
  // ErrorRegistro when the hive has become unreadable since the key was opened.
  std::optional<ValorRegistro> Leer(std::u16string_view nombre) const;
  // A text value (Texto, or TextoExpandible unexpanded) up to its first zero character;
  // the empty text when missing. Any other type throws ErrorRegistro with the message
  // "Invalid data type for '<nombre>'".
  std::u16string LeerTexto(std::u16string_view nombre) const;

  // Throws ErrorRegistro when the hive cannot be written. A value already stored as
  // written is not written again: a hive kept in a file is then left untouched.
  void Escribir(std::u16string_view nombre, const ValorRegistro& valor);
  void EscribirTexto(std::u16string_view nombre, std::u16string_view texto);
  // Several values at once, in their order (a name given twice ends with its last
  // value): the hive is written once for all of them, and not at all when it already
  // holds what they leave. Throws ErrorRegistro when the hive cannot be written.
  void EscribirVarios(const std::vector<std::pair<std::u16string, ValorRegistro>>& valores);
  // False when the value did not exist or the hive cannot be written.
  bool Borrar(std::u16string_view nombre);

 private:
  ClaveRegistro(Colmena colmena, std::u16string ruta) : colmena_(colmena), ruta_(std::move(ruta)) {}
  Colmena colmena_;
  std::u16string ruta_;
};

// Every value of the key as stored at the moment of the call, in the hive's order;
// none when the key or the hive is missing. Throws ErrorColmena when the hive cannot
// be read.
std::vector<std::pair<std::u16string, ValorRegistro>> ValoresDeClave(Colmena colmena,
                                                                     std::u16string_view ruta);

// The names of the keys right below the key, each once, as the hive spells them; none
// when the key or the hive is missing. Throws ErrorColmena when the hive cannot be read.
std::vector<std::u16string> SubclavesDe(Colmena colmena, std::u16string_view ruta);

// Removes the key with its values and every key below it; false when it was not there
// or the hive cannot be written. The hive's root is never removed.
bool BorrarClave(Colmena colmena, std::u16string_view ruta);

}  // namespace plataforma
