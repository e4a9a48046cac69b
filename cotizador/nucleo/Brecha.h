// The gap ("brecha") between the main quote and another: how far the main selling price
// stands above the other's, in percent, now and over the journals' time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/Historial.h"

namespace cotizador::nucleo {

// (main / other - 1) in tenths of a percent, rounded half away from zero; nothing when a
// price is not known (0 is no price) or the other's is not above 0.
std::optional<int32_t> BrechaDecimas(std::optional<int32_t> ventaPrincipal,
                                     std::optional<int32_t> ventaOtra);
// "+11,6 %", "−3,0 %" (the minus sign U+2212), "0,0 %": one decimal, a decimal comma.
std::u16string TextoDecimasPorcentaje(int32_t decimas);
// "brecha +11,6 %".
std::u16string TextoBrecha(int32_t decimas);
// "11.6", "-3.0": for a machine (JSON, CSV), a decimal point.
std::string NumeroDecimas(int32_t decimas);

// The gap over time from both selling prices' steps: a step wherever either price
// moves the gap, from the first minute both are known.
Serie SerieBrecha(const Serie& ventaPrincipal, const Serie& ventaOtra);

// The gap from `desde` to `hasta` as CSV: "FechaHora,BRECHA", then the value in force
// at `desde` and each change, as NumeroDecimas writes it, the date with its year.
std::string TextoCsvBrecha(const Serie& brecha, int64_t desde, int64_t hasta);

}  // namespace cotizador::nucleo
