#include "cotizador/nucleo/PruebaPagina.h"

#include <exception>

#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/cadenas.h"
#include "plataforma/direccion_http.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

// How much of a page's text after a marker the report quotes: enough to recognise it.
constexpr size_t kMaximoCitado = 40;

PrecioProbado LeerPrecio(std::u16string_view pagina, std::u16string_view nombre,
                         std::u16string_view marcador) {
  PrecioProbado p;
  const std::u16string cabeza = std::u16string(nombre) + u": ";
  // ExtraerPrecio decides, as in a refresh; the rest only says which part is missing.
  const auto texto = ExtraerPrecio(pagina, marcador);
  if (!texto) {
    const size_t en = pagina.find(marcador);
    if (en == std::u16string_view::npos)
      p.linea = cabeza + u"la página no tiene la marca " + std::u16string(marcador);
    else if (pagina.substr(en + marcador.size()).starts_with(kMarcadorFin))
      p.linea = cabeza + u"la marca está, pero sin precio después";
    else
      p.linea = cabeza + u"falta " + std::u16string(kMarcadorFin) + u" después de la marca";
    return p;
  }
  p.valor = plataforma::EnteroEstricto(*texto);
  // The page's own text goes to a terminal or a window: without its controls, and short.
  p.linea = p.valor ? TextoPrecioNombrado(nombre, *p.valor)
                    : cabeza + u"«" + plataforma::TextoVisible(*texto, kMaximoCitado) +
                          u"» no es un precio";
  return p;
}

ResultadoPrueba Fallido(const Fallo& fallo, std::u16string_view direccion,
                        std::u16string detalle = {}) {
  ResultadoPrueba r;
  r.fin = ResultadoPrueba::Fin::Fallo;
  r.motivo = TextoFallo(fallo, direccion);
  r.detalle = std::move(detalle);
  return r;
}

// What to do with `direccion` before any fetch: nothing when it may be fetched.
std::optional<ResultadoPrueba> AntesDeObtener(std::u16string_view direccion) {
  if (direccion.empty() || (direccion == DireccionDeFabrica() && DireccionDeMuestra(direccion)))
    return Fallido({MotivoFallo::SinPagina}, direccion);
  if (!plataforma::AnalizarDireccionHTTP(plataforma::Utf8(std::u16string(direccion)))) {
    ResultadoPrueba r = Fallido({MotivoFallo::DireccionInvalida}, direccion);
    r.fin = ResultadoPrueba::Fin::DireccionInvalida;
    return r;
  }
  return std::nullopt;
}

PedidoPagina Pedido(std::u16string_view direccion) {
  return {std::u16string(direccion), CicloRefresco::kSegundosLectura,
          CicloRefresco::kSegundosConexion};
}

ResultadoPrueba Obtener(ObtencionPagina& obtencion, std::u16string_view direccion) {
  try {
    return LeerPaginaProbada(obtencion.Obtener());
  } catch (const std::exception& e) {
    return Fallido(ClasificarFallo(e), direccion,
                   plataforma::TextoVisible(plataforma::DesdeUtf8(e.what())));
  } catch (...) {
    return Fallido({MotivoFallo::Otro}, direccion);
  }
}

}  // namespace

std::vector<std::u16string> ResultadoPrueba::Lineas() const {
  if (fin == Fin::Fallo || fin == Fin::DireccionInvalida) return {motivo};
  return {compra.linea, venta.linea};
}

int ResultadoPrueba::Codigo() const {
  switch (fin) {
    case Fin::Precios:
      return 0;
    case Fin::DireccionInvalida:
      return 2;
    case Fin::Incompleta:
    case Fin::Fallo:
      break;
  }
  return 1;
}

ResultadoPrueba LeerPaginaProbada(std::u16string_view pagina) {
  ResultadoPrueba r;
  r.compra = LeerPrecio(pagina, u"COMPRA", kMarcadorCompra);
  r.venta = LeerPrecio(pagina, u"VENTA", kMarcadorVenta);
  r.fin = r.compra.valor && r.venta.valor ? ResultadoPrueba::Fin::Precios
                                          : ResultadoPrueba::Fin::Incompleta;
  return r;
}

ResultadoPrueba ProbarPagina(const FuncionObtener& obtener, std::u16string_view direccion) {
  if (auto antes = AntesDeObtener(direccion)) return *antes;
  const std::unique_ptr<ObtencionPagina> obtencion = obtener(Pedido(direccion));
  return Obtener(*obtencion, direccion);
}

ProbadorPagina::ProbadorPagina(FuncionObtener obtener, EncolarEnDueno encolar)
    : obtener_(std::move(obtener)), encolar_(std::move(encolar)) {}

ProbadorPagina::~ProbadorPagina() {
  Cancelar();
}

void ProbadorPagina::Cancelar() {
  vigente_.reset();
  if (!trabajador_.joinable()) return;
  obtencion_->Cancelar();
  trabajador_.join();
  obtencion_.reset();
}

void ProbadorPagina::Probar(std::u16string direccion, Listo listo) {
  Cancelar();
  vigente_ = std::make_shared<char>();
  if (auto antes = AntesDeObtener(direccion)) {
    // Nothing to fetch, but told as a fetch's end is: later, on the owner's thread.
    encolar_(
        [vigente = std::weak_ptr<char>(vigente_), listo = std::move(listo), r = std::move(*antes)] {
          if (vigente.lock()) listo(r);
        });
    return;
  }
  obtencion_ = obtener_(Pedido(direccion));
  trabajador_ = std::thread([this, obtencion = obtencion_.get(), direccion = std::move(direccion),
                             vigente = std::weak_ptr<char>(vigente_), listo = std::move(listo),
                             encolar = encolar_]() mutable {
    ResultadoPrueba r = Obtener(*obtencion, direccion);
    // On the owner's thread, which is the one that gives checks up: a check still
    // current there stays so until its result is told.
    encolar([this, vigente, listo = std::move(listo), r = std::move(r)] {
      if (!vigente.lock()) return;
      if (trabajador_.joinable()) trabajador_.join();
      obtencion_.reset();
      listo(r);
    });
  });
}

}  // namespace cotizador::nucleo
