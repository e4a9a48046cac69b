// The refresh cycle's page fetch over HTTP(S): ObtenerPagina with the limits the cycle
// asks for, given up through the fetch's own cancellation.
#pragma once

#include "cotizador/nucleo/CicloRefresco.h"

namespace cotizador::http {

cotizador::nucleo::FuncionObtener ObtenerPorHttp();

}  // namespace cotizador::http
