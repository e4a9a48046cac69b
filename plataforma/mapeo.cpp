// The bytes of a mapped file and the memory after them, the same on every system over
// what each gives in archivos_so.h.
#include "plataforma/mapeo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "plataforma/archivos_so.h"

namespace plataforma {
namespace {

// Room left after a file's bytes for what is added to them: some thirty thousand
// journal lines. Memory that is not written to costs nothing on either system.
constexpr size_t kHolgura = size_t{1} << 20;

size_t Redondeado(size_t n) {
  const size_t grano = GranoDeMapeo();
  return (n + grano - 1) / grano * grano;
}

}  // namespace

BytesArchivo::BytesArchivo(std::string_view bytes) {
  if (bytes.empty()) return;
  propios_ = Redondeado(bytes.size() + kHolgura);
  datos_ = MapearRegion(nullptr, u"", 0, propios_);
  if (!datos_) throw std::bad_alloc();
  std::memcpy(datos_, bytes.data(), bytes.size());
  tamano_ = bytes.size();
}

BytesArchivo BytesArchivo::Tomar(char* base, size_t mapeados, size_t propios, size_t tamano) {
  BytesArchivo b;
  b.datos_ = base;
  b.mapeados_ = mapeados;
  b.propios_ = propios;
  b.tamano_ = tamano;
  return b;
}

BytesArchivo::BytesArchivo(BytesArchivo&& otro) noexcept
    : datos_(std::exchange(otro.datos_, nullptr)),
      tamano_(std::exchange(otro.tamano_, 0)),
      mapeados_(std::exchange(otro.mapeados_, 0)),
      propios_(std::exchange(otro.propios_, 0)) {}

BytesArchivo& BytesArchivo::operator=(BytesArchivo&& otro) noexcept {
  if (this != &otro) {
    Liberar();
    datos_ = std::exchange(otro.datos_, nullptr);
    tamano_ = std::exchange(otro.tamano_, 0);
    mapeados_ = std::exchange(otro.mapeados_, 0);
    propios_ = std::exchange(otro.propios_, 0);
  }
  return *this;
}

BytesArchivo::~BytesArchivo() {
  Liberar();
}

void BytesArchivo::Liberar() {
  if (datos_) LiberarRegion(datos_, mapeados_, propios_);
  datos_ = nullptr;
  tamano_ = mapeados_ = propios_ = 0;
}

void BytesArchivo::Agregar(std::string_view bytes) {
  if (bytes.empty()) return;
  if (tamano_ + bytes.size() > mapeados_ + propios_) {
    // No room left: everything moves to memory of its own, twice as large.
    BytesArchivo mas;
    mas.propios_ = Redondeado(2 * (tamano_ + bytes.size()) + kHolgura);
    mas.datos_ = MapearRegion(nullptr, u"", 0, mas.propios_);
    if (!mas.datos_) throw std::bad_alloc();
    if (tamano_) std::memcpy(mas.datos_, datos_, tamano_);
    mas.tamano_ = tamano_;
    *this = std::move(mas);
  }
  std::memcpy(datos_ + tamano_, bytes.data(), bytes.size());
  tamano_ += bytes.size();
}

// Maps the file up to its last whole block and reads only the rest, with room after it;
// a file the system will not map is read whole into memory of its own.
ContenidoArchivo LeerVersion(const std::u16string& ruta) {
  LectorArchivo lector(ruta);
  const std::optional<VersionArchivo> antes = lector.Version();
  const size_t tamano = antes ? static_cast<size_t>(std::max<int64_t>(antes->tamano, 0)) : 0;
  size_t mapeados = tamano / GranoDeMapeo() * GranoDeMapeo();
  size_t propios = Redondeado(tamano - mapeados + kHolgura);
  char* base = MapearRegion(&lector, ruta, mapeados, propios);
  if (!base && mapeados) {
    propios = Redondeado(tamano + kHolgura);
    mapeados = 0;
    base = MapearRegion(nullptr, ruta, 0, propios);
  }
  if (!base) throw std::bad_alloc();
  ContenidoArchivo c;
  c.bytes = BytesArchivo::Tomar(base, mapeados, propios, mapeados);
  // The rest, and whatever the file grew by meanwhile.
  size_t leidos = mapeados;
  char bloque[65536];
  for (;;) {
    const bool enSuLugar = c.bytes.Libre() > 0;
    const size_t k = lector.LeerDesde(leidos, enSuLugar ? c.bytes.Fin() : bloque,
                                      enSuLugar ? c.bytes.Libre() : sizeof bloque);
    if (k == 0) break;
    if (enSuLugar)
      c.bytes.Crecer(k);
    else
      c.bytes.Agregar(std::string_view(bloque, k));
    leidos += k;
  }
  const std::optional<VersionArchivo> despues = lector.Version();
  if (antes && despues && *antes == *despues && leidos == tamano) c.version = antes;
  return c;
}

}  // namespace plataforma
