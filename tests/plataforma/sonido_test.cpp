// The system sound player, played through ALSA into a file so the samples can be
// compared with the WAV that was asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "entorno.h"
#include "plataforma/sonido.h"
#include "plataforma/sonido_hilo.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "wav_prueba.h"

namespace fs = std::filesystem;

namespace {

class Sonido : public ::testing::Test {
 protected:
  void SetUp() override {
    salida = e.Raiz() / "salida.raw";
    EscribirTodo(e.Raiz() / "asound.conf",
                 "pcm.nulo { type null }\n"
                 "pcm.!default { type file slave.pcm \"nulo\" file \"" +
                     salida.string() + "\" format \"raw\" truncate false }\n");
    e.Fijar("CANBERRA_DRIVER", "alsa");
    e.Fijar("ALSA_CONFIG_PATH", (e.Raiz() / "asound.conf").string());
  }
  EntornoTemporal e;
  fs::path salida;
};

TEST_F(Sonido, ElReproductorLlegaAAlsaConLasMuestrasDelArchivo) {
  const std::string muestras = MuestrasSierra(4000, 37, 10000);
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

// The sound libraries cost a start nothing: they come with the first sound, on the
// sound's own thread.
TEST_F(Sonido, LasBibliotecasLleganConElPrimerSonido) {
  EscribirTodo(e.Raiz() / "Cambiolo.wav", Wav(MuestrasSierra(400, 37, 10000)));
  auto reproductor = plataforma::CrearReproductorSistema();
  EXPECT_FALSE(Mapeado("libcanberra.so"));
  EXPECT_FALSE(Mapeado("libasound.so"));
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "Cambiolo.wav").string()));
  for (int i = 0; i < 100 && !(Mapeado("libcanberra.so") && Mapeado("libasound.so")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(Mapeado("libcanberra.so"));
  EXPECT_TRUE(Mapeado("libasound.so"));
}

// A sound theme of our own in the user's data folder, the only folder searched, so
// that what the theme stands in with is known sample by sample.
class SonidoDelTema : public Sonido {
 protected:
  void SetUp() override {
    Sonido::SetUp();
    e.Fijar("XDG_DATA_DIRS", (e.Raiz() / "sin-temas").string());
    tema = e.Datos() / "sounds" / "freedesktop";
    fs::create_directories(tema / "stereo");
    EscribirTodo(tema / "index.theme",
                 "[Sound Theme]\nName=Freedesktop\nDirectories=stereo\n\n"
                 "[stereo]\nOutputProfile=stereo\n");
  }

  std::string Tocado(size_t esperado) const {
    for (int i = 0; i < 100 && LeerTodo(salida).size() < esperado; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return LeerTodo(salida);
  }

  fs::path tema;
  const std::string mensaje = MuestrasSierra(3000, 41, 8000);
  const std::string informacion = MuestrasSierra(3000, 13, 8000);
};

// No Cambiolo.wav, or one that cannot be played: the theme's sound for a new message.
TEST_F(SonidoDelTema, SinArchivoOConUnoRotoSuenaElMensajeDelTema) {
  EscribirTodo(tema / "stereo" / "message-new-instant.wav", Wav(mensaje));
  EscribirTodo(tema / "stereo" / "dialog-information.wav", Wav(informacion));
  auto reproductor = plataforma::CrearReproductorSistema();
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "no-existe.wav").string()));
  EXPECT_EQ(Tocado(mensaje.size()), mensaje);

  fs::remove(salida);
  EscribirTodo(e.Raiz() / "roto.wav", "RIFF esto no es un WAV");
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "roto.wav").string()));
  EXPECT_EQ(Tocado(mensaje.size()), mensaje);
}

