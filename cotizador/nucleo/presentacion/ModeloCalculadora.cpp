/*
 * Turns a typed amount into whole hundredths, converts it at the stored prices and words the
 * answer. FijarPrecios keeps the prices and how current they are; Calcular reads those together
 * with the public importe and moneda, and builds a fresh result without changing the model. The
 * arithmetic is on integers, so no binary fraction creeps into an amount. A price that is not
 * positive is dropped on the way in, which is what lets the conversion divide by it.
 */
#include "cotizador/nucleo/presentacion/ModeloCalculadora.h"

#include <algorithm>
#include <limits>

#include "cotizador/nucleo/TextoPrecio.h"
#include "plataforma/cadenas.h"

namespace cotizador::nucleo::presentacion {

namespace {

constexpr size_t kMaximoEnteros = 12;
constexpr std::u16string_view kNoSe = u"—";

// A price the window shows but no page gave yet reads 0: it is not a price.
std::optional<int32_t> Conocido(std::optional<int32_t> precio) {
  if (precio && *precio > 0) return precio;
  return std::nullopt;
}

std::u16string Pesos(int64_t centesimos) {
  return u"$" + TextoCentesimos(centesimos);
}
std::u16string Dolares(int64_t centesimos) {
  return u"US$" + TextoCentesimos(centesimos);
}

// `centesimos` of pesos in hundredths of a dollar at `precio` pesos a dollar, to the
// nearest (a half up).
int64_t EnDolares(int64_t centesimos, int32_t precio) {
  // Doubling both sides makes the added price worth half a unit before the division truncates:
  // 150050 at 1060 is 301160 / 2120 = 142, that is US$1,42. The price must be above zero, as
  // Conocido leaves it.
  return (2 * centesimos + precio) / (2 * static_cast<int64_t>(precio));
}

}  // namespace

std::optional<int64_t> CentesimosDesdeTexto(std::u16string_view texto) {
  texto = plataforma::Recortar(texto, u" \t\u00A0");
  int64_t enteros = 0, decimales = 0;
  size_t cifrasEnteras = 0, cifrasDecimales = 0;
  bool separador = false;
  for (char16_t c : texto) {
    if (c == u',' || c == u'.') {
      if (separador) return std::nullopt;
      separador = true;
    } else if (c >= u'0' && c <= u'9') {
      if (separador) {
        if (++cifrasDecimales > 2) return std::nullopt;
        decimales = decimales * 10 + (c - u'0');
      } else {
        // Twelve digits, leading zeros counted, keep the result under 10^14 hundredths, so neither
        // the scaling at the end nor the doubling in EnDolares can overflow.
        if (++cifrasEnteras > kMaximoEnteros) return std::nullopt;
        enteros = enteros * 10 + (c - u'0');
      }
    } else {
      return std::nullopt;
    }
  }
  // ",5" and "5," pass; a lone separator has no digit and does not.
  if (cifrasEnteras + cifrasDecimales == 0) return std::nullopt;
  // A single decimal means tenths: "1500,5" gives 5, then 50, and so 150050.
  if (cifrasDecimales == 1) decimales *= 10;
  return enteros * 100 + decimales;
}

std::u16string TextoCentesimos(int64_t centesimos) {
  const std::u16string enteros = plataforma::Numero(centesimos / 100);
  std::u16string r;
  const bool agrupar = enteros.size() >= 5;
  for (size_t i = 0; i < enteros.size(); ++i) {
    if (agrupar && i > 0 && (enteros.size() - i) % 3 == 0) r += u'\u00A0';
    r += enteros[i];
  }
  const int64_t resto = centesimos % 100;
  // The amount must not be negative, or the remainder would give characters below '0'. A remainder
  // of 5 is written "05".
  r += u',';
  r += static_cast<char16_t>(u'0' + resto / 10);
  r += static_cast<char16_t>(u'0' + resto % 10);
  return r;
}

void ModeloCalculadora::FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                                     const VistaCiclo::TextosFrescura& frescura) {
  compra_ = Conocido(compra);
  venta_ = Conocido(venta);
  frescura_ = frescura;
}

ResultadoCalculadora ModeloCalculadora::Calcular() const {
  ResultadoCalculadora r;
  r.vencidos = frescura_.vencidos;
  r.precios = compra_ || venta_ ? TextoPrecioNombrado(u"COMPRA", compra_) + u" · " +
                                      TextoPrecioNombrado(u"VENTA", venta_)
                                : std::u16string(u"Todavía sin precios");
  // How current they are: the window's own words, since when and why once stale.
  const std::u16string& situacion = frescura_.vencidos ? frescura_.motivo : frescura_.confirmado;
  if (!situacion.empty()) r.precios += u"\n" + situacion;

  r.comprando = r.vendiendo = std::u16string(kNoSe);
  // A blank amount is not an error: the dashes stay and the prices are still shown.
  if (plataforma::Recortar(importe, u" \t\u00A0").empty()) return r;
  const auto centesimos = CentesimosDesdeTexto(importe);
  if (!centesimos) {
    r.error =
        u"El importe es un número con coma o punto decimal y hasta dos decimales (por ejemplo "
        u"1500,50).";
    return r;
  }
  const int64_t c = *centesimos;
  if (moneda == Moneda::Dolares) {
    // Pesos for dollars: exact in hundredths, as long as they fit.
    const int32_t mayor = std::max(venta_.value_or(0), compra_.value_or(0));
    // Testing with the larger price covers both products below, and the test on zero avoids a
    // division when neither price is known.
    if (mayor > 0 && c > std::numeric_limits<int64_t>::max() / mayor) {
      r.error = u"El importe es demasiado grande para convertirlo.";
      return r;
    }
    if (venta_) r.comprando = Dolares(c) + u" cuestan " + Pesos(c * *venta_);
    if (compra_) r.vendiendo = Dolares(c) + u" dan " + Pesos(c * *compra_);
  } else {
    if (venta_) r.comprando = u"con " + Pesos(c) + u" se compran " + Dolares(EnDolares(c, *venta_));
    if (compra_)
      r.vendiendo = u"para tener " + Pesos(c) + u" se venden " + Dolares(EnDolares(c, *compra_));
  }
  return r;
}

}  // namespace cotizador::nucleo::presentacion
