/*
 * Keeps one process-wide set of separators and formats dates and times with it. The set is filled
 * from the regional settings on first use, or again on request, and one mutex guards it together
 * with the flag that says it was filled. Readers receive a copy, so formatting runs without
 * holding the lock.
 */
#include "comun/Defines_u.h"

#include <mutex>
#include <optional>

#include "plataforma/regional.h"
#include "plataforma/texto.h"

namespace comun {

namespace {

std::mutex g_mutex;
ValoresFormato g_formato;
bool g_tomado = false;

// The first character of a value, or nothing for a value that is missing or empty.
std::optional<char16_t> Primero(const std::optional<std::u16string>& valor) {
  if (!valor || valor->empty()) return std::nullopt;
  return (*valor)[0];
}

ValoresFormato LeerFormatoRegional() {
  const plataforma::ValoresRegionales usuario = plataforma::LeerValoresRegionalesUsuario();
  const plataforma::SeparadoresSistema sistema = plataforma::LeerSeparadoresSistema();
  ValoresFormato f;
  f.separadorDecimal = Primero(usuario.decimal).value_or(sistema.decimal);
  f.separadorMiles = Primero(usuario.miles).value_or(sistema.miles);
  f.separadorFecha = Primero(usuario.fecha).value_or(sistema.fecha);
  f.separadorHora = Primero(usuario.hora).value_or(sistema.hora);
  return f;
}

// The caller must already hold g_mutex; locking it here again would deadlock, since std::mutex is
// not recursive.
void AsegurarTomado() {
  if (!g_tomado) {
    g_formato = LeerFormatoRegional();
    g_tomado = true;
  }
}

std::u16string DosDigitos(int v) {
  // Keeps the last two digits and drops the sign: 2024 gives "24", 7 gives "07".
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
  // Load first, or the first later read would overwrite the separator set here.
  // TomarFormatoRegional still replaces it.
  AsegurarTomado();
  g_formato.separadorDecimal = separador;
}

std::u16string FormatearFechaHora(std::u16string_view patron, const plataforma::FechaHora& m) {
  const ValoresFormato f = FormatoPrograma();
  std::u16string r;
  bool trasHora = false;  // an "mm" right after "hh" is minutes
  for (size_t i = 0; i < patron.size();) {
    auto par = [&](char16_t c) {
      return i + 1 < patron.size() && patron[i] == c && patron[i + 1] == c;
    };
    // Tested before "yy", which would otherwise match twice and turn 2024 into "2424".
    if (patron.substr(i, 4) == u"yyyy") {
      r += plataforma::DesdeUtf8(std::to_string(m.anio));
      i += 4;
    } else if (par(u'y')) {
      r += DosDigitos(m.anio), i += 2;
    } else if (par(u'd')) {
      r += DosDigitos(m.dia), i += 2;
    } else if (par(u'h')) {
      r += DosDigitos(m.hora), i += 2, trasHora = true;
      // Skips the reset below, so the next "mm" gives minutes.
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
    // Any other element ends the hour context: in "hh:mm dd/mm" the first "mm" is minutes and the
    // second the month.
    trasHora = false;
  }
  return r;
}

}  // namespace comun
