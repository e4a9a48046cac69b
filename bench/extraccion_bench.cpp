// Extraction of both prices from a 1 MiB page whose markers sit at the end, beside a
// plain memmem scan for the same two markers (the limit to approach) and the standard
// library's find of them (what the extraction used before its own marker search).
#include <benchmark/benchmark.h>
#include <string.h>

#include <string>

#include "cotizador/nucleo/Extraccion.h"

using cotizador::nucleo::ExtraerPrecio;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorVenta;

namespace {

std::u16string PaginaGrande() {
  std::u16string p;
  p.reserve(1 << 20);
  const std::u16string relleno = u"<div class=\"fila\"><span>dato</span></div>\n";
  while (p.size() + relleno.size() < (1u << 20) - 400) p += relleno;
  p += std::u16string(kMarcadorCompra) + u"1020</div></div>";
  p += std::u16string(kMarcadorVenta) + u"1060</div></div>";
  return p;
}

void BM_ExtraerAmbosPrecios(benchmark::State& state) {
  const std::u16string pagina = PaginaGrande();
  for (auto _ : state) {
    auto compra = ExtraerPrecio(pagina, kMarcadorCompra);
    auto venta = ExtraerPrecio(pagina, kMarcadorVenta);
    benchmark::DoNotOptimize(compra);
    benchmark::DoNotOptimize(venta);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 *
                          static_cast<int64_t>(pagina.size() * sizeof(char16_t)));
}
BENCHMARK(BM_ExtraerAmbosPrecios);

void BM_MemmemReferencia(benchmark::State& state) {
  const std::u16string pagina = PaginaGrande();
  for (auto _ : state) {
    for (auto marcador : {kMarcadorCompra, kMarcadorVenta}) {
      const void* p = memmem(pagina.data(), pagina.size() * sizeof(char16_t), marcador.data(),
                             marcador.size() * sizeof(char16_t));
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 *
                          static_cast<int64_t>(pagina.size() * sizeof(char16_t)));
}
BENCHMARK(BM_MemmemReferencia);

void BM_FindReferencia(benchmark::State& state) {
  const std::u16string pagina = PaginaGrande();
  for (auto _ : state) {
    for (auto marcador : {kMarcadorCompra, kMarcadorVenta}) {
      auto p = std::u16string_view(pagina).find(marcador);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 *
                          static_cast<int64_t>(pagina.size() * sizeof(char16_t)));
}
BENCHMARK(BM_FindReferencia);

}  // namespace

BENCHMARK_MAIN();
