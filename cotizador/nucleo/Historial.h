// The price history as memo.txt tells it: both prices as steps over time, read from
// the journal alone (the program keeps no second store).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/reloj.h"

namespace cotizador::nucleo {

// Minutes since 1 January 1970 in local time, the journal's own clock. Whole minutes are
// all a journal line holds.
int64_t MinutoDe(const plataforma::FechaHora& f);
plataforma::FechaHora FechaDeMinuto(int64_t minuto);

// From `minuto` on the price was `valor`, until the next step.
struct Escalon {
  int64_t minuto = 0;
  int32_t valor = 0;
  bool operator==(const Escalon&) const = default;
};
using Serie = std::vector<Escalon>;

struct Historial {
  Serie compra;
  Serie venta;
  int64_t omitidas = 0;  // lines that are not journal lines (blank lines aside)
};

// Reads the journal's bytes. The lines carry no year: the last one is taken to be of the
// year of `modificacion` (when the file was last written), or of the one before when its
// day comes after that date; going back, a month greater than the next line's means the
// year before. The time separator may be ":" or "."; line breaks CR LF, LF or CR, the
// last one optional. A price's first line starts its series with the new value: the old
// one held from a time the journal does not tell. A time earlier than the line before
// (a clock set back) is taken as that line's time, the journal's order being the order
// of the changes.
Historial LeerHistorial(std::string_view bytes, const plataforma::FechaHora& modificacion);

// memo.txt at `ruta`; empty when it is missing. Throws what the file reader throws.
// `leidos`: the file's bytes when the caller holds them already (RegistroPrecios::
// BytesDelArchivoDiario), so that only its time of last change is asked.
Historial CargarHistorial(const std::u16string& ruta, const plataforma::FechaHora& ahora,
                          std::optional<std::string_view> leidos = std::nullopt);

// The value in force at `minuto`; nothing before the first step.
std::optional<int32_t> ValorEn(const Serie& serie, int64_t minuto);

// The steps to draw from `desde` to `hasta`: the value in force at `desde` as a step
// there, the steps in between, and the last value carried to `hasta`. Where a column of
// the `columnas` across the range holds more than four steps, only its first, lowest,
// highest and last are kept, in their order: on screen the column looks the same.
Serie PuntosVisibles(const Serie& serie, int64_t desde, int64_t hasta, int columnas);

// The changes from `desde` to `hasta` as CSV: "FechaHora,COMPRA,VENTA", then a row for
// the values in force at `desde` and one for each minute in which a price changed, with
// the year ("2025-03-14 10:25"); an empty cell where a price is not known yet.
std::string TextoCsv(const Historial& h, int64_t desde, int64_t hasta);

}  // namespace cotizador::nucleo
