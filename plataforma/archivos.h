// File-system and process stand-ins. Paths are UTF-16 text in the core, UTF-8 bytes
// on Linux's disks and the same UTF-16 units in Windows' wide-character calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/mapeo.h"
#include "plataforma/reloj.h"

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

// What stands at a path, links followed. Only a plain file is ever read or written
// whole: a pipe, a device or a socket is `Otra`.
enum class TipoEntrada { Ninguna, Archivo, Carpeta, Otra };
TipoEntrada TipoDeEntrada(const std::u16string& ruta);

// Creates one folder (not its parents). Returns 0 or the system's error code of the
// failure (errno on Linux, GetLastError on Windows).
int CrearCarpeta(const std::u16string& ruta);
// Creates the folder and each missing parent, every one of them private to the user.
// Returns 0 or the system's error code of the first folder that could not be made.
int CrearCarpetaYPadres(const std::u16string& ruta);
// Whether such an error code means that access was denied.
bool AccesoDenegado(int codigo);

// Whole file as bytes. Throws ErrorAbrirArchivo ("Cannot open file "<path>". <reason>")
// when it cannot be opened or is not a plain file; never waits on a pipe or a device.
std::string LeerBytes(const std::u16string& ruta);

// As LeerBytes, but nothing when no file is at the path (the folders on the way could
// be searched and hold no such name). Anything else that keeps it from being read (no
// permission on the file or on a folder on the way, not a plain file) throws
// ErrorAbrirArchivo, so that an unreadable file is never taken for a missing one.
std::optional<std::string> LeerBytesSiExiste(const std::u16string& ruta);

// One version of a file: the file itself (its device and number) with its size and
// its time of last change. Any write, by this program or another, gives another one.
struct VersionArchivo {
  uint64_t dispositivo = 0;
  uint64_t nodo = 0;
  int64_t tamano = 0;
  int64_t modificado = 0;  // nanoseconds since the epoch
  bool operator==(const VersionArchivo&) const = default;
};

// The version of the plain file at `ruta` (links followed), without opening it for
// reading; nothing when there is none or it cannot be told.
std::optional<VersionArchivo> VersionDeArchivo(const std::u16string& ruta);

// A whole file's bytes and the version they were read from.
struct ContenidoArchivo {
  BytesArchivo bytes;
  // None when the file changed while it was read.
  std::optional<VersionArchivo> version;
};

// As LeerBytes, but mapped rather than copied where the system maps it (only what is
// read of it then comes into memory), with room after it to add bytes without moving
// it (for a file that is read to be added to). Another program that cuts the file short
// meanwhile leaves zeros where its bytes were, never a failure.
ContenidoArchivo LeerVersion(const std::u16string& ruta);

// Replaces the file with `bytes` all at once: a temporary file in the same folder is
// written, flushed and renamed over the path, so readers and a crash see either the
// old content or the new, whole. Returns false on any failure, leaving the old file.
// After a good replace, temporary files of the same target left by a writer that was
// killed, untouched for a minute, are removed.
// A symbolic link is followed to its final target, which is replaced in its own folder
// while the link stays. A target that is not a plain file, or that the user may not
// write (a read-only file), is refused. A file with several hard links gets the new
// content under the name given only: its other names keep the old content.
// `nueva`, when given, receives the version written.
bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes,
                       VersionArchivo* nueva = nullptr);

// As ReemplazarArchivo without waiting for the disk (no flush of the file or the
// folder): for a small file that readers tolerate missing, old or empty after a crash,
// rewritten often enough that a flush each time would cost more than it keeps.
bool ReemplazarSinEsperarDisco(const std::u16string& ruta, std::string_view bytes);

// As ReemplazarArchivo, for a file in a folder that others may write to: a link at the
// name is never followed, and only the user's own plain file (or none) is replaced.
bool ReemplazarArchivoPropio(const std::u16string& ruta, std::string_view bytes);

enum class ResultadoAgregar {
  Agregado,     // written and flushed; the version given is now the new one
  OtraVersion,  // the file is not that version any more, or is gone: nothing written
  Reemplazar,   // not written, as the file has other names that an append would change
                // too: replace it
  Fallo,        // the write failed (a full disk, no permission): the file is as it was
};

// Appends `bytes` to the plain file at `ruta` (links followed) and flushes them, only
// while it is still `version`, so that a file changed or replaced by anyone else is
// never added to. Only the new bytes are written, whatever the file's size. A writer
// killed at any moment leaves the old content whole, followed by nothing, all of
// `bytes`, or a cut that DeshacerAgregadoCortado recognises and takes out.
ResultadoAgregar AgregarSiEsLaVersion(const std::u16string& ruta, std::string_view bytes,
                                      VersionArchivo& version);

// Takes out of the plain file at `ruta` what an append killed half-way left at its
// end (zeros up to a page boundary and the end of the bytes after them), flushed, so
// that the file is its old content again; true when there was such a cut. A file that
// ends any other way is left as it is.
bool DeshacerAgregadoCortado(const std::u16string& ruta);

// Appends `bytes` to a plain file, creating it when missing; flushed before closing.
// Anything else at the path is refused, without waiting on it.
bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes);

// Size in bytes from the file's attributes, without opening it; -1 when unknown.
int64_t TamanoArchivoSO(const std::u16string& ruta);
// When the file was last written, in local time; nothing when it cannot be told.
std::optional<FechaHora> FechaModificacionSO(const std::u16string& ruta);
// Deletes a file (not a folder); false when it could not.
bool BorrarArchivoSO(const std::u16string& ruta);
// Moves a file to a new name; fails rather than replace an existing file.
bool RenombrarSinReemplazar(const std::u16string& de, const std::u16string& a);

// Text of a system error code, as the system words it.
std::string TextoErrno(int codigo);

}  // namespace plataforma
