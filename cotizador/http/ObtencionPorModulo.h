// The refresh cycle's page fetch through the fetch module (ModuloObtencion.h), which is
// loaded by its absolute path at the first fetch, on the fetch's thread, and then kept
// for the process's life. A start then binds none of the TLS libraries, and a window
// that never refreshes never maps them.
//
// A module that cannot be loaded, or that comes from another version of the program,
// fails that fetch (MotivoFallo::Otro, the reason in its detail); the next fetch tries
// again, so a module that was missing for a moment is found later. Linux only: the
// Windows program links its fetch in.
#pragma once

#include <string>

#include "cotizador/nucleo/CicloRefresco.h"

namespace cotizador::http {

using nucleo::FuncionObtener;

// Fetches through the module at `ruta`, which must be absolute: the module is never
// searched for by name, where the environment could put another one first.
FuncionObtener ObtenerPorModulo(std::string ruta);

// Where the fetch module of the program at `programa` sits: `relativa` below the
// folder above the program's own (<prefix>/bin/cambiolo beside
// <prefix>/lib/<multiarch>/cambiolo/obtencion.so, installed or built). Empty for a
// program path that is not absolute.
std::string RutaModuloObtencion(const std::string& programa, const std::string& relativa);

}  // namespace cotizador::http
