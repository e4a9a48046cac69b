// When a change of price is worth a desktop notification, and what it says. The
// settings are kept in the application store (ValoresAlmacen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/LecturaPagina.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

struct AjustesAviso {
  bool activo = true;
  // The least move worth telling, in tenths of a percent of the old price; 0: none.
  int32_t umbralDecimas = 0;
  // Prices whose crossing is worth telling, whatever the move.
  std::vector<int32_t> niveles;

  bool operator==(const AjustesAviso&) const = default;
};

struct Aviso {
  std::u16string titulo;
  std::u16string cuerpo;  // one line per price the page gave
};

// Tells the user of a change; never fails and never waits.
class Notificador {
 public:
  virtual ~Notificador() = default;
  virtual void Avisar(const Aviso& aviso) = 0;
};

// Where a price's threshold counts from: its price in the last alert sent today or,
// with none sent today, the one in force when the day began. Counting from the last
// alert rather than from the price before makes a climb in small steps alert once it
// has gone far enough, and then not again for each step.
struct BaseUmbral {
  int32_t precio = 0;
  bool delAviso = false;  // false: the day's first price
  bool operator==(const BaseUmbral&) const = default;
};
struct BasesUmbral {
  std::optional<BaseUmbral> compra, venta;  // none: the price before the change
  bool operator==(const BasesUmbral&) const = default;
};

// The notification for one page, or nothing: alerts off, no price changed, or neither
// rule the user set (threshold, levels) was met by a price that changed. With no rule
// set, every change is told, except a move from 0 (no price known yet). The threshold
// counts from `bases`; a level is met by the change that reaches it. A price's line
// names the rules it met ("+1,6 % desde el último aviso", "cruzó $1100").
// `movimientoVenta`, the selling price's move as the journal tells it ("▲ +15 (+1,4 %
// hoy)"), says a changed selling price in its line ("VENTA $1075 ▲ +15 (+1,4 % hoy)");
// empty: the old and the new price. Negative numbers take the minus sign U+2212.
std::optional<Aviso> DecidirAviso(const LecturaPagina& lectura, const AjustesAviso& ajustes,
                                  std::u16string_view movimientoVenta = {},
                                  const BasesUmbral& bases = {});

// The alerts of one run: what each page is worth telling, and the bases its thresholds
// count from, which each alert sent and each new day move on.
class SeguimientoAvisos {
 public:
  // A day begins (or the run starts) with these prices in force; none: not known yet,
  // and the first price read then is the day's first.
  void EmpezarDia(std::optional<int32_t> compra, std::optional<int32_t> venta);
  // The same at a run's start, from the quote's journal (its bytes) at `ahora`: each
  // price in force when the day began, or without a line of it in the journal, the one
  // loaded (`compra`, `venta`; 0: none known).
  void EmpezarDiaDesde(std::string_view diario, const plataforma::FechaHora& ahora, int32_t compra,
                       int32_t venta);
  // The alert for this page, which the caller sends: the prices it tells become the
  // bases.
  std::optional<Aviso> Decidir(const LecturaPagina& lectura, const AjustesAviso& ajustes,
                               std::u16string_view movimientoVenta = {});
  const BasesUmbral& Bases() const { return bases_; }

 private:
  BasesUmbral bases_;
};

// "+1,4 %", "−0,9 %": the move from `antes` to `ahora`, to a tenth of a percent,
// rounded half away from zero; nothing when `antes` is 0.
std::optional<std::u16string> TextoVariacion(int32_t antes, int32_t ahora);

// The threshold as the user writes it ("1.5", "1,5", "2"): tenths of a percent; nothing
// for anything else or a negative number.
std::optional<int32_t> DecimasDesdeTexto(std::u16string_view texto);
std::u16string TextoDecimas(int32_t decimas);  // "1.5", "2"
// The least move as the preferences show it and take it: the decimal mark the alerts
// write (","), and either mark back whatever the language; a "%" after it and blanks
// are allowed, and nothing is 0 (any change). Nothing for anything else or above 100 %.
std::u16string TextoUmbral(int32_t decimas);  // "1,5", "2"; "" for 0
std::optional<int32_t> UmbralDesdeTexto(std::u16string_view texto);
// Levels separated by ";" (blanks and empty items allowed), each a whole number, which
// may have its thousands set apart by points as Spanish writes them ("1.100" is 1100);
// nothing when an item is not such a number ("1.5", "1.10", "1,100").
std::optional<std::vector<int32_t>> NivelesDesdeTexto(std::u16string_view texto);
std::u16string TextoNiveles(const std::vector<int32_t>& niveles);

}  // namespace cotizador::nucleo
