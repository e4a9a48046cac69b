// What each system gives the file helpers that both share (archivos.cpp): a plain
// file opened for reading, and the size of a memory page. Internal to plataforma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/archivos.h"

namespace plataforma {

// A plain file open for reading. Opening a pipe may wait for a writer and a device may
// never end, so anything but a plain file is refused, checked before opening (opening
// a device may already act on it) and again on what was opened.
class LectorArchivo {
 public:
  // Throws ErrorAbrirArchivo ("Cannot open file "<path>". <reason>").
  explicit LectorArchivo(const std::u16string& ruta);
  ~LectorArchivo();
  LectorArchivo(const LectorArchivo&) = delete;
  LectorArchivo& operator=(const LectorArchivo&) = delete;

  // The version of what is open now; nothing when the system cannot tell.
  std::optional<VersionArchivo> Version() const;
  // Up to `n` bytes into `destino`; 0 at the end of the file or on a failure.
  size_t Leer(char* destino, size_t n);
  // The same from the byte at `desde` on, wherever the reading stood.
  size_t LeerDesde(uint64_t desde, char* destino, size_t n);
  // The descriptor (Linux) or HANDLE (Windows) it holds open.
  intptr_t Abierto() const { return manejador_; }

 private:
  intptr_t manejador_;  // a descriptor on Linux, a HANDLE on Windows
};

// The size of a memory page, in which the system writes a file's bytes.
uint64_t TamanoPagina();

// The size the mapped part of a file is a multiple of, and the block in which a file's
// mapping and the memory after it are placed.
size_t GranoDeMapeo();

// Places `mapeados` bytes (a multiple of GranoDeMapeo) of the file that `lector` holds
// open, the one at `ruta`, read-only, followed by `propios` bytes of the process's own
// memory, zero-filled, readable and writable, in one run of addresses; null when the
// system cannot. Without a reader, or with `mapeados` 0, only the memory of its own.
char* MapearRegion(const LectorArchivo* lector, const std::u16string& ruta, size_t mapeados,
                   size_t propios);
// Gives back what MapearRegion placed, with the same sizes.
void LiberarRegion(char* base, size_t mapeados, size_t propios);

// A part of the bytes appended: its place among them and its length.
struct Trozo {
  size_t desde;
  size_t largo;
};

// How `n` bytes appended to a file of `tamano` bytes are written so that a writer
// killed at any moment leaves a cut that can be told: one page of the file at a time,
// the last page first.
std::vector<Trozo> TrozosDesdeElFinal(int64_t tamano, size_t n);

// Shortens the plain file at `ruta` to `tamano` bytes and flushes it, only while it is
// still `version`.
bool AcortarSiEsLaVersion(const std::u16string& ruta, int64_t tamano,
                          const VersionArchivo& version);

}  // namespace plataforma
