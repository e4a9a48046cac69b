#include "plataforma/cadenas.h"

#include <algorithm>
#include <limits>

#include "plataforma/texto.h"

namespace plataforma {

namespace {

template <typename Vista>
Vista RecortarVista(Vista s, Vista blancos) {
  const size_t inicio = s.find_first_not_of(blancos);
  if (inicio == Vista::npos) return s.substr(s.size());
  return s.substr(inicio, s.find_last_not_of(blancos) - inicio + 1);
}

}  // namespace

std::string_view Recortar(std::string_view s, std::string_view blancos) {
  return RecortarVista(s, blancos);
}

std::u16string_view Recortar(std::u16string_view s, std::u16string_view blancos) {
  return RecortarVista(s, blancos);
}

char MinusculaAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string MinusculasAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = MinusculaAscii(c);
  return r;
}

bool IgualSinCasoAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}

std::optional<int32_t> EnteroEstricto(std::u16string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negativo = t[i++] == u'-';
  if (i == t.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    v = v * 10 + (t[i] - u'0');
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negativo) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(v);
}

std::u16string Numero(int64_t v) {
  const std::string digitos = std::to_string(v);
  return std::u16string(digitos.begin(), digitos.end());
}

std::u16string TextoVisible(std::u16string_view texto, size_t maximo) {
  const bool cortado = texto.size() > maximo;
  if (cortado) {
    texto = texto.substr(0, maximo);
    // A high surrogate left alone at the cut would not be a character.
    if (!texto.empty() && texto.back() >= 0xD800 && texto.back() <= 0xDBFF) texto.remove_suffix(1);
  }
  std::u16string r(texto);
  for (char16_t& c : r)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) c = u'\uFFFD';
  if (cortado) r += u'\u2026';
  return r;
}

std::u16string TextoDeFallo(const std::exception& e) {
  return TextoVisible(DesdeUtf8(e.what()), kMaximoFallo);
}

std::string DireccionParaMensaje(std::string_view direccion, size_t maximo) {
  std::string r(direccion);
  // The authority runs from after "://" (or the start, for an address typed without
  // its scheme) to the path, query or fragment; its user part ends at its last "@".
  const size_t esquema = r.find("://");
  const size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
  const size_t fin = std::min(r.find_first_of("/?#", inicio), r.size());
  const size_t arroba = r.rfind('@', fin == 0 ? 0 : fin - 1);
  if (arroba != std::string::npos && arroba >= inicio && arroba < fin)
    r.erase(inicio, arroba + 1 - inicio);
  if (r.size() > maximo) {
    size_t corte = maximo;
    while (corte > 0 && (static_cast<unsigned char>(r[corte]) & 0xC0) == 0x80) --corte;
    r.resize(corte);
    r += "\xE2\x80\xA6";  // "…"
  }
  return r;
}

}  // namespace plataforma
