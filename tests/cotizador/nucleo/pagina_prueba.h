// A quote page with both prices behind their markers, for the tests of the recording.
#pragma once

#include <string>

#include "cotizador/nucleo/Extraccion.h"
#include "plataforma/cadenas.h"

inline std::u16string PaginaConPrecios(int compra, int venta) {
  return u"<html>" + std::u16string(cotizador::nucleo::kMarcadorCompra) +
         plataforma::Numero(compra) + u"</div></div>" +
         std::u16string(cotizador::nucleo::kMarcadorVenta) + plataforma::Numero(venta) +
         u"</div></div></html>";
}
