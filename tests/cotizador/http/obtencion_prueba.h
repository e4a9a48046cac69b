// What the refresh cycle gets from one fetch, for the tests of its page fetches: the
// fetch linked in and the one through the fetch module.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "entorno.h"
#include "plataforma/texto.h"

struct ResultadoObtencion {
  std::optional<std::u16string> pagina;  // when it came
  cotizador::nucleo::Fallo fallo;
  std::string detalle;
};

// One fetch of `direccion` with a read limit of 1 s and a connect limit of 2 s; a
// failure other than a fetch's own passes on.
inline ResultadoObtencion ObtenerCon(const cotizador::nucleo::FuncionObtener& obtener,
                                     const std::string& direccion) {
  ResultadoObtencion r;
  auto obtencion = obtener(cotizador::nucleo::PedidoPagina{plataforma::DesdeUtf8(direccion), 1, 2});
  try {
    r.pagina = obtencion->Obtener();
  } catch (const cotizador::nucleo::FalloObtencion& e) {
    r.fallo = e.Motivo();
    r.detalle = e.what();
  }
  return r;
}

// Fresh user folders, and no proxy of the machine the tests run on (EntornoTemporal
// takes the user's away): the tests that want one set it.
class ObtencionSinProxy : public ::testing::Test {
 protected:
  EntornoTemporal entorno_;
};
