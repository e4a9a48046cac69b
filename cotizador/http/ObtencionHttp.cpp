#include "cotizador/http/ObtencionHttp.h"

#include "red/HTTP.h"

using red::CancelacionObtencion;
using red::ObtenerPagina;
using red::OpcionesObtencion;

namespace nucleo {

namespace {

class ObtencionHttp : public ObtencionPagina {
 public:
  explicit ObtencionHttp(PedidoPagina pedido) : pedido_(std::move(pedido)) {}

  std::u16string Obtener() override {
    OpcionesObtencion opciones;
    opciones.segundosLectura = pedido_.segundosLectura;
    opciones.segundosConexion = pedido_.segundosConexion;
    opciones.cancelacion = &cancelacion_;
    return ObtenerPagina(pedido_.direccion, opciones);
  }

  // The token stays cancelled, so a fetch that has not started yet ends at once too.
  void Cancelar() override { cancelacion_.Cancelar(); }

 private:
  PedidoPagina pedido_;
  CancelacionObtencion cancelacion_;
};

}  // namespace

FuncionObtener ObtenerPorHttp() {
  return [](const PedidoPagina& pedido) { return std::make_unique<ObtencionHttp>(pedido); };
}

}  // namespace nucleo
