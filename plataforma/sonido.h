// Event sounds: start a WAV file and return at once.
#pragma once

#include <memory>
#include <string>

namespace plataforma {

class ReproductorSonido {
 public:
  virtual ~ReproductorSonido() = default;
  // Starts playing the file without waiting for it. Never throws; when the file is
  // missing or cannot be played, the desktop's own sound for a new message plays in its
  // place, as the Windows call falls back to the system's default sound.
  virtual void Reproducir(const std::u16string& archivo) = 0;
};

// The desktop's sound service. Paths longer than 250 characters are not played at all,
// neither the file nor the desktop's sound, as the Windows call refuses them.
std::unique_ptr<ReproductorSonido> CrearReproductorSistema();

}  // namespace plataforma
