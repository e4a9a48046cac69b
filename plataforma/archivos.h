// File-system and process stand-ins. Paths are UTF-16 text in the core and UTF-8
// bytes on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plataforma {

// Full path of the running program file (on Linux /proc/self/exe, resolved).
std::u16string RutaPrograma();
// Makes RutaPrograma() answer `ruta` instead, so that code deriving names from the
// program file can be run against any path; the empty text restores the real one.
void EstablecerRutaPrograma(std::u16string ruta);

// The folder separator of this system: "/" on Linux, "\" on Windows.
extern const char16_t kSeparador;

// Special-folder identifier of the local application-data folder (the value of the
// Windows macro CSIDL_LOCAL_APPDATA, named apart from it).
inline constexpr int32_t kCsidlLocalAppData = 0x1C;

// Path of a special folder, never created here. On Linux only kCsidlLocalAppData has
// one ($XDG_DATA_HOME, else $HOME/.local/share); every other id gives the empty text.
std::u16string CarpetaEspecialSO(int32_t csidl);

bool ExisteArchivo(const std::u16string& ruta);  // a file, not a folder
bool ExisteCarpeta(const std::u16string& ruta);
// Creates one folder (not its parents). Returns 0 or the system's error code of the
// failure (errno on Linux, GetLastError on Windows).
int CrearCarpeta(const std::u16string& ruta);
// Whether such an error code means that access was denied.
bool AccesoDenegado(int codigo);

// Whole file as bytes. Throws ErrorAbrirArchivo ("Cannot open file "<path>". <reason>")
// when it cannot be opened.
std::string LeerBytes(const std::u16string& ruta);

// Replaces the file with `bytes` all at once: a temporary file in the same folder is
// written, flushed and renamed over the path, so readers and a crash see either the
// old content or the new, whole. Returns false on any failure, leaving the old file.
// After a good replace, temporary files of the same target left by a writer that was
// killed, untouched for a minute, are removed.
bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes);

// Appends `bytes` to the file, creating it when missing; flushed before closing.
bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes);

// Size in bytes from the file's attributes, without opening it; -1 when unknown.
int64_t TamanoArchivoSO(const std::u16string& ruta);
// Deletes a file (not a folder); false when it could not.
bool BorrarArchivoSO(const std::u16string& ruta);
// Moves a file to a new name; fails rather than replace an existing file.
bool RenombrarSinReemplazar(const std::u16string& de, const std::u16string& a);

// Text of a system error code, as the system words it.
std::string TextoErrno(int codigo);

}  // namespace plataforma
