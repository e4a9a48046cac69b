// A view of the recording that shows nothing, for tests of what reaches the files.
#pragma once

#include "cotizador/nucleo/RegistroPrecios.h"

class VistaMuda : public nucleo::VistaPrecios {
 public:
  void MostrarPrecio(nucleo::Precio, int32_t) override {}
  void MostrarDiario(const nucleo::Diario&) override {}
  void AgregarAlDiario(const nucleo::Diario&, std::u16string_view) override {}
};
