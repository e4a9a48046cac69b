// Where the prices sit in the quote page, and how their text is cut out of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cotizador::nucleo {

// Markers around the prices in the quote page. Each ends with the "$" the page
// prints before the amount; the amount runs up to the next kMarcadorFin.
inline constexpr std::u16string_view kMarcadorCompra =
    u"<div class=\"compra\"><div class=\"label\">Compra</div><div class=\"val\">$";
inline constexpr std::u16string_view kMarcadorVenta =
    u"<div class=\"venta\"><div class=\"label\">Venta</div><div class=\"val\">$";
inline constexpr std::u16string_view kMarcadorFin = u"</div>";

// The text between the first `marcador` and the next kMarcadorFin; nothing when
// either is missing or the text is empty. Never fails.
std::optional<std::u16string> ExtraerPrecio(std::u16string_view pagina,
                                            std::u16string_view marcador);

}  // namespace cotizador::nucleo
