#include "Diario.h"

#include "texto.h"

std::u16string NormalizarSaltos(std::u16string_view t) {
  std::u16string r;
  r.reserve(t.size() + t.size() / 32);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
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

std::u16string AgregadoAlDiario(std::u16string_view texto, std::u16string_view linea) {
  std::u16string r;
  if (texto.empty() || texto.back() == u'\n' || texto.back() == u'\r') {
    r = linea;
    r += u"\r\n";
  } else {
    r = u"\r\n";
    r += linea;
  }
  return r;
}
