#include "Defines_u.h"

#include <langinfo.h>

#include <cctype>
#include <mutex>
#include <optional>

#include "Funcion_u.h"
#include "regional.h"
#include "texto.h"

namespace {

std::mutex g_mutex;
ValoresFormato g_formato;
bool g_tomado = false;

// The first separator of a strftime pattern such as "%d/%m/%y" or "%H:%M:%S".
char16_t SeparadorDePatron(const char* patron, char16_t defecto) {
  if (!patron) return defecto;
  for (const char* p = patron; *p; ++p) {
    if (*p == '%') {
      if (p[1]) ++p;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80 && !std::isalnum(c) && c != ' ') return static_cast<char16_t>(c);
  }
  return defecto;
}

// The first character of a value, or nothing for a value that is missing or empty.
std::optional<char16_t> Primero(const std::optional<std::u16string>& valor) {
  if (!valor || valor->empty()) return std::nullopt;
  return (*valor)[0];
}

// The first character of a C library locale value, or `defecto`.
char16_t PrimeroPosix(const char* valor, char16_t defecto) {
  return Primero(plataforma::DesdeAnsi(valor ? valor : "")).value_or(defecto);
}

ValoresFormato LeerFormatoRegional() {
  const plataforma::ValoresRegionales usuario = plataforma::LeerValoresRegionalesUsuario();
  ValoresFormato f;
  f.separadorDecimal =
      Primero(usuario.decimal).value_or(PrimeroPosix(nl_langinfo(RADIXCHAR), u'.'));
  f.separadorMiles = Primero(usuario.miles).value_or(PrimeroPosix(nl_langinfo(THOUSEP), u','));
  f.separadorFecha = Primero(usuario.fecha).value_or(SeparadorDePatron(nl_langinfo(D_FMT), u'/'));
  f.separadorHora = Primero(usuario.hora).value_or(SeparadorDePatron(nl_langinfo(T_FMT), u':'));
  return f;
}

void AsegurarTomado() {
  if (!g_tomado) {
    g_formato = LeerFormatoRegional();
    g_tomado = true;
  }
}

std::u16string DosDigitos(int v) {
  v %= 100;
  if (v < 0) v = -v;
  return {static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10)};
}

}  // namespace

ValoresFormato FormatoPrograma() {
  std::lock_guard<std::mutex> l(g_mutex);
  AsegurarTomado();
  return g_formato;
}

void TomarFormatoRegional() {
  std::lock_guard<std::mutex> l(g_mutex);
  g_formato = LeerFormatoRegional();
  g_tomado = true;
}

void FijarSeparadorDecimal(char16_t separador) {
  std::lock_guard<std::mutex> l(g_mutex);
  AsegurarTomado();
  g_formato.separadorDecimal = separador;
}

void InicializarDefines() {
  FijarSeparadorDecimal(u'.');
}

void ConfiguracionDeCarga() {
  InicializarFuncion();
  InicializarDefines();
}

std::u16string FormatearFechaHora(std::u16string_view patron, const plataforma::FechaHora& m) {
  const ValoresFormato f = FormatoPrograma();
  std::u16string r;
  bool trasHora = false;  // an "mm" right after "hh" is minutes
  for (size_t i = 0; i < patron.size();) {
    auto par = [&](char16_t c) {
      return i + 1 < patron.size() && patron[i] == c && patron[i + 1] == c;
    };
    if (patron.substr(i, 4) == u"yyyy") {
      r += plataforma::DesdeUtf8(std::to_string(m.anio));
      i += 4;
    } else if (par(u'y')) {
      r += DosDigitos(m.anio), i += 2;
    } else if (par(u'd')) {
      r += DosDigitos(m.dia), i += 2;
    } else if (par(u'h')) {
      r += DosDigitos(m.hora), i += 2, trasHora = true;
      continue;
    } else if (par(u'm')) {
      r += DosDigitos(trasHora ? m.minuto : m.mes), i += 2;
    } else if (par(u'n')) {
      r += DosDigitos(m.minuto), i += 2;
    } else if (par(u's')) {
      r += DosDigitos(m.segundo), i += 2;
    } else if (patron[i] == u'/') {
      r += f.separadorFecha, ++i;
    } else if (patron[i] == u':') {
      r += f.separadorHora, ++i;
      continue;  // "hh:mm" keeps the minute meaning across the separator
    } else {
      r += patron[i], ++i;
    }
    trasHora = false;
  }
  return r;
}
