// `cambiolo --probar[=DIRECCIÓN]`: whether a page serves the prices, before it is
// watched. One fetch with the program's own fetch and limits, the page read as a
// refresh reads it, and the answer printed; nothing written anywhere (no data folder, no
// store, no instance marker), no window.
#pragma once

#include <optional>
#include <string>

#include "cotizador/nucleo/CicloRefresco.h"
#include "programa/nucleo/Opciones.h"

namespace programa::nucleo {

// Fetches `direccion` (UTF-8, as typed; none: the address in force, from $CAMBIOLO_URL,
// the store or the build) through `obtener`. On standard output a line per price as the
// window shows it ("COMPRA $1020") or what kept it from being read, or the failure's
// reason; the technical detail on standard error. Exit code 0 with both prices, 1
// otherwise, 2 for an address that is no http or https one (said on standard error).
Respuesta ResponderPrueba(const std::optional<std::string>& direccion,
                          const ::cotizador::nucleo::FuncionObtener& obtener);

}  // namespace programa::nucleo
