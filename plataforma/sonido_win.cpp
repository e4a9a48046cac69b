#include <windows.h>
// After <windows.h>, whose types it uses.
#include <mmsystem.h>

#include "sonido.h"
#include "texto_win.h"

namespace plataforma {
namespace {

constexpr size_t kLargoMaximo = 250;

class ReproductorPlaySound : public ReproductorSonido {
 public:
  void Reproducir(const std::u16string& archivo) override {
    if (archivo.empty() || archivo.size() > kLargoMaximo) return;
    // SND_ASYNC returns at once and a new sound cuts off the one still playing.
    // SND_NODEFAULT: a missing file stays silent instead of playing the system's
    // default sound.
    ::PlaySoundW(W(archivo), nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
  }
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorPlaySound>();
}

}  // namespace plataforma
