// A view of the recording that shows nothing, for tests of what reaches the files.
#pragma once

#include "cotizador/nucleo/RegistroPrecios.h"

class VistaMuda : public cotizador::nucleo::VistaPrecios {
 public:
  void MostrarPrecio(cotizador::nucleo::Precio, int32_t) override {}
  void MostrarDiario(const cotizador::nucleo::Diario&) override {}
  void AgregarAlDiario(const cotizador::nucleo::Diario&, std::u16string_view) override {}
};
