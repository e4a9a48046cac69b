#include "cotizador/nucleo/OtrasEnCiclo.h"

#include <cstdio>
#include <exception>

#include "cotizador/nucleo/Brecha.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

// Another quote shows nothing as it records: the window asks for its state.
class SinVista : public VistaPrecios {
 public:
  void MostrarPrecio(Precio, int32_t) override {}
  void MostrarDiario(const Diario&) override {}
  void AgregarAlDiario(const Diario&, std::u16string_view) override {}
};

bool MismoDia(const plataforma::FechaHora& a, const plataforma::FechaHora& b) {
  return a.anio == b.anio && a.mes == b.mes && a.dia == b.dia;
}

}  // namespace

std::u16string LineaBandejaOtra(const EstadoCotizacion& e) {
  std::u16string t = e.nombre + u": ";
  if (!e.compra && !e.venta) return t + u"sin precios";
  t += TextoPrecioNombrado(u"COMPRA", e.compra) + u" \u00B7 " +
       TextoPrecioNombrado(u"VENTA", e.venta);
  if (e.brecha) t += u" \u00B7 " + TextoBrecha(*e.brecha);
  if (e.vencidos) t += u" \u00B7 sin confirmar";
  return t;
}

struct OtrasEnCiclo::Otra {
  Otra(OtraCotizacion c, std::u16string carpeta, const DependenciasOtras& dep, int64_t periodo)
      : config(std::move(c)),
        carpetaQuote(std::move(carpeta)),
        registro({carpetaQuote, dep.reloj, nullptr}, vista),
        frescura(dep.reloj, periodo),
        dia(dep.reloj->Ahora()) {}

  OtraCotizacion config;
  std::u16string carpetaQuote;
  SinVista vista;
  RegistroPrecios registro;  // silent: only the main quote's change is heard
  ControlFrescura frescura;
  std::u16string causa;  // why its last page went wrong; empty: it did not
  std::optional<int32_t> compra, venta;
  MovimientoVenta movimiento;
  plataforma::FechaHora dia;  // the day the move counts
  SeguimientoAvisos avisos;   // where its alerts' threshold counts from, as the main quote's
};

struct OtrasEnCiclo::Trabajo {
  std::weak_ptr<Otra> otra;
  std::u16string direccion;  // the address it fetches: a result for an older one is dropped
  std::unique_ptr<ObtencionPagina> obtencion;
};

struct OtrasEnCiclo::Resultado {
  uint64_t ronda = 0;
  size_t indice = 0;
  std::u16string pagina;
  std::exception_ptr fallo;
};

OtrasEnCiclo::OtrasEnCiclo(DependenciasOtras dependencias) : dep_(std::move(dependencias)) {}

OtrasEnCiclo::~OtrasEnCiclo() {
  Cancelar();
}

bool OtrasEnCiclo::Fijar(const std::vector<OtraCotizacion>& lista,
                         std::vector<std::u16string>* fallos) {
  if (lista == lista_) return false;
  Cancelar();
  std::vector<std::shared_ptr<Otra>> nuevas;
  std::vector<OtraCotizacion> tomadas;
  for (const OtraCotizacion& c : lista) {
    // The name is checked here too: it makes a path.
    const auto carpeta = CarpetaCotizacion(dep_.carpetaDatos, c.nombre);
    if (!carpeta) continue;
    std::shared_ptr<Otra> o;
    for (const auto& vieja : otras_)
      if (vieja->config.nombre == c.nombre) o = vieja;
    if (o) {
      // Another address is another page: what the old one gave says nothing of it.
      if (o->config.direccion != c.direccion) {
        o->causa.clear();
        o->compra.reset();
        o->venta.reset();
      }
      o->config = c;
    } else {
      o = std::make_shared<Otra>(c, *carpeta, dep_, periodo_);
      try {
        o->registro.Cargar();
      } catch (const std::exception& e) {
        if (fallos)
          fallos->push_back(u"Cotización \"" + c.nombre + u"\": " + plataforma::TextoDeFallo(e));
      }
      o->movimiento = MovimientoDeVenta(o->registro.DiarioEnMemoria().Bytes(), o->dia);
      o->avisos.EmpezarDiaDesde(o->registro.DiarioEnMemoria().Bytes(), o->dia, o->registro.Compra(),
                                o->registro.Venta());
    }
    nuevas.push_back(std::move(o));
    tomadas.push_back(c);
  }
  otras_ = std::move(nuevas);
  lista_ = std::move(tomadas);
  return true;
}

