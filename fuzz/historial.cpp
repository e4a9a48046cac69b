// The history chart's reading of the journal: any bytes give two series whose steps
// keep the journal's order; every non-blank line is a step or a skipped line, a step just
// where the general reading of a line takes it; the line-break form
// does not matter; and what the chart draws of a range stays in it, in order, with at most four
// steps a column.
#include <algorithm>
#include <cstdint>
#include <string>

#include "comprobar.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/LineaDiario.h"

using cotizador::nucleo::Escalon;
using cotizador::nucleo::FechaDeMinuto;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::MinutoDe;
using cotizador::nucleo::PuntosVisibles;
using cotizador::nucleo::Serie;
using cotizador::nucleo::TextoCsv;
using cotizador::nucleo::ValorEn;

namespace {

bool Ordenada(const Serie& s) {
  return std::is_sorted(s.begin(), s.end(),
                        [](const Escalon& a, const Escalon& b) { return a.minuto < b.minuto; });
}

bool Igual(const Historial& a, const Historial& b) {
  return a.compra == b.compra && a.venta == b.venta && a.omitidas == b.omitidas;
}

// The lines of the bytes (any break form) for which `cuenta` holds.
template <typename F>
int64_t Lineas(std::string_view bytes, F cuenta) {
  int64_t n = 0;
  size_t i = 0;
  while (i <= bytes.size()) {
    size_t fin = bytes.find_first_of("\r\n", i);
    if (fin == std::string_view::npos) fin = bytes.size();
    if (cuenta(bytes.substr(i, fin - i))) ++n;
    i = fin + 1;
  }
  return n;
}

int64_t LineasNoEnBlanco(std::string_view bytes) {
  return Lineas(bytes, [](std::string_view l) {
    return l.find_first_not_of(" \t") != std::string_view::npos;
  });
}

// Lines of the journal by the general reading alone, without the quick path the history
// takes for the usual line.
int64_t LineasLeidasPorLaLecturaGeneral(std::string_view bytes) {
  return Lineas(bytes, [](std::string_view l) {
    return cotizador::nucleo::LeerLineaDiarioGeneral(l).has_value();
  });
}

void ComprobarPuntos(const Serie& serie, int64_t desde, int64_t hasta, int columnas) {
  const Serie puntos = PuntosVisibles(serie, desde, hasta, columnas);
  COMPROBAR(Ordenada(puntos));
  COMPROBAR(puntos.size() <= 4 * static_cast<size_t>(columnas) + 2);
  for (const Escalon& e : puntos) {
    COMPROBAR(e.minuto >= desde && e.minuto <= hasta);
    COMPROBAR(std::any_of(serie.begin(), serie.end(),
                          [&](const Escalon& s) { return s.valor == e.valor; }));
  }
  // The value in force at each end is what the chart shows there.
  if (!puntos.empty()) {
    COMPROBAR(ValorEn(serie, desde) == std::nullopt || puntos.front().minuto == desde);
    COMPROBAR(puntos.back().minuto == hasta);
    COMPROBAR(ValorEn(serie, hasta) == puntos.back().valor);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  if (largo < 8) return 0;
  // The first bytes: when the file was written, and the chart's range and width.
  const plataforma::FechaHora modificacion{
      1971 + datos[0] % 130, 1 + datos[1] % 12, 1 + datos[2] % 28, datos[3] % 24, datos[4] % 60, 0};
  const int columnas = 1 + datos[5] % 64;
  const int64_t atras = static_cast<int64_t>(datos[6]) * 1440;
  const int64_t ancho = 1 + static_cast<int64_t>(datos[7]) * 720;
  const std::string_view bytes(reinterpret_cast<const char*>(datos) + 8, largo - 8);

  const Historial h = LeerHistorial(bytes, modificacion);
  COMPROBAR(Ordenada(h.compra) && Ordenada(h.venta));
  COMPROBAR(static_cast<int64_t>(h.compra.size() + h.venta.size()) + h.omitidas ==
            LineasNoEnBlanco(bytes));
  COMPROBAR(static_cast<int64_t>(h.compra.size() + h.venta.size()) ==
            LineasLeidasPorLaLecturaGeneral(bytes));
  for (const Serie* s : {&h.compra, &h.venta})
    for (const Escalon& e : *s) COMPROBAR(MinutoDe(FechaDeMinuto(e.minuto)) == e.minuto);

  std::string soloCR(bytes);
  std::replace(soloCR.begin(), soloCR.end(), '\n', '\r');
  COMPROBAR(Igual(LeerHistorial(soloCR, modificacion), h));

  const int64_t desde = MinutoDe(modificacion) - atras;
  ComprobarPuntos(h.compra, desde, desde + ancho, columnas);
  ComprobarPuntos(h.venta, desde, desde + ancho, columnas);
  const std::string csv = TextoCsv(h, desde, desde + ancho);
  COMPROBAR(csv.rfind("FechaHora,COMPRA,VENTA\r\n", 0) == 0);
  return 0;
}
