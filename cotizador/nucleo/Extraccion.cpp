#include "cotizador/nucleo/Extraccion.h"

#include <string>

namespace cotizador::nucleo {

namespace {

// The first place of `marcador` in `pagina`, as std::u16string_view::find gives it.
// That one looks for the first character and compares from each: in HTML the markers'
// "<" starts a compare every few characters. Their last character, the "$", is rare
// in page text, so the scan goes for that one and compares only there.
size_t BuscarMarcador(std::u16string_view pagina, std::u16string_view marcador) {
  if (marcador.empty() || marcador.size() > pagina.size()) return pagina.find(marcador);
  const size_t largo = marcador.size();
  const char16_t ultimo = marcador.back();
  for (size_t i = largo - 1; i < pagina.size();) {
    const char16_t* hallado =
        std::char_traits<char16_t>::find(pagina.data() + i, pagina.size() - i, ultimo);
    if (!hallado) break;
    const size_t fin = static_cast<size_t>(hallado - pagina.data()) + 1;
    if (pagina.compare(fin - largo, largo, marcador) == 0) return fin - largo;
    i = fin;
  }
  return std::u16string_view::npos;
}

}  // namespace

std::optional<std::u16string> ExtraerPrecio(std::u16string_view pagina,
                                            std::u16string_view marcador) {
  const auto p = BuscarMarcador(pagina, marcador);
  if (p == std::u16string_view::npos) return std::nullopt;
  const auto resto = pagina.substr(p + marcador.size());
  const auto q = resto.find(kMarcadorFin);
  if (q == std::u16string_view::npos || q == 0) return std::nullopt;
  return std::u16string(resto.substr(0, q));
}

}  // namespace cotizador::nucleo
