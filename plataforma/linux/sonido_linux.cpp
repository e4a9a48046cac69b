// Sounds through libcanberra, the freedesktop "play this file, don't wait" call.
// alsa/error.h uses va_list without including its header.
#include <cstdarg>

#include <alsa/error.h>
#include <canberra.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "plataforma/linux/descriptor.h"
#include "plataforma/sonido.h"
#include "plataforma/sonido_hilo.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

constexpr size_t kLargoMaximo = 250;

// ALSA's library writes every failure of its own to standard error, some sixteen lines
// per sound on a machine without a sound card, where libcanberra's ALSA driver tries
// each device in turn. Those lines are not the program's and say nothing the user can
// act on: a sound that cannot be played is silence, as on Windows. The handler is the
// library's, one for the whole process; only this file plays sounds.
void SinMensajesAlsa(const char*, int, const char*, int, const char*, ...) {}

// libcanberra is loaded at the first sound, not with the program: with the libraries it
// brings (Vorbis, Ogg, its cache's database, the module loader) it made seven more that
// every start mapped and searched through while binding symbols, for a sound that comes
// a minute later, or never. Without it a sound is silence, as when it cannot play.
struct Canberra {
  decltype(&ca_context_create) crear = nullptr;
  decltype(&ca_context_cancel) cancelar = nullptr;
  decltype(&ca_context_play) reproducir = nullptr;
  ca_context* contexto = nullptr;
};

template <typename F>
bool Tomar(void* biblioteca, const char* nombre, F& funcion) {
  funcion = reinterpret_cast<F>(dlsym(biblioteca, nombre));
  return funcion != nullptr;
}

// One context for the whole process, never destroyed, and the library never unloaded:
// destroying the context unloads the sound driver module while the driver's playback
// thread may still be running in it, which crashes the process (seen with the ALSA
// driver). The process's end releases it.
const Canberra* CanberraProceso() {
  static const Canberra* canberra = []() -> const Canberra* {
    // ALSA's library is the one its driver module will use (same name, same copy).
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
      decltype(&snd_lib_error_set_handler) fijar = nullptr;
      if (Tomar(alsa, "snd_lib_error_set_handler", fijar)) fijar(SinMensajesAlsa);
    }
    void* biblioteca = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) return nullptr;
    static Canberra c;
    if (!Tomar(biblioteca, "ca_context_create", c.crear) ||
        !Tomar(biblioteca, "ca_context_cancel", c.cancelar) ||
        !Tomar(biblioteca, "ca_context_play", c.reproducir) || c.crear(&c.contexto) != CA_SUCCESS)
      return nullptr;
    return &c;
  }();
  return canberra;
}

// Plays `ruta` through libcanberra, or the theme's sound when it cannot. Runs on the
// sound's own thread (sonido_hilo.h), the only one that may wait on the file.
void Tocar(const std::string& ruta) {
  const Canberra* ca = CanberraProceso();
  if (!ca) return;
  ca_context* ctx = ca->contexto;
  // One id for every change sound: a new change cuts off the previous one instead of
  // piling up on it.
  ca->cancelar(ctx, 1);
  // Only a plain file is played. O_NONBLOCK opens a named pipe without waiting for a
  // writer (a plain file ignores it), and fstat then tells what was opened; the driver
  // is handed this very file through /proc, so that nothing put under the name since
  // (a pipe, a device) is opened in its place.
  Descriptor fd = Abrir(ruta, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd && ::fstat(fd.Fd(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string abierto = "/proc/self/fd/" + std::to_string(fd.Fd());
    // The driver opens and reads the file before it returns, so a broken file fails
    // here and the sound theme can stand in for it.
    if (ca->reproducir(ctx, 1, CA_PROP_MEDIA_FILENAME, abierto.c_str(), CA_PROP_EVENT_DESCRIPTION,
                       "Cambio de precio", CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                       nullptr) == CA_SUCCESS)
      return;
  }
  fd.Cerrar();
  // "message-new-instant" is what the freedesktop theme calls a new message; themes
  // that lack it mostly still have "dialog-information".
  for (const char* evento : {"message-new-instant", "dialog-information"})
    if (ca->reproducir(ctx, 1, CA_PROP_EVENT_ID, evento, CA_PROP_EVENT_DESCRIPTION,
                       "Cambio de precio", nullptr) == CA_SUCCESS)
      return;
}

class ReproductorCanberra : public ReproductorSonido {
 public:
  // Returns at once: the file is opened and played on the sound's own thread.
  void Reproducir(const std::u16string& archivo) override {
    if (archivo.empty() || archivo.size() > kLargoMaximo) return;
    TocarEnHiloPropio(archivo, [](const std::u16string& ruta) { Tocar(Utf8(ruta)); });
  }
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorCanberra>();
}

}  // namespace plataforma
