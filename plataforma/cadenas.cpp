#include "plataforma/cadenas.h"

#include <limits>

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

}  // namespace plataforma
