#include "cotizador/nucleo/MovimientoDia.h"

#include <cstdlib>
#include <tuple>

#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/cadenas.h"

namespace cotizador::nucleo {

namespace {

using plataforma::Numero;

constexpr char16_t kMenos = u'\u2212';

// A difference of two prices, whole: in 64 bits it always fits.
int64_t Diferencia(int32_t ahora, int32_t antes) {
  return static_cast<int64_t>(ahora) - antes;
}

// Fills the day's move from the current price and the reference.
void Completar(MovimientoVenta& m) {
  if (!m.venta || !m.referencia) return;
  m.hoy = Diferencia(*m.venta, *m.referencia);
  m.porcentajeHoy.reset();
  if (*m.referencia != 0)
    m.porcentajeHoy =
        static_cast<double>(*m.hoy) * 100.0 / std::abs(static_cast<double>(*m.referencia));
}

std::u16string ConSigno(int64_t v) {
  if (v == 0) return u"0";
  return (v > 0 ? u"+" : std::u16string(1, kMenos)) + Numero(v < 0 ? -v : v);
}

Sentido SentidoDe(int64_t v) {
  return v > 0 ? Sentido::Sube : v < 0 ? Sentido::Baja : Sentido::Igual;
}

std::u16string Flecha(Sentido s) {
  return s == Sentido::Sube ? u"▲" : s == Sentido::Baja ? u"▼" : u"=";
}

// The day without a move, or whose only line is a first price: steady.
bool Quieto(const MovimientoVenta& m) {
  return *m.hoy == 0 && (!m.ultimoHoy || !m.ultimo);
}

// The last move is the whole of the day's: said once.
bool SoloElDia(const MovimientoVenta& m) {
  return !m.ultimo || *m.ultimo == *m.hoy;
}

// "+1,4 %", "−1,9 %", "0 %": to a tenth, rounded half away from zero, from the whole
// numbers themselves so that no binary fraction tips a half the wrong way.
std::optional<std::u16string> Porcentaje(const MovimientoVenta& m) {
  if (!m.hoy || !m.referencia || *m.referencia == 0) return std::nullopt;
  if (*m.hoy == 0) return u"0 %";
  const int64_t base = std::abs(static_cast<int64_t>(*m.referencia));
  const int64_t decimas = (std::abs(*m.hoy) * 1000 + base / 2) / base;
  const std::u16string signo = *m.hoy > 0 ? u"+" : std::u16string(1, kMenos);
  return signo + Numero(decimas / 10) + u"," + Numero(decimas % 10) + u" %";
}

// A price's last changing line in the journal and today's first, read from the end back
// only as far as today's lines and the last one.
struct LineasDelPrecio {
  std::optional<LineaDiario> ultima;
  std::optional<LineaDiario> primeraHoy;
};

LineasDelPrecio BuscarLineas(std::string_view diario, const plataforma::FechaHora& ahora,
                             Precio precio) {
  const auto hoy = std::tie(ahora.anio, ahora.mes, ahora.dia);
  LineasDelPrecio r;
  bool antesDeHoy = false;  // the scan has gone past today's lines
  RecorrerHaciaAtras(
      diario, ahora,
      [&](const LineaDiario& l, int anio) {
        if (std::tie(anio, l.mes, l.dia) < hoy) antesDeHoy = true;
        if (antesDeHoy && r.ultima) return false;
        if (l.precio != precio || l.antes == l.ahora) return true;
        if (!r.ultima) r.ultima = l;
        if (!antesDeHoy) r.primeraHoy = l;
        return true;
      },
      [] {});
  return r;
}

std::optional<int32_t> Referencia(const LineasDelPrecio& lineas) {
  if (const auto& l = lineas.primeraHoy) return l->antes != 0 ? l->antes : l->ahora;
  if (lineas.ultima) return lineas.ultima->ahora;
  return std::nullopt;
}

}  // namespace

MovimientoVenta MovimientoDeVenta(std::string_view diario, const plataforma::FechaHora& ahora) {
  const LineasDelPrecio lineas = BuscarLineas(diario, ahora, Precio::Venta);
  MovimientoVenta m;
  if (!lineas.ultima) return m;
  m.venta = lineas.ultima->ahora;
  if (lineas.ultima->antes != 0) m.ultimo = Diferencia(lineas.ultima->ahora, lineas.ultima->antes);
  m.ultimoHoy = lineas.primeraHoy.has_value();
  m.referencia = Referencia(lineas);
  Completar(m);
  return m;
}

std::optional<int32_t> PrecioAlEmpezarDia(std::string_view diario,
                                          const plataforma::FechaHora& ahora, Precio precio) {
  return Referencia(BuscarLineas(diario, ahora, precio));
}

MovimientoVenta ConCambio(MovimientoVenta m, int32_t antes, int32_t ahora) {
  if (antes == ahora) return m;
  if (!m.ultimoHoy) m.referencia = antes != 0 ? antes : ahora;
  m.ultimoHoy = true;
  m.venta = ahora;
  if (antes != 0)
    m.ultimo = Diferencia(ahora, antes);
  else
    m.ultimo.reset();
  Completar(m);
  return m;
}

MovimientoVenta NuevoDia(MovimientoVenta m) {
  m.ultimoHoy = false;
  m.referencia = m.venta;
  Completar(m);
  return m;
}

Sentido SentidoMovimiento(const MovimientoVenta& m) {
  if (!m.hoy || Quieto(m)) return Sentido::Igual;
  return SentidoDe(SoloElDia(m) ? *m.hoy : *m.ultimo);
}

std::u16string TextoMovimiento(const MovimientoVenta& m) {
  if (!m.hoy) return {};
  const auto por = Porcentaje(m);
  if (Quieto(m)) return por ? u"= (" + *por + u" hoy)" : std::u16string(u"= hoy");
  if (SoloElDia(m)) {
    const std::u16string t = Flecha(SentidoMovimiento(m)) + u" " + ConSigno(*m.hoy);
    return por ? t + u" (" + *por + u" hoy)" : t + u" hoy";
  }
  std::u16string t = Flecha(SentidoMovimiento(m)) + u" " + ConSigno(*m.ultimo) + u" · hoy " +
                     (*m.hoy == 0 ? std::u16string(u"=") : ConSigno(*m.hoy));
  if (por) t += u" (" + *por + u")";
  return t;
}

}  // namespace cotizador::nucleo
