#include "plataforma/memoria.h"

#include <sys/mman.h>

namespace plataforma {
namespace {

// Transparent huge pages come in 2 MiB; a mapping rounded up to them can be backed by
// them whole.
constexpr size_t kPaginaGrande = size_t{2} << 20;

size_t Redondeado(size_t bytes) {
  return (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
}

}  // namespace

void* ReservarMemoriaGrande(size_t bytes) {
  void* p = ::mmap(nullptr, Redondeado(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Filling a buffer takes one fault per 4 KiB page, which a virtual machine makes
  // dear (tens of microseconds each: some 0.3 s for 33 MB); huge pages take one fault
  // per 2 MiB. Where the system gives them only on request ("madvise", the usual
  // setting) this asks; where it never does, nothing changes.
  ::madvise(p, Redondeado(bytes), MADV_HUGEPAGE);
  return p;
}

void LiberarMemoriaGrande(void* bloque, size_t bytes) {
  ::munmap(bloque, Redondeado(bytes));
}

}  // namespace plataforma
