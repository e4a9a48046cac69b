/*
 * Computes the gap between two selling prices as a whole number of tenths of a percent and writes
 * it out as text. BrechaDecimas does the arithmetic; SerieBrecha runs two price series through it
 * to build one series of gaps, which TextoCsvBrecha cuts to a span of minutes. No state is kept
 * between calls, and both price series must be in ascending order of minute.
 */
#include "cotizador/nucleo/Brecha.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "plataforma/cadenas.h"

namespace cotizador::nucleo {

std::optional<int32_t> BrechaDecimas(std::optional<int32_t> ventaPrincipal,
                                     std::optional<int32_t> ventaOtra) {
  if (!ventaPrincipal || !ventaOtra || *ventaPrincipal == 0 || *ventaOtra <= 0) return std::nullopt;
  // From the whole numbers, so that no binary fraction tips a half the wrong way; in 64
  // bits, as two 32-bit prices can be far apart.
  const int64_t base = *ventaOtra;
  const int64_t diferencia = static_cast<int64_t>(*ventaPrincipal) - base;
  // Rounding the magnitude treats both signs alike: 2001 against 2000 gives (1 * 1000 + 1000) /
  // 2000 = 1, and 1999 gives -1.
  const int64_t decimas = (std::llabs(diferencia) * 1000 + base / 2) / base;
  const int64_t conSigno = diferencia < 0 ? -decimas : decimas;
  // A tiny base can exceed 32 bits: 2147483647 against 1 is over two million million tenths.
  return static_cast<int32_t>(std::clamp<int64_t>(conSigno, INT32_MIN, INT32_MAX));
}

std::u16string TextoDecimasPorcentaje(int32_t decimas) {
  // Widened first, as the magnitude of INT32_MIN does not fit in 32 bits.
  const int64_t v = std::llabs(static_cast<int64_t>(decimas));
  const std::u16string signo = decimas > 0 ? u"+" : decimas < 0 ? u"\u2212" : u"";
  return signo + plataforma::Numero(v / 10) + u"," + plataforma::Numero(v % 10) + u" %";
}

std::u16string TextoBrecha(int32_t decimas) {
  return u"brecha " + TextoDecimasPorcentaje(decimas);
}

std::string NumeroDecimas(int32_t decimas) {
  const int64_t v = std::llabs(static_cast<int64_t>(decimas));
  // The sign is written apart because -5 / 10 is 0 and would lose it: -5 gives "-0.5".
  return (decimas < 0 ? "-" : "") + std::to_string(v / 10) + "." + std::to_string(v % 10);
}

Serie SerieBrecha(const Serie& principal, const Serie& otra) {
  Serie r;
  size_t i = 0, j = 0;
  std::optional<int32_t> a, b;
  while (i < principal.size() || j < otra.size()) {
    // Stands for a series already used up, so that the other one sets the minute.
    int64_t m = INT64_MAX;
    if (i < principal.size()) m = principal[i].minuto;
    if (j < otra.size()) m = std::min(m, otra[j].minuto);
    // Every step of that minute first: the gap is that of the minute's last prices.
    while (i < principal.size() && principal[i].minuto == m) a = principal[i++].valor;
    while (j < otra.size() && otra[j].minuto == m) b = otra[j++].valor;
    const auto brecha = BrechaDecimas(a, b);
    // A price that turns 0 adds no step either, so the last gap stays in force.
    if (!brecha || (!r.empty() && r.back().valor == *brecha)) continue;
    r.push_back({m, *brecha});
  }
  return r;
}

std::string TextoCsvBrecha(const Serie& brecha, int64_t desde, int64_t hasta) {
  std::string r = "FechaHora,BRECHA\r\n";
  auto fila = [&](int64_t m, int32_t v) {
    const auto f = FechaDeMinuto(m);
    char fecha[32];
    std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d %02d:%02d", f.anio, f.mes, f.dia, f.hora,
                  f.minuto);
    r += std::string(fecha) + "," + NumeroDecimas(v) + "\r\n";
  };
  if (hasta < desde) return r;
  if (const auto inicial = ValorEn(brecha, desde)) fila(desde, *inicial);
  // The minute `desde` itself is left out, as the row above already covers it.
  for (const Escalon& e : brecha)
    if (e.minuto > desde && e.minuto <= hasta) fila(e.minuto, e.valor);
  return r;
}

}  // namespace cotizador::nucleo
