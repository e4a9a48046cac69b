// One page fetch, as the refresh makes it, in a process of its own: start-up, TLS
// set-up, handshake, transfer and decoding all count, as they do for curl beside it.
// With a number of fetches, the same process fetches that many times in a row, as the
// running program does once a minute, and prints the CPU time of each fetch after the
// first (the first pays for what a running program has already set up).
// Usage: bench_obtener <address> [fetches]   (the CA to trust comes from SSL_CERT_FILE)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "plataforma/texto.h"
#include "red/HTTP.h"

using red::ObtenerPagina;

namespace {

double CpuMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
         (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// An empty page is an HTTP error status: it must not pass for a fetch.
bool Obtener(const char* direccion) {
  const std::u16string pagina = ObtenerPagina(plataforma::DesdeUtf8(direccion), 5);
  if (pagina.empty()) std::fprintf(stderr, "página vacía\n");
  return !pagina.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "uso: %s <dirección> [obtenciones]\n", argv[0]);
    return 2;
  }
  const int veces = argc == 3 ? std::atoi(argv[2]) : 1;
  try {
    std::vector<double> cpu;
    for (int i = 0; i < veces; ++i) {
      const double antes = CpuMs();
      if (!Obtener(argv[1])) return 1;
      if (i > 0) cpu.push_back(CpuMs() - antes);
    }
    if (!cpu.empty()) {
      std::sort(cpu.begin(), cpu.end());
      std::printf("cpu_ms_por_obtencion mediana %.2f min %.2f max %.2f (%zu)\n",
                  cpu[cpu.size() / 2], cpu.front(), cpu.back(), cpu.size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
