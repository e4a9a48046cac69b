/*
 * Cuts a price out of the quote page by plain text search, with no HTML parsing, and turns the
 * journal's bytes into text, decoding first so that line breaks are sought in characters, not
 * bytes.
 */
#include "Diario.h"

#include "texto.h"

std::optional<std::u16string> ExtraerPrecio(std::u16string_view pagina,
                                            std::u16string_view marcador) {
  const auto p = pagina.find(marcador);
  if (p == std::u16string_view::npos) return std::nullopt;
  const auto resto = pagina.substr(p + marcador.size());
  const auto q = resto.find(kMarcadorFin);
  if (q == std::u16string_view::npos || q == 0) return std::nullopt;
  return std::u16string(resto.substr(0, q));
}

std::u16string NormalizarSaltos(std::u16string_view t) {
  std::u16string r;
  r.reserve(t.size() + t.size() / 32);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
      // Skipping the LF of a pair keeps it one break: "a\r\n\nb" comes out with two, not three.
      if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      r += u"\r\n";
    } else if (t[i] == u'\n') {
      r += u"\r\n";
    } else {
      r += t[i];
    }
  }
  return r;
}

std::u16string TextoDiarioDesdeBytes(std::string_view bytes) {
  return NormalizarSaltos(plataforma::DesdeAnsi(bytes));
}
