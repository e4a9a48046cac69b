// Stand-ins that tests hand to the code in place of the system's clock and sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/reloj.h"
#include "plataforma/sonido.h"

// A clock that says what the test sets: the wall time `momento` and the steady count
// `segundos` (moved by the tests of how current the prices are).
class RelojFijo : public plataforma::Reloj {
 public:
  RelojFijo() = default;
  explicit RelojFijo(plataforma::FechaHora m) : momento(m) {}
  plataforma::FechaHora Ahora() const override { return momento; }
  int64_t Segundos() const override { return segundos; }

  plataforma::FechaHora momento{2025, 3, 14, 10, 25, 0};
  int64_t segundos = 1000;
};

// Keeps the name of every file it was asked to play, in order.
class ReproductorGrabador : public plataforma::ReproductorSonido {
 public:
  std::vector<std::u16string> reproducidos;
  void Reproducir(const std::u16string& archivo) override { reproducidos.push_back(archivo); }
};
