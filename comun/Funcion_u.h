// Shared helpers of the program: files and folders, and the log file's routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace comun {

// ---- Files and folders ----

// The file's bytes, unconverted. Throws plataforma::ErrorAbrirArchivo when the file
// cannot be opened.
std::string LeerArchivo(const std::u16string& ruta);

// Writes the text in the system's code page (no byte-order mark, nothing added),
// replacing the file. File-system failures are not reported and never leave an
// earlier file emptied or cut short; any other failure is raised again as
// plataforma::Error with "Error " before its message.
// With `soloPropio`, for a folder others may write to (the program's, when the
// diagnostic copy goes there): a link at the name is never followed, and only the
// user's own plain file is replaced.
void GrabarArchivo(const std::u16string& ruta, const std::u16string& contenido,
                   bool soloPropio = false);

// Folder of the program file, without a trailing separator.
std::u16string CarpetaAplicacion();
// The special folder's path (see plataforma::CarpetaEspecialSO).
std::u16string CarpetaEspecial(int32_t identificador);
// The local application-data folder followed by "/korvex", without looking at the
// disk: the folder CarpetaDatos gives, for a reader that must not create it. Empty when
// the system names no such folder (no $XDG_DATA_HOME and no $HOME).
std::u16string RutaCarpetaDatos();
// The local application-data folder followed by "/korvex", created when missing
// together with any missing parent (private to the user). Throws plataforma::ErrorES
// when it cannot be created.
std::u16string CarpetaDatos();

// The program file's path with the extension of its name replaced by `extension`
// (which includes the "."), or with it appended when the name has no ".".
std::u16string RutaConExtension(std::u16string_view rutaPrograma, std::u16string_view extension);

// ---- Log file routines ----

// Size from the file's attributes; -1 when they cannot be read.
int64_t TamanoArchivo(const std::u16string& ruta);
// Deletes the file when one exists; failures are ignored.
void BorrarArchivo(const std::u16string& ruta);

}  // namespace comun
