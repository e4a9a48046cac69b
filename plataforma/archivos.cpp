// The file helpers that are the same on every system, over what each system gives in
// archivos_so.h.
#include <algorithm>

#include "plataforma/archivos_so.h"

namespace plataforma {
namespace {

// The whole file, read straight into `bytes`; with `cuartos` > 0 it has room for its
// size over `cuartos` more bytes. The version read, unless the file changed meanwhile.
template <typename Bytes>
std::optional<VersionArchivo> Leer(const std::u16string& ruta, int cuartos, Bytes& bytes) {
  LectorArchivo lector(ruta);
  const std::optional<VersionArchivo> antes = lector.Version();
  const size_t tamano = antes ? static_cast<size_t>(std::max<int64_t>(antes->tamano, 0)) : 0;
  bytes.clear();
  bytes.reserve(tamano + (cuartos > 0 ? tamano / cuartos + 4096 : 0));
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
  const std::optional<VersionArchivo> despues = lector.Version();
  if (antes && despues && *antes == *despues && leidos == tamano) return antes;
  return std::nullopt;
}

}  // namespace

std::string LeerBytes(const std::u16string& ruta) {
  std::string bytes;
  Leer(ruta, 0, bytes);
  return bytes;
}

ContenidoArchivo LeerVersion(const std::u16string& ruta) {
  ContenidoArchivo c;
  c.version = Leer(ruta, 4, c.bytes);
  return c;
}

// The kernel copies a write into a file one page at a time and makes each page's part
// visible (the size grows) before it takes the next; a process killed between two
// pages ends the write there, leaving the bytes cut. Within one page there is no such
// point. Windows promises nothing about a write whose process ends in the middle of it,
// and gets the same rule.
bool CabeEnLaUltimaPagina(int64_t tamano, size_t n) {
  const uint64_t pagina = TamanoPagina();
  return n <= pagina - static_cast<uint64_t>(tamano) % pagina;
}

}  // namespace plataforma
