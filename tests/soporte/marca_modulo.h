// The time stamp of the module's heartbeat and log as a test expects it.
#pragma once

#include <string>

#include "comun/Defines_u.h"
#include "plataforma/texto.h"

// A time stamp written as "dd/mm/yy hh:mm:ss", with "/" and ":" turned into the
// program's date and time separators, in the system code page.
inline std::string Marca(std::u16string texto) {
  const comun::ValoresFormato f = comun::FormatoPrograma();
  for (char16_t& c : texto) {
    if (c == u'/') c = f.separadorFecha;
    if (c == u':') c = f.separadorHora;
  }
  return plataforma::AAnsi(texto);
}
