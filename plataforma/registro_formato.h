// The hive as text: the format of registry exports ("Windows Registry Editor Version
// 5.00", [key] sections, typed "name"=value lines), turned into a hive in memory and
// back. Pure functions on bytes, so they can be fed any input. Only the systems that
// keep the registry in files of their own need it.
//
// Encoding: the text is written as UTF-8 without a byte-order mark, with LF line
// breaks, because it is meant to be edited by hand. Windows exports are UTF-16LE; such
// a text (with its byte-order mark) is read as well, and so is UTF-8 with a byte-order
// mark.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/colmena.h"

namespace plataforma {

// Throws ErrorColmena, naming the line, when the bytes are not a hive: wrong header,
// a line that is neither a section nor a value, a value outside any section, an
// unknown or malformed type, bad hex data, invalid UTF-8. Empty input is an empty hive.
ContenidoColmena AnalizarColmena(std::string_view bytes);

// Text that AnalizarColmena reads back to the same keys and values. Throws
// ErrorRegistro for a key path or value name that no line can hold (line breaks).
std::string SerializarColmena(const ContenidoColmena& contenido);

}  // namespace plataforma
