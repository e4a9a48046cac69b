#include "cotizador/nucleo/Historial.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/archivos.h"

namespace cotizador::nucleo {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back
// (H. Hinnant's civil-date algorithms).
int64_t DiasDesdeCivil(int64_t a, int m, int d) {
  a -= m <= 2;
  const int64_t era = (a >= 0 ? a : a - 399) / 400;
  const int64_t ae = a - era * 400;
  const int64_t dda = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t dde = ae * 365 + ae / 4 - ae / 100 + dda;
  return era * 146097 + dde - 719468;
}

void CivilDesdeDias(int64_t z, int& a, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dde = z - era * 146097;
  const int64_t ae = (dde - dde / 1460 + dde / 36524 - dde / 146096) / 365;
  const int64_t dda = dde - (365 * ae + ae / 4 - ae / 100);
  const int64_t mp = (5 * dda + 2) / 153;
  d = static_cast<int>(dda - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  a = static_cast<int>(ae + era * 400 + (m <= 2));
}

}  // namespace

int64_t MinutoDe(const plataforma::FechaHora& f) {
  return DiasDesdeCivil(f.anio, f.mes, f.dia) * 1440 + f.hora * 60 + f.minuto;
}

plataforma::FechaHora FechaDeMinuto(int64_t minuto) {
  int64_t dias = minuto / 1440;
  int64_t resto = minuto % 1440;
  if (resto < 0) {
    resto += 1440;
    --dias;
  }
  plataforma::FechaHora f;
  CivilDesdeDias(dias, f.anio, f.mes, f.dia);
  f.hora = static_cast<int>(resto / 60);
  f.minuto = static_cast<int>(resto % 60);
  return f;
}

// One pass over the bytes from the end, since the years are told going back from the
// last line: each line goes straight into its series, last first, and no list of lines
// or of years is kept (a million-line journal would need some 40 MB for them). The
// series are turned round afterwards; a bit a line keeps which series each came from,
// for the clock set back, whose rule runs forwards across both.
Historial LeerHistorial(std::string_view bytes, const plataforma::FechaHora& modificacion) {
  Historial h;
  // Room for as many lines as the bytes hold at about the shortest a journal line can
  // be: the series never move while they grow, and room no line uses is never touched.
  const size_t cabida = bytes.size() / 20 + 1;
  h.compra.reserve(cabida);
  h.venta.reserve(cabida);
  std::vector<bool> esCompra;  // in the order read: last line first
  esCompra.reserve(cabida);

  int diaPrevio = 0, mesPrevio = 0, anioPrevio = 0;
  int64_t diasPrevios = 0;
  RecorrerHaciaAtras(
      bytes, modificacion,
      [&](const LineaDiario& l, int anio) {
        // Lines come in runs of one day: its number is worked out once a run.
        if (l.dia != diaPrevio || l.mes != mesPrevio || anio != anioPrevio) {
          diasPrevios = DiasDesdeCivil(anio, l.mes, l.dia);
          diaPrevio = l.dia;
          mesPrevio = l.mes;
          anioPrevio = anio;
        }
        const bool compra = l.precio == Precio::Compra;
        (compra ? h.compra : h.venta)
            .push_back({diasPrevios * 1440 + l.hora * 60 + l.minuto, l.ahora});
        esCompra.push_back(compra);
        return true;
      },
      [&] { ++h.omitidas; });
  std::reverse(h.compra.begin(), h.compra.end());
  std::reverse(h.venta.begin(), h.venta.end());

  // A time earlier than the line before's is taken as that line's.
  int64_t previo = INT64_MIN;
  size_t c = 0, v = 0;
  for (auto k = esCompra.size(); k-- > 0;) {
    Escalon& e = esCompra[k] ? h.compra[c++] : h.venta[v++];
    e.minuto = std::max(e.minuto, previo);
    previo = e.minuto;
  }
  return h;
}

Historial CargarHistorial(const std::u16string& ruta, const plataforma::FechaHora& ahora,
                          std::optional<std::string_view> leidos) {
  if (leidos) return LeerHistorial(*leidos, plataforma::FechaModificacionSO(ruta).value_or(ahora));
  if (!plataforma::ExisteArchivo(ruta)) return {};
  const std::string bytes = plataforma::LeerBytes(ruta);
  return LeerHistorial(bytes, plataforma::FechaModificacionSO(ruta).value_or(ahora));
}

std::optional<int32_t> ValorEn(const Serie& serie, int64_t minuto) {
  const auto p = std::upper_bound(serie.begin(), serie.end(), minuto,
                                  [](int64_t m, const Escalon& e) { return m < e.minuto; });
  if (p == serie.begin()) return std::nullopt;
  return std::prev(p)->valor;
}

Serie PuntosVisibles(const Serie& serie, int64_t desde, int64_t hasta, int columnas) {
  Serie r;
  if (hasta < desde) return r;
  if (const auto v = ValorEn(serie, desde)) r.push_back({desde, *v});
  auto p = std::upper_bound(serie.begin(), serie.end(), desde,
                            [](int64_t m, const Escalon& e) { return m < e.minuto; });
  const auto fin = std::upper_bound(p, serie.end(), hasta,
                                    [](int64_t m, const Escalon& e) { return m < e.minuto; });
  const int64_t ancho = std::max<int64_t>(1, hasta - desde);
  const int64_t cols = std::max(1, columnas);
  auto columna = [&](int64_t m) { return std::min(cols - 1, (m - desde) * cols / ancho); };
  while (p != fin) {
    const int64_t c = columna(p->minuto);
    auto q = p;
    while (q != fin && columna(q->minuto) == c) ++q;
    if (q - p <= 4) {
      r.insert(r.end(), p, q);
    } else {
      const auto [menor, mayor] = std::minmax_element(
          p, q, [](const Escalon& a, const Escalon& b) { return a.valor < b.valor; });
      std::vector<Serie::const_iterator> elegidos{p, menor, mayor, std::prev(q)};
      std::sort(elegidos.begin(), elegidos.end());
      elegidos.erase(std::unique(elegidos.begin(), elegidos.end()), elegidos.end());
      for (auto e : elegidos) r.push_back(*e);
    }
    p = q;
  }
  if (!r.empty() && r.back().minuto < hasta) r.push_back({hasta, r.back().valor});
  return r;
}

std::string TextoCsv(const Historial& h, int64_t desde, int64_t hasta) {
  std::string r = "FechaHora,COMPRA,VENTA\r\n";
  auto fila = [&](int64_t m) {
    const auto f = FechaDeMinuto(m);
    char fecha[32];
    std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d %02d:%02d", f.anio, f.mes, f.dia, f.hora,
                  f.minuto);
    r += fecha;
    for (const Serie* s : {&h.compra, &h.venta}) {
      r += ',';
      if (const auto v = ValorEn(*s, m)) r += std::to_string(*v);
    }
    r += "\r\n";
  };
  if (hasta < desde) return r;
  if (ValorEn(h.compra, desde) || ValorEn(h.venta, desde)) fila(desde);
  auto despues = [&](const Serie& s) {
    return std::upper_bound(s.begin(), s.end(), desde,
                            [](int64_t m, const Escalon& e) { return m < e.minuto; });
  };
  auto a = despues(h.compra), b = despues(h.venta);
  while (true) {
    int64_t m = INT64_MAX;
    if (a != h.compra.end()) m = a->minuto;
    if (b != h.venta.end()) m = std::min(m, b->minuto);
    if (m > hasta) break;
    fila(m);
    while (a != h.compra.end() && a->minuto == m) ++a;
    while (b != h.venta.end() && b->minuto == m) ++b;
  }
  return r;
}

}  // namespace cotizador::nucleo
