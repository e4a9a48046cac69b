// The file helpers that are the same on every system, over what each system gives in
// archivos_so.h.
#include <algorithm>
#include <optional>
#include <string_view>

#include "plataforma/archivos_so.h"

namespace plataforma {
namespace {

// The whole file, read straight into `bytes`.
void Leer(const std::u16string& ruta, std::string& bytes) {
  LectorArchivo lector(ruta);
  const std::optional<VersionArchivo> antes = lector.Version();
  const size_t tamano = antes ? static_cast<size_t>(std::max<int64_t>(antes->tamano, 0)) : 0;
  bytes.clear();
  bytes.resize(tamano);
  size_t leidos = 0;
  for (;;) {
    // Past the size seen at opening, a file that grows meanwhile is read on in blocks.
    if (leidos == bytes.size()) bytes.resize(leidos + 65536);
    const size_t k = lector.Leer(bytes.data() + leidos, bytes.size() - leidos);
    if (k == 0) break;
    leidos += k;
  }
  bytes.resize(leidos);
}

}  // namespace

std::string LeerBytes(const std::u16string& ruta) {
  std::string bytes;
  Leer(ruta, bytes);
  return bytes;
}

// The kernel copies a write into a file one page at a time and makes each page's part
// visible (the size grows) before it takes the next; a process killed between two
// pages ends the write there. Within one page there is no such point. Windows promises
// nothing about a write whose process ends in the middle of it, and gets the same rule.
// Written from the start, bytes cut at a page boundary would leave the beginning of a
// line, which no reader can tell from a line that a person left without its break.
// Written one page at a time from the last page back, the first write puts the end of
// the bytes past the old end of the file and makes it that long: the gap between reads
// as zeros, which a text journal never holds, up to a page boundary. So a writer killed
// at any moment leaves the old content whole, then nothing, all the bytes, or zeros up
// to a page boundary followed by the end of the bytes: a cut that the next start finds
// and takes out. Nothing but the new bytes is ever written, whatever the file's size.
std::vector<Trozo> TrozosDesdeElFinal(int64_t tamano, size_t n) {
  const uint64_t pagina = TamanoPagina();
  const uint64_t inicio = static_cast<uint64_t>(std::max<int64_t>(tamano, 0));
  std::vector<Trozo> trozos;
  for (uint64_t fin = inicio + n; fin > inicio;) {
    const uint64_t desde = std::max(inicio, (fin - 1) / pagina * pagina);
    trozos.push_back({static_cast<size_t>(desde - inicio), static_cast<size_t>(fin - desde)});
    fin = desde;
  }
  return trozos;
}

namespace {

// Every page size is a multiple of the smallest, 4 KiB.
constexpr uint64_t kPaginaMinima = 4096;
// How much of the file's end is looked at for a cut: more than the waiting lines of a
// long spell without a disk.
constexpr int64_t kColaRevisada = int64_t{1} << 20;

// Where, in `cola` (the file's bytes from `desde` on), an append killed half-way
// began: the first of a run of zeros that ends at a page boundary and is followed by
// bytes without a zero; in the page before the run, no zero either.
std::optional<size_t> InicioDelCorte(std::string_view cola, int64_t desde) {
  const size_t ultimo = cola.rfind('\0');
  if (ultimo == std::string_view::npos || ultimo + 1 == cola.size()) return std::nullopt;
  if ((static_cast<uint64_t>(desde) + ultimo + 1) % kPaginaMinima != 0) return std::nullopt;
  size_t inicio = ultimo;
  while (inicio > 0 && cola[inicio - 1] == '\0') --inicio;
  if (inicio == 0 && desde > 0) return std::nullopt;
  const size_t antes = inicio > kPaginaMinima ? inicio - kPaginaMinima : 0;
  if (cola.substr(antes, inicio - antes).find('\0') != std::string_view::npos) return std::nullopt;
  return inicio;
}

}  // namespace

bool DeshacerAgregadoCortado(const std::u16string& ruta) {
  if (TipoDeEntrada(ruta) != TipoEntrada::Archivo) return false;
  std::string cola;
  int64_t desde = 0;
  VersionArchivo version;
  try {
    LectorArchivo lector(ruta);
    const std::optional<VersionArchivo> v = lector.Version();
    if (!v || v->tamano <= 0) return false;
    desde = std::max<int64_t>(0, v->tamano - kColaRevisada);
    cola.resize(static_cast<size_t>(v->tamano - desde));
    size_t leidos = 0;
    while (leidos < cola.size()) {
      const size_t k = lector.LeerDesde(static_cast<uint64_t>(desde) + leidos, cola.data() + leidos,
                                        cola.size() - leidos);
      if (k == 0) return false;
      leidos += k;
    }
    version = *v;
  } catch (...) {
    return false;
  }
  const std::optional<size_t> inicio = InicioDelCorte(cola, desde);
  return inicio && AcortarSiEsLaVersion(ruta, desde + static_cast<int64_t>(*inicio), version);
}

}  // namespace plataforma