void OtrasEnCiclo::FijarPeriodo(int64_t segundos) {
  periodo_ = segundos;
  for (const auto& o : otras_) o->frescura.FijarPeriodo(segundos);
}

bool OtrasEnCiclo::Actualizar(int32_t segundosLectura, int32_t segundosConexion) {
  if (otras_.empty() || Actualizando()) return false;
  for (const auto& o : otras_) o->registro.GrabarPendientes();
  ++ronda_;
  trabajos_.clear();
  std::vector<ObtencionPagina*> obtenciones;
  for (const auto& o : otras_) {
    Trabajo t{o, o->config.direccion,
              dep_.obtener(PedidoPagina{o->config.direccion, segundosLectura, segundosConexion})};
    obtenciones.push_back(t.obtencion.get());
    trabajos_.push_back(std::move(t));
  }
  cancelada_ = std::make_shared<std::atomic<bool>>(false);
  trabajador_ = std::thread([this, obtenciones, ronda = ronda_, cancelada = cancelada_,
                             encolar = dep_.encolar, vida = std::weak_ptr<char>(vida_)] {
    // One page after the other, as the main one is fetched: a quote that does not
    // answer holds up only those after it, never the main refresh.
    for (size_t i = 0; i < obtenciones.size() && !*cancelada; ++i) {
      Resultado r{ronda, i, {}, nullptr};
      try {
        r.pagina = obtenciones[i]->Obtener();
      } catch (const std::exception&) {
        r.fallo = std::current_exception();
      } catch (...) {
        r.fallo = std::make_exception_ptr(plataforma::Error("unknown failure"));
      }
      if (*cancelada) break;
      encolar([this, vida, r = std::move(r)]() mutable {
        if (vida.lock()) Recibir(std::move(r));
      });
    }
    encolar([this, vida, ronda] {
      if (vida.lock()) TerminarRonda(ronda);
    });
  });
  return true;
}

void OtrasEnCiclo::Cancelar() {
  if (!trabajador_.joinable()) return;
  *cancelada_ = true;
  for (const Trabajo& t : trabajos_) t.obtencion->Cancelar();
  trabajador_.join();
  trabajos_.clear();
  // What the round queued still comes, and is dropped as another round's.
  ++ronda_;
}

void OtrasEnCiclo::TerminarRonda(uint64_t ronda) {
  if (ronda != ronda_) return;
  if (trabajador_.joinable()) trabajador_.join();
  trabajos_.clear();
}

void OtrasEnCiclo::Recibir(Resultado r) {
  if (r.ronda != ronda_ || r.indice >= trabajos_.size()) return;
  const Trabajo& t = trabajos_[r.indice];
  const auto otra = t.otra.lock();
  // Removed from the list, or given another address, since the fetch began.
  if (!otra || otra->config.direccion != t.direccion) return;
  if (r.fallo) {
    try {
      std::rethrow_exception(r.fallo);
    } catch (const std::exception& e) {
      Fallar(*otra, e);
    }
  } else {
    Registrar(*otra, r.pagina);
  }
  if (dep_.alRegistrar) dep_.alRegistrar();
}

bool OtrasEnCiclo::LeerPagina(std::u16string_view nombre, std::u16string_view pagina) {
  for (const auto& o : otras_)
    if (o->config.nombre == nombre) {
      Registrar(*o, pagina);
      return true;
    }
  return false;
}

// As the main quote's failure: the reason in the user's words for its row, the detail
// on standard error, cut and without control characters (it may quote a page).
void OtrasEnCiclo::Fallar(Otra& o, const std::exception& e) {
  o.causa = TextoFallo(ClasificarFallo(e), o.config.direccion);
  std::fprintf(stderr, "Cambiolo: %s: %s\n", plataforma::Utf8(o.config.nombre).c_str(),
               plataforma::Utf8(plataforma::TextoVisible(plataforma::DesdeUtf8(e.what()))).c_str());
}

