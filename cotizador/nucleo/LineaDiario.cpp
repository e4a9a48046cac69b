#include "cotizador/nucleo/LineaDiario.h"

#include <charconv>
#include <cstring>

#include "comun/Defines_u.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using comun::FormatoPrograma;
using comun::ValoresFormato;

namespace cotizador::nucleo {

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

// Up to nine digits and nothing before them (no sign), so that the value cannot overflow;
// anything else is left to the general reading.
bool EnteroSimple(const char* s, const char* fin, const char*& p, int32_t& v) {
  int32_t r = 0;
  const char* q = s;
  auto digito = [&](const char* c) {
    return c != fin && static_cast<unsigned char>(*c - '0') <= 9;
  };
  for (; q - s < 9 && digito(q); ++q) r = r * 10 + (*q - '0');
  if (q == s || digito(q)) return false;
  v = r;
  p = q;
  return true;
}

bool FechaYHora(std::string_view s, LineaDiario& l) {
  static constexpr int kDiasMes[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!Digitos2(s, 0, l.dia) || !Digitos2(s, 3, l.mes) || !Digitos2(s, 6, l.hora) ||
      !Digitos2(s, 9, l.minuto))
    return false;
  if (s[2] != '/' && s[2] != '-' && s[2] != '.') return false;
  if (s[5] != ' ' || (s[8] != ':' && s[8] != '.')) return false;
  return l.mes >= 1 && l.mes <= 12 && l.dia >= 1 && l.dia <= kDiasMes[l.mes - 1] && l.hora <= 23 &&
         l.minuto <= 59;
}

// The line as this program writes it, with no mark and nothing after it: a history of a
// million lines spends most of its reading here, so no step may allocate or search.
// Nothing when the line is anything else, including the forms only a hand edit leaves.
std::optional<LineaDiario> LeerLineaDiarioComun(std::string_view s) {
  if (s.size() < 20) return std::nullopt;  // "dd/mm hh:mm VENTA 0 -> 0" at the least
  LineaDiario l;
  if (!FechaYHora(s, l)) return std::nullopt;
  const char* p = s.data() + 11;
  const char* fin = s.data() + s.size();
  if (std::memcmp(p, " COMPRA ", 8) == 0) {
    l.precio = Precio::Compra;
    p += 8;
  } else if (std::memcmp(p, " VENTA ", 7) == 0) {
    l.precio = Precio::Venta;
    p += 7;
  } else {
    return std::nullopt;
  }
  if (!EnteroSimple(p, fin, p, l.antes) || fin - p < 5 || std::memcmp(p, " -> ", 4) != 0)
    return std::nullopt;
  p += 4;
  if (!EnteroSimple(p, fin, p, l.ahora) || p != fin) return std::nullopt;
  return l;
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

std::optional<LineaDiario> LeerLineaDiarioGeneral(std::string_view s) {
  if (s.size() < 12) return std::nullopt;
  LineaDiario l;
  if (!FechaYHora(s, l)) return std::nullopt;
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

std::optional<LineaDiario> LeerLineaDiario(std::string_view s) {
  if (auto l = LeerLineaDiarioComun(s)) return l;
  return LeerLineaDiarioGeneral(s);
}

}  // namespace cotizador::nucleo
