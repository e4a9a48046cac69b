// A file's bytes placed in memory as they are first read, and memory of the process's
// own right after them.
//
// A file mapping (a section and its view) would do the first part, but Windows then
// refuses to cut the file short for as long as the view stays: no editor could save
// the journal over itself, and no backup could be copied over it, while the program
// runs. So the addresses are only reserved, and the first read of each block of them
// faults; the fault is handled here by committing the block and reading the file's
// bytes into it, the file opened by its name for that read alone. Nothing is held open
// in between, so others may write, cut short, rename or delete the file at any time.
// What they did shows in the blocks read after it (past a new end, zeros), until the
// journal, having seen the file change, reads it again.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/archivos_so.h"
#include "plataforma/win/manejador.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

// Read at once on a fault: 64 KiB, some two thousand journal lines.
constexpr size_t kBloque = size_t{64} << 10;

struct Region {
  char* base;
  size_t mapeados;
  std::u16string ruta;
};

std::mutex g_mutex;
std::vector<Region> g_regiones;
std::once_flag g_instalado;

size_t TamanoDePagina() {
  SYSTEM_INFO sistema;
  ::GetSystemInfo(&sistema);
  return sistema.dwPageSize;
}

// Commits the block of `r` around `direccion` and reads the file's bytes into it.
bool Traer(const Region& r, const char* direccion) {
  const size_t desde = static_cast<size_t>(direccion - r.base) / kBloque * kBloque;
  const size_t largo = std::min(kBloque, r.mapeados - desde);
  char* bloque = r.base + desde;
  if (!::VirtualAlloc(bloque, largo, MEM_COMMIT, PAGE_READWRITE)) return false;
  const Manejador h(::CreateFileW(W(r.ruta), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A file gone or cut short leaves zeros, as committed memory starts.
  for (size_t hecho = 0; h && hecho < largo;) {
    OVERLAPPED donde{};
    const uint64_t posicion = desde + hecho;
    donde.Offset = static_cast<DWORD>(posicion);
    donde.OffsetHigh = static_cast<DWORD>(posicion >> 32);
    DWORD leidos = 0;
    if (!::ReadFile(h.Get(), bloque + hecho, static_cast<DWORD>(largo - hecho), &leidos, &donde) ||
        leidos == 0)
      break;
    hecho += leidos;
  }
  DWORD antes;
  ::VirtualProtect(bloque, largo, PAGE_READONLY, &antes);
  return true;
}

LONG CALLBACK AlFallarUnaPagina(EXCEPTION_POINTERS* e) {
  if (e->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
      e->ExceptionRecord->NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  // The second parameter is the address that could not be reached.
  const char* direccion =
      reinterpret_cast<const char*>(e->ExceptionRecord->ExceptionInformation[1]);
  std::lock_guard<std::mutex> l(g_mutex);
  for (const Region& r : g_regiones) {
    if (direccion < r.base || direccion >= r.base + r.mapeados) continue;
    MEMORY_BASIC_INFORMATION info;
    // A block already brought in faults only for a write, which is a fault of its own.
    if (::VirtualQuery(direccion, &info, sizeof info) && info.State == MEM_COMMIT)
      return EXCEPTION_CONTINUE_SEARCH;
    return Traer(r, direccion) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

size_t GranoDeMapeo() {
  return TamanoDePagina();
}

char* MapearRegion(const LectorArchivo* lector, const std::u16string& ruta, size_t mapeados,
                   size_t propios) {
  if (!lector) mapeados = 0;
  // One reservation: the file's part is committed block by block as it is read, the
  // memory of its own at once.
  char* base =
      static_cast<char*>(::VirtualAlloc(nullptr, mapeados + propios, MEM_RESERVE, PAGE_NOACCESS));
  if (!base) return nullptr;
  if (!::VirtualAlloc(base + mapeados, propios, MEM_COMMIT, PAGE_READWRITE)) {
    ::VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  if (mapeados > 0) {
    std::call_once(g_instalado, [] { ::AddVectoredExceptionHandler(1, AlFallarUnaPagina); });
    std::lock_guard<std::mutex> l(g_mutex);
    g_regiones.push_back({base, mapeados, ruta});
  }
  return base;
}

void LiberarRegion(char* base, size_t mapeados, size_t) {
  if (mapeados > 0) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::erase_if(g_regiones, [base](const Region& r) { return r.base == base; });
  }
  ::VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace plataforma
