// Large buffers straight from the system's virtual memory. Large pages would take a
// privilege (SeLockMemoryPrivilege) that ordinary accounts lack, so these are the usual
// pages, committed as they are first touched.
#include <windows.h>

#include "plataforma/memoria.h"

namespace plataforma {

void* ReservarMemoriaGrande(size_t bytes) {
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void LiberarMemoriaGrande(void* bloque, size_t) {
  ::VirtualFree(bloque, 0, MEM_RELEASE);
}

}  // namespace plataforma
