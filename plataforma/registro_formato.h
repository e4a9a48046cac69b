// The hive file as text: the format of registry exports ("Windows Registry Editor
// Version 5.00", [key] sections, typed "name"=value lines), turned into keys and values
// and back. Pure functions on bytes, so they can be fed any input.
//
// Encoding: the file is written as UTF-8 without a byte-order mark, with LF line
// breaks, because it is meant to be edited by hand on Linux. Windows exports are
// UTF-16LE; such a file (with its byte-order mark) is read as well, and so is UTF-8
// with a byte-order mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registro.h"

namespace plataforma {

struct ValorConNombre {
  std::u16string nombre;  // empty for the key's default value ("@")
  ValorRegistro valor;
};

struct SeccionColmena {
  // Full path as spelled in the file, root included: "HKEY_CURRENT_USER\Software\korvex".
  std::u16string ruta;
  std::vector<ValorConNombre> valores;

  const ValorConNombre* Buscar(std::u16string_view nombre) const;
  // Replaces the value of that name (keeping its first spelling) or appends it.
  void Poner(std::u16string_view nombre, const ValorRegistro& valor);
  bool Quitar(std::u16string_view nombre);
};

struct ContenidoColmena {
  std::vector<SeccionColmena> secciones;  // in file order

  SeccionColmena* Buscar(std::u16string_view ruta);
  // A key exists when it has its own section or when a section lies below it, since
  // a section creates its parents as well.
  bool Existe(std::u16string_view ruta) const;
  // The key's section, appended empty when missing.
  SeccionColmena& Crear(std::u16string_view ruta);
};

// Names and paths match without regard to case (a-z and the Latin-1 letters).
bool IgualSinCaso(std::u16string_view a, std::u16string_view b);

// Throws ErrorColmena, naming the line, when the bytes are not a hive: wrong header,
// a line that is neither a section nor a value, a value outside any section, an
// unknown or malformed type, bad hex data, invalid UTF-8. Empty input is an empty hive.
ContenidoColmena AnalizarColmena(std::string_view bytes);

// Text that AnalizarColmena reads back to the same keys and values. Throws
// ErrorRegistro for a key path or value name that no line can hold (line breaks).
std::string SerializarColmena(const ContenidoColmena& contenido);

}  // namespace plataforma
