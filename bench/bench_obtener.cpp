// One page fetch, as the refresh makes it, in a process of its own: start-up, TLS
// set-up, handshake, transfer and decoding all count, as they do for curl beside it.
// With a number of fetches, the same process fetches that many times in a row, as the
// running program does once a minute, and prints the CPU time of each fetch after the
// first (the first pays for what a running program has already set up).
// With --pausas it prints "listo" after the first fetch and "hecho" after the last, and
// waits for a line on standard input after each: a script measures what lies between
// from outside (medir_windows.sh, which adds what the fetches cost Wine's server).
// Usage: bench_obtener <address> [fetches] [--pausas]   (the CA comes from SSL_CERT_FILE)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "bench/cpu_proceso.h"
#include "plataforma/texto.h"
#include "red/HTTP.h"

using red::ObtenerPagina;

namespace {

// Tells the measuring script where it is and waits for it to go on.
void Pausa(const char* donde) {
  std::printf("%s\n", donde);
  std::fflush(stdout);
  char linea[16];
  // A closed input goes on as well.
  [[maybe_unused]] const char* leida = std::fgets(linea, sizeof linea, stdin);
}

// An empty page is an HTTP error status: it must not pass for a fetch.
bool Obtener(const char* direccion) {
  const std::u16string pagina = ObtenerPagina(plataforma::DesdeUtf8(direccion), 5);
  if (pagina.empty()) std::fprintf(stderr, "página vacía\n");
  return !pagina.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const bool pausas = argc == 4 && std::strcmp(argv[3], "--pausas") == 0;
  if (argc < 2 || argc > 4 || (argc == 4 && !pausas)) {
    std::fprintf(stderr, "uso: %s <dirección> [obtenciones] [--pausas]\n", argv[0]);
    return 2;
  }
  const int veces = argc >= 3 ? std::atoi(argv[2]) : 1;
  try {
    std::vector<double> cpu;
    for (int i = 0; i < veces; ++i) {
      const double antes = CpuProcesoMs();
      if (!Obtener(argv[1])) return 1;
      if (i > 0) cpu.push_back(CpuProcesoMs() - antes);
      if (pausas && i == 0) Pausa("listo");
    }
    if (pausas) Pausa("hecho");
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
