// What the "Cotizaciones" window shows, without a toolkit: the main quote and each other
// one the user follows as rows of a table (buying and selling price, the selling price's
// move, when confirmed, and the gap), a stale row greyed with its reason as the row's
// tooltip. A front lays the table out with these columns, fills it with these rows each
// time the refresh cycle tells it of a change, and paints them in their colour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/OtrasEnCiclo.h"
#include "cotizador/nucleo/presentacion/Geometria.h"

namespace cotizador::nucleo::presentacion {

struct TextosCotizaciones {
  static constexpr std::u16string_view kTitulo = u"Cotizaciones";
  static constexpr std::u16string_view kNombreTabla = u"Cotizaciones seguidas";
  static constexpr std::u16string_view kDescripcionTabla =
      u"La principal y cada otra: compra, venta, movimiento, confirmación y brecha";
  // The main quote's name in the table, the history's choice and the preferences.
  static constexpr std::u16string_view kPrincipal = u"Principal";
  static constexpr std::u16string_view kNota =
      u"La brecha es cuánto está la venta principal sobre la venta de cada otra cotización.";
  static constexpr std::u16string_view kCerrar = u"Cerrar";
};

struct ColumnaCotizaciones {
  std::u16string_view titulo;
  int ancho = 0;         // the column's least width, in 96-DPI pixels
  bool derecha = false;  // numbers: aligned on the right
};
// In the order the table shows them.
const std::vector<ColumnaCotizaciones>& ColumnasCotizaciones();

struct FilaCotizaciones {
  std::vector<std::u16string> celdas;  // one per column
  std::u16string tooltip;              // why it is not current, what waits; empty: none
  Rgb color = 0x000000;                // grey once not current
  bool vencida = false;
  std::u16string nombreAccesible;  // the whole row in words, for a screen reader
  bool operator==(const FilaCotizaciones&) const = default;
};
std::vector<FilaCotizaciones> FilasCotizaciones(const std::vector<EstadoCotizacion>& estados);

// Around the table, the note and the button, in 96-DPI pixels.
inline constexpr int kMargenCotizaciones = 11;

}  // namespace cotizador::nucleo::presentacion
