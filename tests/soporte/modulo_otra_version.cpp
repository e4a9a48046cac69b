// A fetch module of another version, as a package upgrade leaves one under a running
// program: it has the entry, but the program must not call it.
#include "cotizador/http/ModuloObtencion.h"

extern "C" {

__attribute__((visibility("default"))) extern const char CambioloVersionObtencion[];
const char CambioloVersionObtencion[] = "0.0.0.0";

__attribute__((visibility("default"))) cotizador::http::ObtencionModulo* CambioloObtencion1(
    const cotizador::nucleo::PedidoPagina&) {
  __builtin_trap();
}
}
