// The fetch module itself: the refresh cycle's HTTP(S) fetch behind the module's entry,
// every outcome turned into a value before it leaves.
#include "cotizador/http/ModuloObtencion.h"

#include <exception>
#include <memory>

#include "cotizador/http/ObtencionHttp.h"
#include "red/errores.h"
#include "version_cambiolo.h"

namespace {

using cotizador::http::ResultadoModulo;
using cotizador::nucleo::Fallo;
using cotizador::nucleo::MotivoFallo;

class Obtencion final : public cotizador::http::ObtencionModulo {
 public:
  explicit Obtencion(std::unique_ptr<cotizador::nucleo::ObtencionPagina> obtencion)
      : obtencion_(std::move(obtencion)) {}

  ResultadoModulo Obtener() override {
    ResultadoModulo r;
    try {
      r.pagina = obtencion_->Obtener();
    } catch (const cotizador::nucleo::FalloObtencion& e) {
      r.fallo = e.Motivo();
      r.detalle = e.what();
    } catch (const red::ErrorCancelada& e) {
      r.cancelada = true;
      r.detalle = e.what();
    } catch (const std::exception& e) {
      r.fallo = Fallo{MotivoFallo::Otro};
      r.detalle = e.what();
    } catch (...) {
      r.fallo = Fallo{MotivoFallo::Otro};
      r.detalle = "unknown failure";
    }
    return r;
  }

  void Cancelar() override { obtencion_->Cancelar(); }

 private:
  std::unique_ptr<cotizador::nucleo::ObtencionPagina> obtencion_;
};

}  // namespace

// The only names the module shows; everything else it holds stays inside.
extern "C" {

__attribute__((visibility("default"))) extern const char CambioloVersionObtencion[];
const char CambioloVersionObtencion[] = CAMBIOLO_VERSION;

__attribute__((visibility("default"))) cotizador::http::ObtencionModulo* CambioloObtencion1(
    const cotizador::nucleo::PedidoPagina& pedido) {
  try {
    return new Obtencion(cotizador::http::ObtenerPorHttp()(pedido));
  } catch (...) {
    return nullptr;
  }
}
}
