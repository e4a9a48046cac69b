// Sounds through libcanberra, the freedesktop "play this file, don't wait" call.
// alsa/error.h uses va_list without including its header.
#include <cstdarg>

#include <alsa/error.h>
#include <canberra.h>

#include <mutex>

#include "plataforma/sonido.h"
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

// One context for the whole process, never destroyed: destroying it unloads the
// sound driver module while the driver's playback thread may still be running in it,
// which crashes the process (seen with the ALSA driver). The process's end releases it.
ca_context* ContextoProceso() {
  static ca_context* contexto = [] {
    snd_lib_error_set_handler(SinMensajesAlsa);
    ca_context* c = nullptr;
    return ca_context_create(&c) == CA_SUCCESS ? c : nullptr;
  }();
  return contexto;
}

class ReproductorCanberra : public ReproductorSonido {
 public:
  void Reproducir(const std::u16string& archivo) override {
    if (archivo.empty() || archivo.size() > kLargoMaximo) return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> l(mutex);
    ca_context* ctx = ContextoProceso();
    if (!ctx) return;
    const std::string ruta = Utf8(archivo);
    // One id for every change sound: a new change cuts off the previous one instead of
    // piling up on it.
    ca_context_cancel(ctx, 1);
    // The driver opens and reads the file before it returns, so a missing or broken
    // file fails here and the sound theme can stand in for it.
    if (ca_context_play(ctx, 1, CA_PROP_MEDIA_FILENAME, ruta.c_str(), CA_PROP_EVENT_DESCRIPTION,
                        "Cambio de precio", CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                        nullptr) == CA_SUCCESS)
      return;
    // "message-new-instant" is what the freedesktop theme calls a new message; themes
    // that lack it mostly still have "dialog-information".
    for (const char* evento : {"message-new-instant", "dialog-information"})
      if (ca_context_play(ctx, 1, CA_PROP_EVENT_ID, evento, CA_PROP_EVENT_DESCRIPTION,
                          "Cambio de precio", nullptr) == CA_SUCCESS)
        return;
  }
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorCanberra>();
}

}  // namespace plataforma
