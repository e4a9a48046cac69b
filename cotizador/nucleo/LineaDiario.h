// One line of the change journal, such as "14/03 10:25 COMPRA 1010 -> 1020": how it is
// written when a price changes and how the history reads it back, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "cotizador/nucleo/LecturaPagina.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

struct LineaDiario {
  int dia = 1;
  int mes = 1;
  int hora = 0;
  int minuto = 0;
  Precio precio = Precio::Compra;
  int32_t antes = 0;  // the price held before the change
  int32_t ahora = 0;  // the new one
  // Written at a start that found the settings file ahead of the journal (a change whose
  // line a crash kept from the journal): the time is that start's, not the change's.
  bool recuperada = false;
  bool operator==(const LineaDiario&) const = default;
};

// The line of a change recorded at `momento` (its year and seconds are not kept).
LineaDiario LineaDeCambio(const plataforma::FechaHora& momento, Precio precio, int32_t antes,
                          int32_t ahora);

// The mark after a recovered line.
inline constexpr std::string_view kMarcaRecuperada = " (recuperada)";

// "dd/mm hh:mm COMPRA a -> b" (or VENTA), with the separators given for "/" and ":",
// and kMarcaRecuperada after a recovered line.
std::u16string TextoLineaDiario(const LineaDiario& l, char16_t separadorFecha,
                                char16_t separadorHora);
// The same with the program's own separators in force: the regional ones of the day.
std::u16string TextoLineaDiario(const LineaDiario& l);

// A line of memo.txt's bytes, without its break. The date separator may be "/", "-" or
// "." (whatever the regional settings held the day it was written), the time separator
// ":" or "."; a "+" before a price and blanks after the line, which a hand edit may
// leave, are taken, and so is the recovered line's mark. Nothing for any other text or a date or
// time that cannot be.
std::optional<LineaDiario> LeerLineaDiario(std::string_view linea);
// The same without the quick reading of the lines this program writes, which
// LeerLineaDiario tries first: for checking that the two agree on any bytes.
std::optional<LineaDiario> LeerLineaDiarioGeneral(std::string_view linea);

// Each line of a journal's bytes from the last to the first, with the year it is of, as
// the lines carry none: the last one is of the year of `escrito` (when the file was last
// written), or of the one before when its day comes after that date; going back, a month
// greater than the next line's means the year before. `visitar(linea, anio)` gets each
// journal line and returns false to stop there; `omitida()` is called for every other line
// that is not blank. Line breaks CR LF, LF or CR, the last one optional. Inline: the
// history runs it over a million lines.
template <typename Visitar, typename Omitida>
void RecorrerHaciaAtras(std::string_view bytes, const plataforma::FechaHora& escrito,
                        Visitar&& visitar, Omitida&& omitida) {
  int anio = escrito.anio;
  int mesSiguiente = 0;  // of the line after this one in the file; 0 before the last
  for (size_t fin = bytes.size();;) {
    // A plain scan: find_last_of looks each byte up in the set, several times slower.
    size_t inicio = fin;
    while (inicio > 0 && bytes[inicio - 1] != '\n' && bytes[inicio - 1] != '\r') --inicio;
    const std::string_view texto = bytes.substr(inicio, fin - inicio);
    if (!texto.empty()) {
      if (const auto l = LeerLineaDiario(texto)) {
        if (mesSiguiente == 0) {
          if (std::tie(l->mes, l->dia) > std::tie(escrito.mes, escrito.dia)) --anio;
        } else if (l->mes > mesSiguiente) {
          --anio;
        }
        mesSiguiente = l->mes;
        if (!visitar(*l, anio)) return;
      } else if (texto.find_first_not_of(" \t") != std::string_view::npos) {
        omitida();
      }
    }
    if (inicio == 0) return;
    fin = inicio - 1;
  }
}

}  // namespace cotizador::nucleo
