#include "cotizador/nucleo/Frescura.h"

#include "comun/Defines_u.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using comun::FormatearFechaHora;

namespace nucleo {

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

ControlFrescura::ControlFrescura(std::shared_ptr<plataforma::Reloj> reloj, int64_t periodo)
    : reloj_(std::move(reloj)), periodo_(periodo), desde_(reloj_->Segundos()) {}

void ControlFrescura::Anotar(const LecturaPagina& lectura) {
  faltaCompra_ = !lectura.compra;
  faltaVenta_ = !lectura.venta;
  if (!lectura.Completa()) return;
  desde_ = reloj_->Segundos();
  confirmado_ = reloj_->Ahora();
}

Frescura ControlFrescura::Estado() const {
  Frescura f;
  f.confirmado = confirmado_;
  f.antiguedad = reloj_->Segundos() - desde_;
  if (f.antiguedad < 0) f.antiguedad = 0;
  if (faltaCompra_ || faltaVenta_) {
    f.estado = EstadoFrescura::SinMarcadores;
    f.faltaCompra = faltaCompra_;
    f.faltaVenta = faltaVenta_;
  } else if (f.antiguedad > 2 * periodo_) {
    f.estado = EstadoFrescura::Vencido;
  }
  return f;
}

std::u16string TextoConfirmado(const Frescura& f, const plataforma::FechaHora& hoy) {
  if (!f.confirmado) return {};
  return u"Confirmados " + Momento(*f.confirmado, hoy, false);
}

std::u16string TextoAntiguedad(int64_t segundos) {
  const int64_t minutos = segundos / 60;
  if (minutos < 1) return u"hace menos de un minuto";
  if (minutos < 60) return u"hace " + Numero(minutos) + u" min";
  const std::u16string horas = u"hace " + Numero(minutos / 60) + u" h";
  return minutos % 60 ? horas + u" " + Numero(minutos % 60) + u" min" : horas;
}

std::u16string TextoVencido(const Frescura& f, const plataforma::FechaHora& hoy) {
  if (f.estado == EstadoFrescura::Vigente) return {};
  const std::u16string desde =
      f.confirmado ? u"Sin confirmar desde " + Momento(*f.confirmado, hoy, true) + u": "
                   : std::u16string(u"Sin confirmar desde el inicio: ");
  if (f.estado == EstadoFrescura::SinMarcadores) {
    if (f.faltaCompra && f.faltaVenta) return desde + u"la última página llegó sin los precios.";
    return desde + u"la última página llegó sin el precio de " +
           (f.faltaCompra ? u"compra." : u"venta.");
  }
  return desde + (f.confirmado ? u"la última actualización correcta fue " +
                                     TextoAntiguedad(f.antiguedad) + u"."
                               : u"ninguna actualización dio los precios todavía.");
}

std::u16string TextoResumen(std::optional<int32_t> compra, std::optional<int32_t> venta,
                            const Frescura& f, const plataforma::FechaHora& hoy) {
  if (!compra && !venta) {
    std::u16string t = u"Cambiolo: todavía sin precios";
    if (f.estado != EstadoFrescura::Vigente) t += u"\n" + TextoVencido(f, hoy);
    return t;
  }
  auto precio = [](const char16_t* nombre, std::optional<int32_t> v) {
    return std::u16string(nombre) + (v ? u" $" + Numero(*v) : std::u16string(u" —"));
  };
  std::u16string t = precio(u"COMPRA", compra) + u" · " + precio(u"VENTA", venta);
  if (f.confirmado) t += u"\nConfirmados " + TextoAntiguedad(f.antiguedad);
  if (f.estado != EstadoFrescura::Vigente) t += u"\n" + TextoVencido(f, hoy);
  return t;
}

}  // namespace nucleo
