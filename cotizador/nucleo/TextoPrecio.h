// How a price reads wherever the program shows it: the windows, the tray, the alerts and
// the status bars' line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cotizador::nucleo {

// "$" and the number; "—" when the price is not known.
std::u16string TextoPrecio(std::optional<int64_t> valor);
// The price after its name: "VENTA $1060", "COMPRA —".
std::u16string TextoPrecioNombrado(std::u16string_view nombre, std::optional<int64_t> valor);

}  // namespace cotizador::nucleo
