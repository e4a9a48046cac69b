// Whether a page serves the prices, asked before it is watched: one fetch with the
// refresh's own fetch and limits, the page read by the same markers and numbers, and
// nothing recorded, shown in the window or kept. Pages of this kind change their markup
// now and then; what is missing is said marker by marker, so that the user can look for
// it in the page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"

namespace cotizador::nucleo {

// One price as the probed page gave it.
struct PrecioProbado {
  std::optional<int32_t> valor;  // read as a refresh reads it
  // "COMPRA $1020", or what kept it from being read: the marker that is missing, the
  // text after the marker that is no number.
  std::u16string linea;
};

struct ResultadoPrueba {
  enum class Fin {
    Precios,            // the page gave both prices
    Incompleta,         // the page came, without one price or both
    Fallo,              // no page: the fetch failed, or no page is set
    DireccionInvalida,  // not an http or https address: nothing was fetched
  };
  Fin fin = Fin::Fallo;
  PrecioProbado compra, venta;  // Precios and Incompleta
  std::u16string motivo;        // Fallo and DireccionInvalida: why, in the user's words
  std::u16string detalle;       // Fallo: the technical detail, fit to show; may be empty

  // What to show: a line per price, or the reason.
  std::vector<std::u16string> Lineas() const;
  // 0 with both prices, 1 otherwise, 2 for an address that is no http or https one.
  int Codigo() const;
};

// How a refresh would read `pagina`: each price by its marker, up to the end marker,
// as a strict whole number.
ResultadoPrueba LeerPaginaProbada(std::u16string_view pagina);

// Fetches `direccion` once through `obtener`, with the refresh's limits, and reads it.
// Runs on the calling thread. The build's stand-in address, when no page is set, is not
// fetched: it is said that no page is set.
ResultadoPrueba ProbarPagina(const FuncionObtener& obtener, std::u16string_view direccion);

// The same off the owner's thread, for a window that must go on painting meanwhile.
class ProbadorPagina {
 public:
  using Listo = std::function<void(const ResultadoPrueba&)>;
  ProbadorPagina(FuncionObtener obtener, EncolarEnDueno encolar);
  // Gives up a check under way and waits for its thread.
  ~ProbadorPagina();
  ProbadorPagina(const ProbadorPagina&) = delete;
  ProbadorPagina& operator=(const ProbadorPagina&) = delete;

  // Checks `direccion`; `listo` runs on the owner's thread with the result. A check under
  // way is given up first, and its result never told.
  void Probar(std::u16string direccion, Listo listo);
  bool Probando() const { return trabajador_.joinable(); }

 private:
  void Cancelar();

  FuncionObtener obtener_;
  EncolarEnDueno encolar_;
  std::unique_ptr<ObtencionPagina> obtencion_;
  std::thread trabajador_;
  // What the worker hands back runs only while the check it belongs to is the current
  // one: a new check or the end of the object makes the old one's token expire.
  std::shared_ptr<char> vigente_;
};

}  // namespace cotizador::nucleo
