// Event sounds: start a WAV file and return at once.
#pragma once

#include <memory>
#include <string>

namespace plataforma {

class ReproductorSonido {
 public:
  virtual ~ReproductorSonido() = default;
  // Starts playing the file without waiting for it. Never throws; a file that is
  // missing or cannot be played is silently skipped.
  virtual void Reproducir(const std::u16string& archivo) = 0;
};

// The desktop's sound service. Paths longer than 250 characters are not played, as the
// Windows call refuses them.
std::unique_ptr<ReproductorSonido> CrearReproductorSistema();

}  // namespace plataforma
