#include "cotizador/nucleo/LineaDiario.h"

#include <charconv>

#include "comun/Defines_u.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using comun::FormatoPrograma;
using comun::ValoresFormato;

namespace nucleo {

namespace {

void DosDigitos(std::u16string& r, int v) {
  v %= 100;
  if (v < 0) v = -v;
  r += static_cast<char16_t>(u'0' + v / 10);
  r += static_cast<char16_t>(u'0' + v % 10);
}

bool Digitos2(std::string_view s, size_t i, int& v) {
  if (i + 2 > s.size()) return false;
  const char a = s[i], b = s[i + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  v = (a - '0') * 10 + (b - '0');
  return true;
}

bool Entero(std::string_view s, size_t& i, int32_t& v) {
  const char* inicio = s.data() + i;
  const char* fin = s.data() + s.size();
  if (inicio < fin && *inicio == '+') ++inicio;  // never written, but a hand edit may
  const auto [p, ec] = std::from_chars(inicio, fin, v);
  if (ec != std::errc() || p == inicio) return false;
  i = static_cast<size_t>(p - s.data());
  return true;
}

bool Literal(std::string_view s, size_t& i, std::string_view lit) {
  if (s.substr(i, lit.size()) != lit) return false;
  i += lit.size();
  return true;
}

}  // namespace

LineaDiario LineaDeCambio(const plataforma::FechaHora& momento, Precio precio, int32_t antes,
                          int32_t ahora) {
  return {momento.dia, momento.mes, momento.hora, momento.minuto, precio, antes, ahora};
}

std::u16string TextoLineaDiario(const LineaDiario& l, char16_t separadorFecha,
                                char16_t separadorHora) {
  std::u16string r;
  r.reserve(40);
  DosDigitos(r, l.dia);
  r += separadorFecha;
  DosDigitos(r, l.mes);
  r += u' ';
  DosDigitos(r, l.hora);
  r += separadorHora;
  DosDigitos(r, l.minuto);
  r += l.precio == Precio::Compra ? u" COMPRA " : u" VENTA ";
  r += plataforma::Numero(l.antes);
  r += u" -> ";
  r += plataforma::Numero(l.ahora);
  if (l.recuperada) r.append(kMarcaRecuperada.begin(), kMarcaRecuperada.end());
  return r;
}

std::u16string TextoLineaDiario(const LineaDiario& l) {
  const ValoresFormato f = FormatoPrograma();
  return TextoLineaDiario(l, f.separadorFecha, f.separadorHora);
}

std::optional<LineaDiario> LeerLineaDiario(std::string_view s) {
  static constexpr int kDiasMes[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (s.size() < 12) return std::nullopt;
  LineaDiario l;
  if (!Digitos2(s, 0, l.dia) || !Digitos2(s, 3, l.mes) || !Digitos2(s, 6, l.hora) ||
      !Digitos2(s, 9, l.minuto))
    return std::nullopt;
  if (s[2] != '/' && s[2] != '-' && s[2] != '.') return std::nullopt;
  if (s[5] != ' ' || (s[8] != ':' && s[8] != '.')) return std::nullopt;
  if (l.mes < 1 || l.mes > 12 || l.dia < 1 || l.dia > kDiasMes[l.mes - 1] || l.hora > 23 ||
      l.minuto > 59)
    return std::nullopt;
  size_t i = 11;
  if (Literal(s, i, " COMPRA "))
    l.precio = Precio::Compra;
  else if (Literal(s, i, " VENTA "))
    l.precio = Precio::Venta;
  else
    return std::nullopt;
  if (!Entero(s, i, l.antes) || !Literal(s, i, " -> ") || !Entero(s, i, l.ahora))
    return std::nullopt;
  l.recuperada = Literal(s, i, kMarcaRecuperada);
  // Trailing blanks from a hand edit are harmless; anything else is not this line.
  for (; i < s.size(); ++i)
    if (s[i] != ' ' && s[i] != '\t') return std::nullopt;
  return l;
}

}  // namespace nucleo