void OtrasEnCiclo::Registrar(Otra& o, std::u16string_view pagina) {
  LecturaPagina lectura;
  try {
    // Made with its first page, not before: a quote never fetched leaves no folder.
    if (const int e = plataforma::CrearCarpetaYPadres(o.carpetaQuote); e != 0)
      throw plataforma::ErrorES("Cannot create the folder \"" + plataforma::Utf8(o.carpetaQuote) +
                                    "\". " + plataforma::TextoErrno(e),
                                e);
    lectura = o.registro.LeerPrecios(pagina);
  } catch (const std::exception& e) {
    Fallar(o, e);
    return;
  }
  o.causa = lectura.Completa() ? std::u16string()
            : !lectura.compra && !lectura.venta
                ? TextoFallo({MotivoFallo::SinPrecios}, o.config.direccion)
                : TextoFallo({lectura.compra ? MotivoFallo::SinVenta : MotivoFallo::SinCompra},
                             o.config.direccion);
  if (lectura.compra) o.compra = lectura.compra->ahora;
  if (lectura.venta) o.venta = lectura.venta->ahora;
  const plataforma::FechaHora ahora = dep_.reloj->Ahora();
  if (!MismoDia(ahora, o.dia)) {
    o.dia = ahora;
    o.movimiento = NuevoDia(o.movimiento);
    // The day began with the prices before this page.
    auto antes = [](const std::optional<PrecioLeido>& p, int32_t ahora) {
      const int32_t v = p ? p->antes : ahora;
      return v != 0 ? std::optional<int32_t>(v) : std::nullopt;
    };
    o.avisos.EmpezarDia(antes(lectura.compra, o.registro.Compra()),
                        antes(lectura.venta, o.registro.Venta()));
  }
  if (lectura.venta && lectura.venta->Cambio())
    o.movimiento = ConCambio(o.movimiento, lectura.venta->antes, lectura.venta->ahora);
  o.frescura.Anotar(lectura);
  // For `cambiolo --estado`, as the main quote leaves it.
  if (lectura.Completa())
    GrabarConfirmacion(o.carpetaQuote, {lectura.compra->ahora, lectura.venta->ahora, ahora,
                                        plataforma::DesfaseUtc(ahora), o.frescura.Periodo()});
  if (o.config.avisar && dep_.avisos) {
    AjustesAviso ajustes = ajustes_;
    ajustes.activo = true;
    if (auto aviso = o.avisos.Decidir(lectura, ajustes, TextoMovimiento(o.movimiento))) {
      aviso->titulo = o.config.nombre + u": " + aviso->titulo;
      dep_.avisos->Avisar(*aviso);
    }
  }
}

std::vector<EstadoCotizacion> OtrasEnCiclo::Estados(std::optional<int32_t> ventaPrincipal) {
  const plataforma::FechaHora hoy = dep_.reloj->Ahora();
  std::vector<EstadoCotizacion> r;
  for (const auto& o : otras_) {
    if (!MismoDia(hoy, o->dia)) {
      o->dia = hoy;
      o->movimiento = NuevoDia(o->movimiento);
      auto conocido = [](int32_t v) { return v != 0 ? std::optional<int32_t>(v) : std::nullopt; };
      o->avisos.EmpezarDia(conocido(o->registro.Compra()), conocido(o->registro.Venta()));
    }
    const Frescura f = o->frescura.Estado();
    EstadoCotizacion e;
    e.nombre = o->config.nombre;
    e.compra = o->compra;
    e.venta = o->venta;
    // The move is the journal's, shown only beside a price this run's pages gave.
    if (o->venta) {
      e.movimiento = TextoMovimiento(o->movimiento);
      e.sentido = SentidoMovimiento(o->movimiento);
    }
    e.confirmado = TextoConfirmado(f, hoy);
    e.motivo = TextoVencido(f, hoy, o->causa);
    e.vencidos = f.estado != EstadoFrescura::Vigente;
    e.brecha = BrechaDecimas(ventaPrincipal, o->venta);
    e.pendientes = o->registro.LineasPendientes().size();
    r.push_back(std::move(e));
  }
  return r;
}

const RegistroPrecios* OtrasEnCiclo::Registro(std::u16string_view nombre) const {
  for (const auto& o : otras_)
    if (o->config.nombre == nombre) return &o->registro;
  return nullptr;
}

std::vector<OtrasEnCiclo::PendientesDiario> OtrasEnCiclo::CerrarDiarios() {
  Cancelar();
  std::vector<PendientesDiario> r;
  for (const auto& o : otras_) {
    if (o->registro.GrabarPendientes()) continue;
    PendientesDiario p;
    p.archivo = o->registro.ArchivoDiario();
    p.lineas = o->registro.LineasPendientes();
    p.guardadas = o->registro.GuardarPendientes();
    p.archivoPendientes = o->registro.ArchivoPendientes();
    r.push_back(std::move(p));
  }
  return r;
}

}  // namespace cotizador::nucleo
