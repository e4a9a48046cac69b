// Profile (INI) files: "[section]" headers and "key=value" lines, names matched
// without regard to case, as the Windows profile service reads them. A UTF-8
// byte-order mark at the start is read past and kept; a file that starts with a UTF-16
// mark (little- or big-endian) is read as UTF-16 and rewritten in the same form. Values
// are given and taken in the system's code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

// The value of `clave` in `seccion`, blanks around it removed; nothing when the file,
// section or key is missing or unreadable.
std::optional<std::string> LeerCadenaPerfil(const std::u16string& archivo, std::string_view seccion,
                                            std::string_view clave);

// An integer value; `defecto` when missing or not a whole number.
int32_t LeerEnteroPerfil(const std::u16string& archivo, std::string_view seccion,
                         std::string_view clave, int32_t defecto);

// Writes one key at once. The file and the section are created when missing, every
// other line is kept byte for byte, and the new file replaces the old atomically.
// Throws ErrorPerfil when the file cannot be written.
void EscribirCadenaPerfil(const std::u16string& archivo, std::string_view seccion,
                          std::string_view clave, std::string_view valor);

// The edit itself, on the file's bytes: exposed for tests and fuzzing.
std::string EditarPerfil(std::string_view contenido, std::string_view seccion,
                         std::string_view clave, std::string_view valor);
std::optional<std::string> BuscarEnPerfil(std::string_view contenido, std::string_view seccion,
                                          std::string_view clave);
// Every value of `clave` in every section named `seccion`, in file order (the readers
// above take the first): a key or a section written twice shows as two values.
std::vector<std::string> ValoresEnPerfil(std::string_view contenido, std::string_view seccion,
                                         std::string_view clave);

}  // namespace plataforma
