// What one quote page gave: the low vocabulary that the recording, the freshness and
// the alert rules share, so that none of them needs another to name it.
#pragma once

#include <cstdint>
#include <optional>

namespace cotizador::nucleo {

enum class Precio { Compra, Venta };

// One price as a page gave it: the value held before and the one read.
struct PrecioLeido {
  int32_t antes = 0;
  int32_t ahora = 0;
  bool Cambio() const { return antes != ahora; }
};

// What one page gave: each price whose marker was found and recorded; nothing for a
// price whose marker the page lacked.
struct LecturaPagina {
  std::optional<PrecioLeido> compra;
  std::optional<PrecioLeido> venta;
  bool Completa() const { return compra && venta; }
};

}  // namespace cotizador::nucleo