// A named pipe at the sound's name (or a link to one) would hold whoever opens it until
// a writer comes: starting the sound returns at once all the same, the pipe is never
// opened to be read, and the theme's sound stands in for a file that cannot be played.
TEST_F(SonidoDelTema, UnaTuberiaNoSeAbreNiDetieneAlQueLlama) {
  EscribirTodo(tema / "stereo" / "message-new-instant.wav", Wav(mensaje));
  const fs::path tuberia = e.Raiz() / "tuberia";
  ASSERT_EQ(::mkfifo(tuberia.c_str(), 0600), 0);
  fs::create_symlink(tuberia, e.Raiz() / "enlace.wav");
  auto reproductor = plataforma::CrearReproductorSistema();
  for (const char* nombre : {"tuberia", "enlace.wav"}) {
    SCOPED_TRACE(nombre);
    fs::remove(salida);
    const std::u16string ruta = plataforma::DesdeUtf8((e.Raiz() / nombre).string());
    auto llamada = std::async(std::launch::async, [&] { reproductor->Reproducir(ruta); });
    const bool volvio = llamada.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(volvio) << "starting a sound waits on the pipe";
    EXPECT_TRUE(Tocado(mensaje.size()) == mensaje) << "the theme's sound stands in";
    // A writer that does not wait finds no reader: nobody holds the pipe open.
    const int escritor = ::open(tuberia.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(escritor, -1) << "the pipe was opened to be read";
    EXPECT_EQ(errno, ENXIO);
    if (escritor >= 0) ::close(escritor);
    // A reader stuck on it gets its end of file, so that the call ends with the test.
    while (!volvio && llamada.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (const int fd = ::open(tuberia.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
        ::close(fd);
  }
}

TEST_F(SonidoDelTema, UnTemaSinMensajeDaSuSonidoDeInformacion) {
  EscribirTodo(tema / "stereo" / "dialog-information.wav", Wav(informacion));
  auto reproductor = plataforma::CrearReproductorSistema();
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "no-existe.wav").string()));
  EXPECT_EQ(Tocado(informacion.size()), informacion);
}

// A path the Windows call refuses is not played at all, not even the theme's sound; and
// with no theme sound either, a missing file is silence, not a failure.
TEST_F(SonidoDelTema, RutaLargaOSinTemaNoFallanNiSuenan) {
  auto reproductor = plataforma::CrearReproductorSistema();
  EscribirTodo(tema / "stereo" / "message-new-instant.wav", Wav(mensaje));
  // A playable file whose path is longer than 250 characters.
  const fs::path carpeta = e.Raiz() / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(carpeta);
  EscribirTodo(carpeta / "Cambiolo.wav", Wav(std::string(2000, '\1')));
  ASSERT_GT((carpeta / "Cambiolo.wav").string().size(), 250u);
  reproductor->Reproducir(plataforma::DesdeUtf8((carpeta / "Cambiolo.wav").string()));
  reproductor->Reproducir(plataforma::DesdeUtf8((carpeta / "no-existe.wav").string()));
  fs::remove(tema / "stereo" / "message-new-instant.wav");
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "no-existe.wav").string()));
  // Once the player is done with those calls, a sound asked for after them, into an
  // output file that is only added to, comes out alone: none of them played anything.
  ASSERT_TRUE(plataforma::EsperarSonidosTomados(std::chrono::seconds(10)));
  const std::string marca = MuestrasSierra(2000, 29, 6000);
  EscribirTodo(e.Raiz() / "marca.wav", Wav(marca));
  reproductor->Reproducir(plataforma::DesdeUtf8((e.Raiz() / "marca.wav").string()));
  for (int i = 0; i < 100 && LeerTodo(salida).size() < marca.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(LeerTodo(salida), marca) << "only the last sound reached the device";
}

// On a machine without a sound card the sound is silence, and standard error carries
// none of ALSA's own complaints: the real sound path in a process of its own, with
// ALSA's stock configuration pointed at a card that is not there.
TEST_F(Sonido, SinTarjetaNadaDeAlsaEnLaSalidaDeErrores) {
  const fs::path configuracion = e.Raiz() / "sin-tarjeta.conf";
  EscribirTodo(configuracion,
               "</usr/share/alsa/alsa.conf>\ndefaults.pcm.card 31\ndefaults.ctl.card 31\n");
  EscribirTodo(e.Raiz() / "Cambiolo.wav", Wav(MuestrasSierra(4000, 37, 10000)));
  const fs::path errores = e.Raiz() / "errores.txt";
  ProcesoPrueba p(CarpetaBinarios() / "reproducir_sonido",
                  {{"CANBERRA_DRIVER", "alsa"},
                   {"ALSA_CONFIG_PATH", configuracion.string()},
                   {"HOME", e.Raiz().string()}},
                  {(e.Raiz() / "Cambiolo.wav").string(), errores.string()});
  ASSERT_EQ(p.Esperar(std::chrono::seconds(30)), 0);
  EXPECT_EQ(LeerTodo(errores), "");
}

}  // namespace
