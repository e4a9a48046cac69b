// The long journal the history benchmarks open: one change a minute, the two prices in
// turns, ending at `fin` (a journal minute), so that a million lines span nearly two
// years and two year changes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cotizador/nucleo/Historial.h"

inline std::string DiarioLargo(long lineas, int64_t fin) {
  std::string texto;
  texto.reserve(static_cast<size_t>(lineas) * 32);
  int32_t compra = 1000, venta = 1040;
  char linea[96];
  for (int64_t i = 0; i < lineas; ++i) {  // 64 bits: i * 7919 outgrows a Windows long
    const auto f = cotizador::nucleo::FechaDeMinuto(fin - (lineas - 1 - i));
    const bool esCompra = i % 2 == 0;
    int32_t& precio = esCompra ? compra : venta;
    const int32_t nuevo = precio + static_cast<int32_t>((i * 7919) % 11) - 5;
    std::snprintf(linea, sizeof linea, "%02d/%02d %02d:%02d %s %d -> %d\r\n", f.dia, f.mes, f.hora,
                  f.minuto, esCompra ? "COMPRA" : "VENTA", precio, nuevo);
    precio = nuevo;
    texto += linea;
  }
  return texto;
}
