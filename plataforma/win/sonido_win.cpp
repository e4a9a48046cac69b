#include <windows.h>
// After <windows.h>, whose types it uses.
#include <mmsystem.h>

#include "plataforma/sonido.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

constexpr size_t kLargoMaximo = 250;

class ReproductorPlaySound : public ReproductorSonido {
 public:
  void Reproducir(const std::u16string& archivo) override {
    if (archivo.empty() || archivo.size() > kLargoMaximo) return;
    // SND_ASYNC returns at once and a new sound cuts off the one still playing. Without
    // SND_NODEFAULT a file that is missing or cannot be played gives the system's
    // default sound in its place, which is what the Linux side gives too.
    ::PlaySoundW(W(archivo), nullptr, SND_ASYNC | SND_FILENAME);
  }
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorPlaySound>();
}

}  // namespace plataforma
