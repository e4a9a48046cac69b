// The prices' way out of the quote page: the markers, the text up to the end marker
// and the strict whole-number conversion, in the order the window reads them.
#include <charconv>
#include <cstdint>
#include <string>

#include "comprobar.h"
#include "cotizador/nucleo/Extraccion.h"
#include "plataforma/cadenas.h"

using cotizador::nucleo::ExtraerPrecio;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorFin;
using cotizador::nucleo::kMarcadorVenta;

namespace {

// Reference conversion: blanks, an optional sign, one or more digits within 32 bits.
std::optional<int32_t> Referencia(std::u16string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  std::string numero;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
    if (t[i] == u'-') numero = "-";
    ++i;
  }
  if (i == t.size()) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    numero += static_cast<char>(t[i]);
  }
  int32_t v = 0;
  const auto [fin, error] = std::from_chars(numero.data(), numero.data() + numero.size(), v);
  if (error != std::errc() || fin != numero.data() + numero.size()) return std::nullopt;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  // Two bytes per UTF-16 unit, so every unit, surrogates included, can come up; an
  // odd last byte is a unit of its own. A leading 'M' places both markers around
  // the rest, so that deep inputs reach the conversion quickly.
  std::u16string pagina;
  for (size_t i = 0; i < largo; i += 2)
    pagina += static_cast<char16_t>(datos[i] | (i + 1 < largo ? datos[i + 1] << 8 : 0));
  if (largo > 0 && datos[0] == 'M') {
    const std::u16string resto = pagina.substr(1);
    const auto medio = resto.size() / 2;
    pagina = std::u16string(kMarcadorCompra) + resto.substr(0, medio) + u"</div>" +
             std::u16string(kMarcadorVenta) + resto.substr(medio) + u"</div>";
  }

  for (const auto marcador : {kMarcadorCompra, kMarcadorVenta}) {
    const auto texto = ExtraerPrecio(pagina, marcador);
    const auto p = pagina.find(marcador);
    if (!texto) {
      // Missing only when the marker, or a non-empty text before an end marker, is.
      if (p != std::u16string::npos) {
        const auto q = pagina.find(kMarcadorFin, p + marcador.size());
        COMPROBAR(q == std::u16string::npos || q == p + marcador.size());
      }
      continue;
    }
    // The text sits right after the first marker, before the first end marker.
    COMPROBAR(p != std::u16string::npos);
    COMPROBAR(!texto->empty());
    COMPROBAR(texto->find(kMarcadorFin) == std::u16string::npos);
    COMPROBAR(pagina.compare(p + marcador.size(), texto->size() + kMarcadorFin.size(),
                             *texto + std::u16string(kMarcadorFin)) == 0);

    const auto valor = plataforma::EnteroEstricto(*texto);
    COMPROBAR(valor == Referencia(*texto));
    if (valor) {
      const std::string decimal = std::to_string(*valor);
      COMPROBAR(plataforma::EnteroEstricto(std::u16string(decimal.begin(), decimal.end())) ==
                valor);
    }
  }
  return 0;
}
