// Reading and writing the emulated registry's hives: the text of hives with 1,000 and
// 20,000 values in one key and with 20,000 keys read and written again, and one key
// opened and one value written through ClaveRegistro on a hive file of about 1 MB.
// Every open and every write reads the whole hive, so these times add up at each
// refresh and at each start.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plataforma/registro.h"
#include "plataforma/registro_formato.h"

namespace {

namespace fs = std::filesystem;
using plataforma::ClaveRegistro;
using plataforma::Colmena;

const std::string kCabecera = "Windows Registry Editor Version 5.00\n\n";

// n values in one key, about 28 bytes a line.
std::string ColmenaDeValores(int n) {
  std::string t = kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex\\Cambiolo]\n";
  for (int i = 0; i < n; ++i) {
    const std::string numero = std::to_string(100000 + i);
    t += "\"Valor" + numero + "\"=\"precio " + numero + "\"\n";
  }
  return t + "\n";
}

// n keys below one parent, each with one number, about 60 bytes a key.
std::string ColmenaDeClaves(int n) {
  std::string t = kCabecera;
  for (int i = 0; i < n; ++i)
    t += "[HKEY_CURRENT_USER\\Software\\korvex\\C" + std::to_string(100000 + i) +
         "]\n\"v\"=dword:0000002a\n\n";
  return t;
}

void Medir(benchmark::State& state, const std::string& texto) {
  for (auto _ : state) {
    plataforma::ContenidoColmena c = plataforma::AnalizarColmena(texto);
    std::string escrito = plataforma::SerializarColmena(c);
    benchmark::DoNotOptimize(escrito);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(texto.size()));
  state.counters["bytes"] = static_cast<double>(texto.size());
}

void BM_LeerYEscribirValores(benchmark::State& state) {
  Medir(state, ColmenaDeValores(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LeerYEscribirValores)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LeerYEscribirClaves(benchmark::State& state) {
  Medir(state, ColmenaDeClaves(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LeerYEscribirClaves)->Arg(20000)->Unit(benchmark::kMillisecond);

// A hive file of 20,000 keys (about 1.2 MB) in a configuration folder of its own.
class ArchivoDeColmena {
 public:
  ArchivoDeColmena() {
    char plantilla[] = "/tmp/bench_registro.XXXXXX";
    if (!::mkdtemp(plantilla)) std::abort();
    raiz_ = plantilla;
    ::setenv("XDG_CONFIG_HOME", plantilla, 1);
    fs::create_directories(raiz_ / "korvex/registry");
    texto_ = ColmenaDeClaves(20000);
    std::ofstream(raiz_ / "korvex/registry/HKEY_CURRENT_USER.reg", std::ios::binary) << texto_;
  }
  ~ArchivoDeColmena() {
    std::error_code e;
    fs::remove_all(raiz_, e);
  }
  int64_t Bytes() const { return static_cast<int64_t>(texto_.size()); }

 private:
  fs::path raiz_;
  std::string texto_;
};

void BM_AbrirYLeerEnArchivoGrande(benchmark::State& state) {
  ArchivoDeColmena archivo;
  for (auto _ : state) {
    auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex\\C110000", false);
    if (!clave) {
      state.SkipWithError("key not found");
      break;
    }
    auto v = clave->Leer(u"v");
    benchmark::DoNotOptimize(v);
  }
  state.counters["bytes"] = static_cast<double>(archivo.Bytes());
}
BENCHMARK(BM_AbrirYLeerEnArchivoGrande)->Unit(benchmark::kMillisecond);

void BM_EscribirEnArchivoGrande(benchmark::State& state) {
  ArchivoDeColmena archivo;
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex\\C110000", false);
  if (!clave) {
    state.SkipWithError("key not found");
    return;
  }
  int n = 0;
  for (auto _ : state) clave->EscribirTexto(u"Escrito", std::u16string(1, u'a' + n++ % 26));
  state.counters["bytes"] = static_cast<double>(archivo.Bytes());
}
BENCHMARK(BM_EscribirEnArchivoGrande)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
