// What `cambiolo --estado` costs the running program and a status bar: the record left
// at each refresh that gives both prices (a small file replaced by a rename, unflushed)
// beside the same replace flushed as the settings file's is, and the bar's question over
// a journal of 1,000 and of 100,000 lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cotizador/nucleo/ResumenEstado.h"
#include "plataforma/archivos.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own under $TMPDIR (else /tmp), on the disk the bench runs on.
fs::path Carpeta() {
  const char* tmp = std::getenv("TMPDIR");
  std::string plantilla = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-estado-XXXXXX";
  return fs::path(::mkdtemp(plantilla.data()));
}

const cotizador::nucleo::Confirmacion kConfirmacion{
    1020, 1075, {2025, 3, 14, 10, 25, 0}, -10800, 60};

void BM_ConfirmacionSinEsperarDisco(benchmark::State& estado) {
  const fs::path carpeta = Carpeta();
  const std::u16string ruta = plataforma::DesdeUtf8(carpeta.string());
  for (auto _ : estado)
    benchmark::DoNotOptimize(cotizador::nucleo::GrabarConfirmacion(ruta, kConfirmacion));
  fs::remove_all(carpeta);
}
BENCHMARK(BM_ConfirmacionSinEsperarDisco)->Unit(benchmark::kMicrosecond);

// The same bytes replaced as every other file of the program is: flushed, folder too.
void BM_ConfirmacionEsperandoAlDisco(benchmark::State& estado) {
  const fs::path carpeta = Carpeta();
  const std::u16string ruta =
      cotizador::nucleo::ArchivoConfirmacion(plataforma::DesdeUtf8(carpeta.string()));
  const std::string bytes = cotizador::nucleo::TextoConfirmacion(kConfirmacion);
  for (auto _ : estado) benchmark::DoNotOptimize(plataforma::ReemplazarArchivo(ruta, bytes));
  fs::remove_all(carpeta);
}
BENCHMARK(BM_ConfirmacionEsperandoAlDisco)->Unit(benchmark::kMicrosecond);

// The whole answer (record, journal, move, JSON) over a journal of n lines.
void BM_ResponderJson(benchmark::State& estado) {
  const fs::path carpeta = Carpeta();
  const std::u16string ruta = plataforma::DesdeUtf8(carpeta.string());
  cotizador::nucleo::GrabarConfirmacion(ruta, kConfirmacion);
  {
    std::ofstream memo(carpeta / "memo.txt", std::ios::binary);
    for (int64_t i = 0; i < estado.range(0); ++i)
      memo << "14/03 10:" << (10 + i % 50) << " VENTA " << 1000 + i % 90 << " -> " << 1001 + i % 90
           << "\r\n";
  }
  const auto reloj = plataforma::RelojSistema();
  for (auto _ : estado)
    benchmark::DoNotOptimize(
        cotizador::nucleo::ResponderEstado(cotizador::nucleo::OpcionEstado::Json, ruta, *reloj)
            .salida);
  fs::remove_all(carpeta);
}
BENCHMARK(BM_ResponderJson)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
