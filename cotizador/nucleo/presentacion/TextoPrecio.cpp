/*
 * Turns an optional price into display text.
 */
#include "cotizador/nucleo/presentacion/TextoPrecio.h"

#include "plataforma/cadenas.h"

namespace nucleo::presentacion {

std::u16string TextoPrecio(std::optional<int64_t> precio) {
  // Tests presence, not value: a 0 still takes the "$" branch.
  return precio ? u"$" + plataforma::Numero(*precio) : u"—";
}

}  // namespace nucleo::presentacion
