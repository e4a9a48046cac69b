// The system sound player over PlaySoundW, heard through Wine's ALSA driver: the test
// run points ALSA's default device at a file (CAMBIOLO_SALIDA_SONIDO), so the samples
// can be compared with the WAV that was asked for.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "entorno.h"
#include "omitir.h"
#include "plataforma/sonido.h"
#include "wav_prueba.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SonidoWin : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* ruta = std::getenv("CAMBIOLO_SALIDA_SONIDO");
    if (!ruta || !*ruta) OMITIR_SI_FALTA("no sound device file (run the tests with ctest)");
    // The Unix path, through the drive Wine gives the root folder.
    salida = fs::path("Z:" + std::string(ruta));
    fs::remove(salida);
  }

  // What reached the device once `esperado` bytes did, or after 5 s.
  std::string Tocado(size_t esperado) const {
    for (int i = 0; i < 100 && LeerTodo(salida).size() < esperado; ++i)
      std::this_thread::sleep_for(50ms);
    return LeerTodo(salida);
  }

  EntornoTemporal e;
  fs::path salida;
};

TEST_F(SonidoWin, ElReproductorLlegaAlDispositivoConLasMuestrasDelArchivo) {
  const std::string muestras = MuestrasSierra(4000, 37, 10000);
  EscribirTodo(e.Raiz() / "Cambiolo.wav", Wav(muestras));
  auto reproductor = plataforma::CrearReproductorSistema();
  const auto inicio = std::chrono::steady_clock::now();
  reproductor->Reproducir((e.Raiz() / "Cambiolo.wav").u16string());
  // A coarse bound: it catches a call that waits for the sound, not a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s) << "starting a sound must not wait";
  EXPECT_EQ(Tocado(muestras.size()), muestras);
}

// A named pipe at the sound's name would hold whoever opens it until a writer comes:
// starting the sound returns at once all the same, and so does the next sound, which is
// heard.
TEST_F(SonidoWin, UnaTuberiaNoDetieneAlQueLlamaNiAlSonidoSiguiente) {
  const char* tuberia = std::getenv("CAMBIOLO_TUBERIA_SONIDO");
  if (!tuberia || !*tuberia) GTEST_SKIP() << "no named pipe (run the tests with ctest)";
  const fs::path ruta("Z:" + std::string(tuberia));
  auto reproductor = plataforma::CrearReproductorSistema();
  // Not std::async: its future would wait for a call stuck on the pipe.
  const std::string muestras = MuestrasSierra(4000, 37, 10000);
  EscribirTodo(e.Raiz() / "Cambiolo.wav", Wav(muestras));
  auto volvio = std::make_shared<std::atomic<bool>>(false);
  std::thread([&reproductor, ruta, volvio, wav = e.Raiz() / "Cambiolo.wav"] {
    reproductor->Reproducir(ruta.u16string());
    std::this_thread::sleep_for(200ms);
    reproductor->Reproducir(wav.u16string());
    *volvio = true;
  }).detach();
  const auto hasta = std::chrono::steady_clock::now() + 5s;
  while (!*volvio && std::chrono::steady_clock::now() < hasta) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(*volvio) << "starting a sound waits on the pipe";
  EXPECT_TRUE(Tocado(muestras.size()) == muestras) << "the next sound is heard";
  // A writer lets a reader stuck on it go, so that the call ends with the test.
  for (int i = 0; i < 100 && !*volvio; ++i) {
    const HANDLE h = ::CreateFileW(ruta.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace
