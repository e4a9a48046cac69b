// The system sound player over PlaySoundW, heard through Wine's ALSA driver: the test
// run points ALSA's default device at a file (CAMBIOLO_SALIDA_SONIDO), so the samples
// can be compared with the WAV that was asked for.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

}  // namespace
