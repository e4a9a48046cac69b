// Which way the selling price moved last and how far it has moved since the day began,
// told from the journal: the window's freshness line, the tray and the alerts show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/LecturaPagina.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

struct MovimientoVenta {
  // The selling price's last move (new - old, never 0); none when the journal holds no
  // VENTA change, or its last one is the first price ever (a move from 0 is none).
  // Moves take 64 bits: between two prices of 32 bits one can be nearly twice as large.
  std::optional<int64_t> ultimo;
  // The current selling price minus the one in force when the day began; 0 with no
  // VENTA line today; none without any selling price known.
  std::optional<int64_t> hoy;
  // `hoy` relative to the day's reference, in percent; none when that is 0 or unknown.
  std::optional<double> porcentajeHoy;

  std::optional<int32_t> venta;       // the current selling price, as the journal ends
  std::optional<int32_t> referencia;  // the one in force when the day began
  bool ultimoHoy = false;             // the last VENTA line is of today

  bool operator==(const MovimientoVenta&) const = default;
};

// From the journal's bytes (memo.txt's, any line breaks), `ahora` the current time. The
// lines carry no year: the last one is of `ahora`'s year (the one before when its day
// comes later), and going back a month greater than the next line's is the year before.
// The day's reference is the old price of today's first VENTA line (the one carried
// from yesterday) or, when that is 0 (the first price ever), the first price recorded
// today. Read from the end backwards: only today's lines and the last VENTA line are
// looked at, whatever the journal's size. A recovered line counts at its own time.
MovimientoVenta MovimientoDeVenta(std::string_view diario, const plataforma::FechaHora& ahora);

// The price of `precio` in force when `ahora`'s day began, by the rule of the day's
// reference above (the one carried from yesterday, else today's first); without a line
// of it today, the journal's last value of it; none when the journal holds none.
std::optional<int32_t> PrecioAlEmpezarDia(std::string_view diario,
                                          const plataforma::FechaHora& ahora, Precio precio);

// The same after one more change of the selling price recorded today, without reading
// the journal again. A change with `antes` == `ahora` is none.
MovimientoVenta ConCambio(MovimientoVenta m, int32_t antes, int32_t ahora);
// The same when a new day begins: the current price becomes the day's reference.
MovimientoVenta NuevoDia(MovimientoVenta m);

enum class Sentido { Igual, Sube, Baja };
// The direction the text's leading sign tells: the last move's, or the day's when the
// text gives that alone ("=" on a day without a move).
Sentido SentidoMovimiento(const MovimientoVenta& m);

// "▲ +15 (+1,4 % hoy)" when the last move is the day's whole move; "▼ −5 · hoy +15
// (+1,4 %)" when they differ; "= (0 % hoy)" on a day without a move. Arrows and signs,
// never colour alone, carry the direction; the decimal mark is ",", one decimal; "−" is
// the minus sign U+2212. Empty without any selling price known.
std::u16string TextoMovimiento(const MovimientoVenta& m);

}  // namespace cotizador::nucleo
