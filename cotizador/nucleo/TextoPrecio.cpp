/*
 * Formats optional prices as text; the named form calls the plain one, so an unknown price reads
 * alike in both.
 */
#include "cotizador/nucleo/TextoPrecio.h"

#include "plataforma/texto.h"

namespace cotizador::nucleo {

std::u16string TextoPrecio(std::optional<int64_t> valor) {
  if (!valor) return u"\u2014";
  // No digit grouping; a minus lands after the "$": -5 gives "$-5".
  return u"$" + plataforma::DesdeUtf8(std::to_string(*valor));
}

std::u16string TextoPrecioNombrado(std::u16string_view nombre, std::optional<int64_t> valor) {
  return std::u16string(nombre) + u" " + TextoPrecio(valor);
}

}  // namespace cotizador::nucleo
