// The journal file's text and the prices' place in the quote page: the parts of the
// quote watcher that need no window, so that they can be fed any input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// Every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string NormalizarSaltos(std::u16string_view texto);

// The journal text from memo.txt's bytes: decoded from the system's code page, every
// line break made CR LF, as the journal box holds it.
std::u16string TextoDiarioDesdeBytes(std::string_view bytes);
