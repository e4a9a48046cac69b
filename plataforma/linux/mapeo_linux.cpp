// A file mapped read-only and memory of the process's own right after it.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "plataforma/archivos_so.h"

namespace plataforma {
namespace {

// Another program may cut a mapped file short (a smaller file copied over it keeps its
// inode). Reading a page of the mapping past the new end then raises SIGBUS, which
// would end the program for a file it only reads. The page that faults is replaced by
// one of zeros of the process's own, and the read goes on: the bytes read as zeros
// until the file is read again, which the journal does before its next line, having
// seen the file change. Faults anywhere else go to whoever handled SIGBUS before.
struct Tramo {
  std::atomic<uintptr_t> desde{0};
  std::atomic<uintptr_t> hasta{0};
};
std::array<Tramo, 32> g_tramos;
struct sigaction g_anterior;
std::once_flag g_instalado;

void AlFallarUnaPagina(int senal, siginfo_t* info, void* contexto) {
  const auto direccion = reinterpret_cast<uintptr_t>(info->si_addr);
  for (const Tramo& t : g_tramos) {
    if (direccion < t.desde.load() || direccion >= t.hasta.load()) continue;
    const uintptr_t pagina = direccion / static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)) *
                             static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // mmap is a plain system call, safe here in practice though POSIX does not list it.
    if (::mmap(reinterpret_cast<void*>(pagina), static_cast<size_t>(::sysconf(_SC_PAGESIZE)),
               PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
      return;
  }
  if (g_anterior.sa_flags & SA_SIGINFO) {
    if (g_anterior.sa_sigaction) return g_anterior.sa_sigaction(senal, info, contexto);
  } else if (g_anterior.sa_handler != SIG_DFL && g_anterior.sa_handler != SIG_IGN) {
    return g_anterior.sa_handler(senal);
  }
  // The default: the same fault again, now ending the process as it would have.
  ::signal(SIGBUS, SIG_DFL);
}

void Vigilar(char* desde, size_t largo) {
  std::call_once(g_instalado, [] {
    struct sigaction accion {};
    accion.sa_sigaction = AlFallarUnaPagina;
    accion.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&accion.sa_mask);
    ::sigaction(SIGBUS, &accion, &g_anterior);
  });
  for (Tramo& t : g_tramos) {
    uintptr_t libre = 0;
    if (t.desde.compare_exchange_strong(libre, reinterpret_cast<uintptr_t>(desde))) {
      t.hasta.store(reinterpret_cast<uintptr_t>(desde) + largo);
      return;
    }
  }
  // More files mapped at once than the program ever keeps: that one goes unguarded.
}

void DejarDeVigilar(char* desde) {
  for (Tramo& t : g_tramos) {
    if (t.desde.load() != reinterpret_cast<uintptr_t>(desde)) continue;
    t.hasta.store(0);
    t.desde.store(0);
  }
}

}  // namespace

size_t GranoDeMapeo() {
  return static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

char* MapearRegion(const LectorArchivo* lector, const std::u16string&, size_t mapeados,
                   size_t propios) {
  // The whole run is taken as the process's own memory first, and the file is mapped
  // over its start: nothing else can come in between.
  void* base = ::mmap(nullptr, mapeados + propios, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  char* r = static_cast<char*>(base);
  if (mapeados > 0) {
    if (!lector || ::mmap(r, mapeados, PROT_READ, MAP_SHARED | MAP_FIXED,
                          static_cast<int>(lector->Abierto()), 0) == MAP_FAILED) {
      ::munmap(r, mapeados + propios);
      return nullptr;
    }
    Vigilar(r, mapeados);
  }
  return r;
}

void LiberarRegion(char* base, size_t mapeados, size_t propios) {
  if (mapeados > 0) DejarDeVigilar(base);
  ::munmap(base, mapeados + propios);
}

}  // namespace plataforma
