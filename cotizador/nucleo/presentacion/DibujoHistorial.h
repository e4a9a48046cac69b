// The history chart laid out for a front to paint: every line, bar, dot and text with its
// place in 96-DPI pixels and its colour as an RGB number, in the order they are painted
// (each over the ones before). The front hands in how its font measures text.
//
// A step line per price, a grid and a cursor are all there is: thinning the steps to what
// each pixel column can show (PuntosVisibles) keeps a journal of a million lines quick,
// where a chart library's series would keep every point as an object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/presentacion/ModeloHistorial.h"

namespace cotizador::nucleo::presentacion {

// The two prices' colours, RGB.
inline constexpr uint32_t kColorCompra = 0x1f5fbf;
inline constexpr uint32_t kColorVenta = 0xc0392b;
// The gap's, when the chart shows it.
inline constexpr uint32_t kColorBrecha = 0x6a3d9a;

// How the front's font measures text, in 96-DPI pixels.
struct MedidaTexto {
  std::function<int(std::u16string_view)> ancho;  // the advance of a text
  int alto = 0;                                   // a line's height
  int ascenso = 0;                                // from the top of a line to its baseline
};

// Text whose baseline starts at `base`.
struct TextoEnPunto {
  std::u16string texto;
  Punto base;
  uint32_t color = 0;
};

// Text on one line inside a box.
struct TextoEnCaja {
  enum class Alineacion { Centro, DerechaCentradoEnAlto };
  std::u16string texto;
  Rectangulo caja;
  Alineacion alineacion = Alineacion::Centro;
  uint32_t color = 0;
};

// A one-pixel line between two pixels, both drawn.
struct Linea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t color = 0;
};

// A filled area between two corners, edges on pixel boundaries or between them.
struct Barra {
  double izquierda = 0, arriba = 0, derecha = 0, abajo = 0;
};

struct DibujoHistorial {
  uint32_t fondo = 0xffffff;  // the whole chart, first

  // Each price's name after a sample of its colour, above the plot.
  struct Leyenda {
    Rectangulo muestra;
    uint32_t color = 0;
    TextoEnPunto nombre;
  };
  std::vector<Leyenda> leyendas;

  // In the plot when the range has no value to draw; nothing of the grid, the prices or
  // the cursor then.
  std::optional<TextoEnCaja> sinDatos;

  // At round prices (1, 2 or 5 times a power of ten apart): a level line across the plot
  // and the price on the left.
  struct Guia {
    Linea linea;
    TextoEnCaja precio;
  };
  std::vector<Guia> guias;

  // An upright line and the time under the plot: at midnights over 7 and 30 days (each
  // day, or every few days where a day's width would not hold a label), five times
  // across the range otherwise.
  struct Marca {
    Linea linea;
    TextoEnPunto hora;
  };
  std::vector<Marca> marcas;

  // The plot's frame, one pixel wide, along the inside of this rectangle's edges.
  Rectangulo marco;
  uint32_t colorMarco = 0;

  // Each price as steps, without smoothing: it holds until its next change. The steps
  // are all level or upright, so each is drawn as the filled bar a two-pixel pen would
  // lay along it. Then, smoothed, the latest value's dot (filled, its edge `grosorBorde`
  // wide) at now, and the value beside it.
  struct Trazo {
    uint32_t color = 0;
    std::vector<Barra> barras;
    Punto fin;
    double radio = 4;
    double grosorBorde = 2;
    TextoEnPunto ultimo;
  };
  std::vector<Trazo> trazos;

  // The minute read out, without smoothing: a dashed upright line across the plot, and
  // a dot filled with `relleno` and edged one pixel wide in its price's colour where each
  // price known there is.
  struct Cursor {
    double x = 0, arriba = 0, abajo = 0;
    uint32_t color = 0;
    struct Valor {
      Punto centro;
      uint32_t color = 0;
    };
    std::vector<Valor> valores;
    double radio = 3;
    uint32_t relleno = 0xffffff;
  };
  std::optional<Cursor> cursor;
};

// The chart of what `modelo` has on show, at its size.
DibujoHistorial DibujarHistorial(const ModeloHistorial& modelo, const MedidaTexto& medida);

}  // namespace cotizador::nucleo::presentacion
