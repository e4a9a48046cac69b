// Stand-ins for what the core is given from outside: a clock the test sets and moves,
// and a sound player that only records what it was asked to play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reloj.h"
#include "sonido.h"

class RelojFijo : public plataforma::Reloj {
 public:
  plataforma::FechaHora momento{2025, 3, 14, 10, 25, 0};
  int64_t segundos = 1000;  // moved by the tests of how current the prices are
  plataforma::FechaHora Ahora() const override { return momento; }
  int64_t Segundos() const override { return segundos; }
};

class ReproductorGrabador : public plataforma::ReproductorSonido {
 public:
  std::vector<std::u16string> reproducidos;
  void Reproducir(const std::u16string& archivo) override { reproducidos.push_back(archivo); }
};
