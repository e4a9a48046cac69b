// The tray icon's model, for any front: at each size the tray asks for, either the
// selling price's digits under the sign of the move on a rounded background, or the
// logo with the sign on a badge in its corner (the logo alone without a price); all of
// it grey while the prices are stale. Sizes and places in pixels of the icon itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

namespace cotizador::nucleo::presentacion {

// The sizes a tray asks for: 16 and 22 to 24 on most panels, 32 and up on large ones or
// at a higher scale.
const std::vector<int>& LadosIconoBandeja();

// The digits are drawn only where they stand at least this tall: below it a tray shows
// a smudge, and the sign on the logo says more.
inline constexpr double kAltoMinimoDigitos = 6.0;

// The background under the digits and the badge's: dark enough under white at any size;
// the sign, not the colour, tells the way.
Rgb FondoIcono(Sentido sentido);
inline constexpr Rgb kColorSignoYDigitos = 0xffffff;

struct RectanguloReal {
  double x = 0, y = 0, ancho = 0, alto = 0;
  bool operator==(const RectanguloReal&) const = default;
};

// The icon with the digits, at `lado` pixels.
struct GeometriaDigitos {
  double radio = 0;            // of the rounded background, which fills the icon
  RectanguloReal signo;        // the sign, centred along the top
  RectanguloReal zonaDigitos;  // what is left below it: the digits' ink is centred here
};
GeometriaDigitos GeometriaConDigitos(int lado);

// How the front's font draws the digits, measured at 100 pixels.
struct MedidaCifras {
  double avance = 0;       // a figure's advance (the digits share one)
  double anchoTinta = 0;   // the widest figure's ink
  double arribaTinta = 0;  // the ink's top above the baseline
  double altoTinta = 0;    // the ink's height, from its top to its bottom
};

// Figures are drawn no narrower than this share of their own width, and brought no
// closer than this many pixels at 32 (in proportion at other sizes, half a pixel at
// the least), however many there are: further, a figure stops being read as itself.
inline constexpr double kEstrechoMinimo = 0.5;
inline constexpr double kHuecoMinimo32 = 1.0;

// The digits laid out in the icon's zone for them: as tall as the zone allows and as
// far as they can still be read, each figure narrowed and the figures set closer than
// the font has them, where that is what lets them fit. A front draws figure i with the
// font at `tamano` pixels, squeezed across to `escala` of its width, its own ink
// centred on `centros[i]`, on the baseline `base`.
struct CifrasIcono {
  int tamano = 0;
  double escala = 1;
  double base = 0;
  std::vector<double> centros;
  double anchoFigura = 0;  // a figure's ink box as drawn, the widest one's
  double hueco = 0;        // between two figures' ink boxes
};
// Nothing when the figures would stand shorter than kAltoMinimoDigitos (or nothing was
// measured): the front draws the logo with the sign instead.
std::optional<CifrasIcono> DisponerCifras(int lado, size_t cifras, const MedidaCifras& m);

// The logo with the badge, at `lado` pixels.
struct GeometriaInsignia {
  RectanguloReal circulo;  // the badge, in the lower right corner
  double borde = 1;        // its white outline's width
  RectanguloReal signo;    // the sign inside it
};
GeometriaInsignia GeometriaConSigno(int lado);

// The digits drawn for a selling price.
std::u16string DigitosIcono(int64_t venta);

// Stale prices: a grey level for a pixel's own grey (0–255), lighter, so that the icon
// is still told apart from the panel.
constexpr uint8_t GrisVencido(int gris) {
  return static_cast<uint8_t>(60 + gris * 180 / 255);
}

}  // namespace cotizador::nucleo::presentacion
