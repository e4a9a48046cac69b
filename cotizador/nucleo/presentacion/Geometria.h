// Colours and places as the presentation layer gives them to every front: colours as
// RGB numbers, places in 96-DPI pixels (or a screen's own, where a front hands those in).
#pragma once

#include <cstdint>

namespace cotizador::nucleo::presentacion {

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
constexpr uint8_t Rojo(Rgb c) {
  return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t Verde(Rgb c) {
  return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t Azul(Rgb c) {
  return static_cast<uint8_t>(c);
}

struct Punto {
  double x = 0, y = 0;
};

// A rectangle of whole pixels; its right and bottom edges are the last pixels inside it
// (x + ancho - 1, y + alto - 1), as the chart's grid and scale count them.
struct Rectangulo {
  int x = 0, y = 0, ancho = 0, alto = 0;
  int Derecha() const { return x + ancho - 1; }
  int Abajo() const { return y + alto - 1; }
  bool Contiene(int px, int py) const {
    return px >= x && px <= Derecha() && py >= y && py <= Abajo();
  }
  bool operator==(const Rectangulo&) const = default;
};

}  // namespace cotizador::nucleo::presentacion
