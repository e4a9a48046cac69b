/*
 * Tracks how long ago a page last gave both prices and puts that state into words for the user.
 * Anotar and TomarAnteriores set the reference time, Estado turns it into a Frescura snapshot, and
 * the text functions work from that snapshot and their other arguments without reading a clock.
 * Two times are kept side by side: the seconds in desde_ decide the age, while the date in
 * confirmado_ is the one written out.
 */
#include "cotizador/nucleo/Frescura.h"

#include "comun/Defines_u.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using comun::FormatearFechaHora;

namespace cotizador::nucleo {

namespace {

bool MismoDia(const plataforma::FechaHora& a, const plataforma::FechaHora& b) {
  return a.anio == b.anio && a.mes == b.mes && a.dia == b.dia;
}

// "a las 14:32" ("las 14:32" after "desde"), with "el 13/03" before it for another day.
std::u16string Momento(const plataforma::FechaHora& m, const plataforma::FechaHora& hoy,
                       bool trasDesde) {
  const std::u16string hora = u"las " + FormatearFechaHora(u"hh:mm", m);
  if (MismoDia(m, hoy)) return trasDesde ? hora : u"a " + hora;
  return u"el " + FormatearFechaHora(u"dd/mm", m) + u" a " + hora;
}

using plataforma::Numero;

}  // namespace

// desde_ is read through the member because the parameter has already been moved from, which
// relies on reloj_ being declared before desde_. Counting from the start gives the first page two
// full periods before age alone makes the state Vencido.
ControlFrescura::ControlFrescura(std::shared_ptr<plataforma::Reloj> reloj, int64_t periodo)
    : reloj_(std::move(reloj)), periodo_(periodo), desde_(reloj_->Segundos()) {}

// The missing flags follow each page, so a complete one clears them. An incomplete one leaves the
// last confirmation and its age as they were: one price alone does not renew the pair.
void ControlFrescura::Anotar(const LecturaPagina& lectura) {
  faltaCompra_ = !lectura.compra;
  faltaVenta_ = !lectura.venta;
  if (!lectura.Completa()) return;
  anteriores_ = false;
  desde_ = reloj_->Segundos();
  confirmado_ = reloj_->Ahora();
}

void ControlFrescura::TomarAnteriores(std::optional<plataforma::FechaHora> confirmado,
                                      int64_t antiguedad) {
  anteriores_ = true;
  confirmado_ = confirmado;
  // Back-dates the reference so that Estado reports the given age: with the clock at 1000 and an
  // age of 300, desde_ becomes 700. A negative age counts as zero.
  desde_ = reloj_->Segundos() - (antiguedad > 0 ? antiguedad : 0);
}

Frescura ControlFrescura::Estado() const {
  Frescura f;
  f.confirmado = confirmado_;
  f.antiguedad = reloj_->Segundos() - desde_;
  if (f.antiguedad < 0) f.antiguedad = 0;
  f.anteriores = anteriores_;
  // Missing markers outrank age, so a page that lacked a price gives SinMarcadores even when the
  // pair is also old. Otherwise the limit itself still counts as current: with a period of 60, an
  // age of 120 is Vigente and 121 is Vencido.
  if (faltaCompra_ || faltaVenta_) {
    f.estado = EstadoFrescura::SinMarcadores;
    f.faltaCompra = faltaCompra_;
    f.faltaVenta = faltaVenta_;
  } else if (anteriores_ || f.antiguedad > 2 * periodo_) {
    f.estado = EstadoFrescura::Vencido;
  }
  return f;
}

std::u16string TextoConfirmado(const Frescura& f, const plataforma::FechaHora& hoy) {
  if (!f.confirmado) return {};
  return u"Confirmados " + Momento(*f.confirmado, hoy, false);
}

std::u16string TextoBajoPrecios(const Frescura& f, const plataforma::FechaHora& hoy,
                                bool hayPrecios) {
  // hayPrecios matters only past this point. Vigente before the first confirmation leaves the line
  // empty, as TextoConfirmado does.
  if (f.estado == EstadoFrescura::Vigente) return TextoConfirmado(f, hoy);
  if (!hayPrecios) return {};
  if (!f.confirmado) return u"Sin confirmar";
  return u"Sin confirmar desde " +
         FormatearFechaHora(MismoDia(*f.confirmado, hoy) ? u"hh:mm" : u"dd/mm hh:mm",
                            *f.confirmado);
}

std::u16string TextoAntiguedad(int64_t segundos) {
  // Seconds are dropped, not rounded: 59 give 0 minutes, 7500 give 125 and so "hace 2 h 5 min",
  // and 7200 give just "hace 2 h".
  const int64_t minutos = segundos / 60;
  if (minutos < 1) return u"hace menos de un minuto";
  if (minutos < 60) return u"hace " + Numero(minutos) + u" min";
  const std::u16string horas = u"hace " + Numero(minutos / 60) + u" h";
  return minutos % 60 ? horas + u" " + Numero(minutos % 60) + u" min" : horas;
}

namespace {

// The first line of the state: when the prices were confirmed while they are current,
// else since when they are not. `relativo`: their age rather than the hour.
std::u16string Situacion(const Frescura& f, const plataforma::FechaHora& hoy, bool relativo) {
  // Vigente alone is not enough: just after the start the state is Vigente with no confirmation,
  // and that case drops through to "Sin confirmar desde el inicio".
  if (f.estado == EstadoFrescura::Vigente && f.confirmado)
    return relativo ? u"Confirmados " + TextoAntiguedad(f.antiguedad) : TextoConfirmado(f, hoy);
  if (f.confirmado) return u"Sin confirmar desde " + Momento(*f.confirmado, hoy, true);
  return f.anteriores ? u"Sin confirmar" : u"Sin confirmar desde el inicio";
}

// Why, when the refresh gave no sentence of its own.
std::u16string CausaPorDefecto(const Frescura& f) {
  switch (f.estado) {
    case EstadoFrescura::Vigente:
      return {};
    case EstadoFrescura::SinMarcadores:
      if (f.faltaCompra && f.faltaVenta) return u"La última página llegó sin los precios.";
      // The first literal must be a string object, since the choice in parentheses is a plain
      // pointer and two pointers cannot be added.
      return std::u16string(u"La última página llegó sin el precio de ") +
             (f.faltaCompra ? u"compra." : u"venta.");
    case EstadoFrescura::Vencido:
      break;
  }
  if (f.confirmado)
    return u"La última actualización correcta fue " + TextoAntiguedad(f.antiguedad) + u".";
  return f.anteriores
             ? u"Son los últimos precios guardados; ninguna actualización los confirmó todavía."
             : u"Ninguna actualización dio los precios todavía.";
}

}  // namespace

std::u16string TextoVencido(const Frescura& f, const plataforma::FechaHora& hoy,
                            std::u16string_view causa) {
  // A cause is told even while the prices are current; Situacion then says when they were
  // confirmed.
  if (f.estado == EstadoFrescura::Vigente && causa.empty()) return {};
  const std::u16string porque = causa.empty() ? CausaPorDefecto(f) : std::u16string(causa);
  return Situacion(f, hoy, false) + u". " + porque;
}

std::u16string TextoResumen(std::optional<int32_t> compra, std::optional<int32_t> venta,
                            const Frescura& f, const plataforma::FechaHora& hoy,
                            std::u16string_view causa, std::u16string_view movimiento) {
  const bool vigente = f.estado == EstadoFrescura::Vigente;
  std::u16string t;
  if (!compra && !venta) {
    t = u"Cambiolo: todavía sin precios";
  } else {
    t = TextoPrecioNombrado(u"COMPRA", compra) + u" · " + TextoPrecioNombrado(u"VENTA", venta);
    if (venta && !movimiento.empty()) t += u" " + std::u16string(movimiento);
  }
  // One state, said once: their age while current, since when otherwise; then why.
  const std::u16string porque = causa.empty() ? CausaPorDefecto(f) : std::u16string(causa);
  // Without prices the state line is skipped, though a cause still follows the heading. With one,
  // it is skipped only when the state is Vigente and there is neither a confirmation nor a cause.
  if ((compra || venta) && (!vigente || f.confirmado || !porque.empty()))
    t += u"\n" + Situacion(f, hoy, true);
  if (!porque.empty()) t += u"\n" + porque;
  return t;
}

}  // namespace cotizador::nucleo
