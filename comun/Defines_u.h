// The program's own formatting values: the separators its conversions of numbers,
// dates and times into text use.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/reloj.h"

namespace comun {

struct ValoresFormato {
  char16_t separadorDecimal = u'.';
  char16_t separadorMiles = u',';
  char16_t separadorFecha = u'/';
  char16_t separadorHora = u':';
};

// The values in force.
ValoresFormato FormatoPrograma();
// Takes the values from the current user's regional settings: sDecimal, sThousand,
// sDate and sTime of the user's "Control Panel\International" where present, the C
// library's locale for the others. The program's start takes them before the
// regional settings are forced, and again whenever the user's settings change
// (plataforma::ArchivosRegionalesUsuario names the files to watch).
void TomarFormatoRegional();
// Sets the program's own decimal separator.
void FijarSeparadorDecimal(char16_t separador);

// Formats a moment by a pattern of "dd", "mm", "yy", "yyyy", "hh", "nn" and "ss",
// where "/" and ":" stand for the date and time separators in force and an "mm"
// right after "hh" means minutes. Other characters are copied.
std::u16string FormatearFechaHora(std::u16string_view patron, const plataforma::FechaHora& momento);

}  // namespace comun
