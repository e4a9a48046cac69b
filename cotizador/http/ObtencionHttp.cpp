#include "cotizador/http/ObtencionHttp.h"

#include <exception>
#include <optional>
#include <string>

#include "cotizador/nucleo/MotivoFallo.h"
#include "plataforma/texto.h"
#include "red/HTTP.h"
#include "red/HTTP_peticion.h"
#include "red/HTTP_proxy.h"

using red::CancelacionObtencion;
using red::ObtenerPagina;
using red::OpcionesObtencion;

namespace cotizador::http {

using cotizador::nucleo::Fallo;
using cotizador::nucleo::FalloObtencion;
using cotizador::nucleo::FuncionObtener;
using cotizador::nucleo::MotivoFallo;
using cotizador::nucleo::ObtencionPagina;
using cotizador::nucleo::PedidoPagina;

namespace {

// The host of the proxy that the environment names for `direccion`, if any: the
// sentence names it, since it is the proxy's settings the user has to look at.
std::u16string ProxyDe(const std::u16string& direccion) {
  try {
    if (const auto p = red::ProxyPara(red::AnalizarDireccion(plataforma::Utf8(direccion))))
      return plataforma::DesdeUtf8(p->host);
  } catch (const std::exception&) {
    // A proxy setting we cannot use: the sentence says "the proxy" without a name.
  }
  return {};
}

// A failure of the fetch by what it is; those of the first request come wrapped.
Fallo Clasificar(const std::exception& e, const std::u16string& direccion) {
  if (const auto* p = dynamic_cast<const red::ErrorPrimeraPeticion*>(&e); p && p->Causa()) {
    try {
      std::rethrow_exception(p->Causa());
    } catch (const std::exception& causa) {
      return Clasificar(causa, direccion);
    } catch (...) {
      return {MotivoFallo::Otro};
    }
  }
  if (const auto* s = dynamic_cast<const red::ErrorSocket*>(&e))
    return s->DelProxy() ? Fallo{MotivoFallo::Proxy, 0, ProxyDe(direccion)}
                         : Fallo{MotivoFallo::SinConexion};
  if (const auto* t = dynamic_cast<const red::ErrorTiempoAgotado*>(&e))
    return t->DelProxy() ? Fallo{MotivoFallo::Proxy, 0, ProxyDe(direccion)}
                         : Fallo{MotivoFallo::SinRespuesta};
  if (const auto* t = dynamic_cast<const red::ErrorTLS*>(&e))
    return {t->Certificado() ? MotivoFallo::Certificado : MotivoFallo::ConexionSegura};
  if (const auto* h = dynamic_cast<const red::ErrorProtocoloHTTP*>(&e))
    return {MotivoFallo::ErrorDelSitio, h->Codigo()};
  if (dynamic_cast<const red::ErrorRespuestaHTTP*>(&e)) return {MotivoFallo::RespuestaDanada};
  if (dynamic_cast<const red::ErrorRedireccion*>(&e)) return {MotivoFallo::RedireccionInsegura};
  if (dynamic_cast<const red::ErrorDireccionHTTP*>(&e)) return {MotivoFallo::DireccionInvalida};
  if (dynamic_cast<const red::ErrorProxy*>(&e)) return {MotivoFallo::Proxy, 0, ProxyDe(direccion)};
  return {MotivoFallo::Otro};
}

class ObtencionHttp : public ObtencionPagina {
 public:
  explicit ObtencionHttp(PedidoPagina pedido) : pedido_(std::move(pedido)) {}

  std::u16string Obtener() override {
    OpcionesObtencion opciones;
    opciones.segundosLectura = pedido_.segundosLectura;
    opciones.segundosConexion = pedido_.segundosConexion;
    opciones.cancelacion = &cancelacion_;
    int estado = 0;
    opciones.estado = &estado;
    std::u16string texto;
    try {
      texto = ObtenerPagina(pedido_.direccion, opciones);
    } catch (const red::ErrorCancelada&) {
      throw;  // given up, not failed
    } catch (const std::exception& e) {
      throw FalloObtencion(Clasificar(e, pedido_.direccion), e.what());
    }
    // The fetch gives an error page's status as an empty text; the user is told which.
    if (estado < 200 || estado > 299)
      throw FalloObtencion({MotivoFallo::ErrorDelSitio, estado},
                           "ErrorProtocoloHTTP: status " + std::to_string(estado) + ".");
    return texto;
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

}  // namespace cotizador::http
