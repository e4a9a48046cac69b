// The page fetch as a module of its own (obtencion.so), which the Linux program loads,
// and the TLS libraries with it, at its first refresh instead of binding them at every
// start: what the module and the program that loads it agree on.
//
// No exception crosses between them: a fetch's outcome, the kind of its failure
// included, comes back as a value, so that neither side depends on the other's copy of
// an exception's type. The two are built together; the program loads only a module of
// its own version (an upgrade may replace the file under a running program).
#pragma once

#include <optional>
#include <string>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/MotivoFallo.h"

namespace cotizador::http {

using nucleo::Fallo;
using nucleo::PedidoPagina;

// What one fetch of the module gave.
struct ResultadoModulo {
  std::u16string pagina;       // the page, when it neither failed nor was given up
  bool cancelada = false;      // given up through Cancelar
  std::optional<Fallo> fallo;  // why it failed
  std::string detalle;         // the failure's technical detail, for standard error
};

// One fetch made by the module, for one request. Obtener runs on the fetch's thread;
// Cancelar may come from another, before, while or after it runs.
class ObtencionModulo {
 public:
  virtual ~ObtencionModulo() = default;
  virtual ResultadoModulo Obtener() = 0;
  virtual void Cancelar() = 0;
};

// The module's entry, by its C name: a fetch for the request, or nullptr when none
// could be made. The name carries the revision of this agreement.
inline constexpr char kEntradaModulo[] = "CambioloObtencion1";
using EntradaModulo = ObtencionModulo* (*)(const PedidoPagina& pedido);
// The version of the build the module comes from (a C string, by this name).
inline constexpr char kVersionModulo[] = "CambioloVersionObtencion";

}  // namespace cotizador::http
