// The system sound player, played through ALSA into a file so the samples can be
// compared with the WAV that was asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "entorno.h"
#include "sonido.h"
#include "texto.h"

namespace fs = std::filesystem;

namespace {

std::string Wav(const std::string& muestras) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  return "RIFF" + u32(36 + muestras.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
         u32(16000) + u16(2) + u16(16) + "data" + u32(muestras.size()) + muestras;
}

class Sonido : public ::testing::Test {
 protected:
  void SetUp() override {
    salida = e.Raiz() / "salida.raw";
    EscribirTodo(e.Raiz() / "asound.conf",
                 "pcm.nulo { type null }\n"
                 "pcm.!default { type file slave.pcm \"nulo\" file \"" +
                     salida.string() + "\" format \"raw\" }\n");
    e.Fijar("CANBERRA_DRIVER", "alsa");
    e.Fijar("ALSA_CONFIG_PATH", (e.Raiz() / "asound.conf").string());
  }
  EntornoTemporal e;
  fs::path salida;
};

TEST_F(Sonido, ElReproductorLlegaAAlsaConLasMuestrasDelArchivo) {
  std::string muestras;
  for (int i = 0; i < 4000; ++i) {
    int16_t v = static_cast<int16_t>((i * 37) % 20000 - 10000);
    muestras.append(reinterpret_cast<const char*>(&v), 2);
  }
  EscribirTodo(e.Raiz() / "Cambiolo.wav", Wav(muestras));
  auto reproductor = plataforma::CrearReproductorSistema();
  const auto inicio = std::chrono::steady_clock::now();
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "Cambiolo.wav").string()));
  // A coarse bound: it catches a call that hangs on the sound service, not a slow
  // machine (under a loaded build 400 ms was missed with nothing wrong).
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5))
      << "starting a sound must not wait for it";
  for (int i = 0; i < 100 && LeerTodo(salida).size() < muestras.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(LeerTodo(salida), muestras);
}

TEST_F(Sonido, ArchivoAusenteORutaLargaNoFallanNiSuenan) {
  auto reproductor = plataforma::CrearReproductorSistema();
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "no-existe.wav").string()));
  // A playable file whose path is longer than 250 characters.
  const fs::path carpeta = e.Raiz() / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(carpeta);
  EscribirTodo(carpeta / "Cambiolo.wav", Wav(std::string(2000, '\1')));
  ASSERT_GT((carpeta / "Cambiolo.wav").string().size(), 250u);
  reproductor->Reproducir(plataforma::DesdeUtf8((carpeta / "Cambiolo.wav").string()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(salida) && fs::file_size(salida) > 0);
}

}  // namespace
