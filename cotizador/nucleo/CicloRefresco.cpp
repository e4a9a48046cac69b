#include "cotizador/nucleo/CicloRefresco.h"

#include <cstdio>
#include <exception>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

using comun::DiagnosticoActivo;
using comun::GrabarArchivo;

namespace cotizador::nucleo {

namespace {

const std::u16string kActualizando = u"Actualizando...";
const std::u16string kError = u"Error";

void EscribirEnErrores(const std::u16string& mensaje) {
  const std::string salida = plataforma::AAnsi(mensaje) + "\n";
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// What the fetch on the worker thread hands back to the owner's thread.
struct CicloRefresco::Obtenido {
  std::u16string pagina;
  std::exception_ptr fallo;  // none: the page came
};

CicloRefresco::CicloRefresco(DependenciasCiclo dependencias, VistaCiclo& vista)
    : dep_(std::move(dependencias)),
      vista_(vista),
      registro_({dep_.carpetaDatos, dep_.reloj, dep_.sonido}, vista_),
      frescura_(dep_.reloj, kTicsEntreActualizaciones),
      direccion_(dep_.direccion ? *dep_.direccion : DireccionCotizacion(dep_.almacen)) {
  if (dep_.almacen) {
    ajustes_ = LeerAjustesAviso(*dep_.almacen);
    minutos_ = LeerMinutosRefresco(*dep_.almacen);
  }
  // A tick is a second: prices go stale after two periods, whichever the user chose.
  frescura_.FijarPeriodo(TicsEntreActualizaciones());
}

CicloRefresco::~CicloRefresco() {
  CancelarActualizacion();
}

void CicloRefresco::Iniciar() {
  vista_.MostrarProgreso(partes_, total_);
  RevisarFrescura();
  try {
    registro_.Cargar();
  } catch (const std::exception& e) {
    vista_.MostrarError(plataforma::TextoDeFallo(e));
  }
  // Whatever the journal could give: the lines of a journal that could not be read are
  // missing from it, and the move is then told from what this run records.
  diaMovimiento_ = dep_.reloj->Ahora();
  const std::string_view diario = registro_.DiarioEnMemoria().Bytes();
  movimiento_ = MovimientoDeVenta(diario, diaMovimiento_);
  // The thresholds count from the prices in force when the day began: the journal's, or
  // without a line of a price in it, the settings file's.
  auto alEmpezar = [&](Precio p, int32_t guardado) {
    const auto delDiario = PrecioAlEmpezarDia(diario, diaMovimiento_, p);
    return delDiario ? delDiario : guardado != 0 ? std::optional<int32_t>(guardado) : std::nullopt;
  };
  avisos_.EmpezarDia(alEmpezar(Precio::Compra, registro_.Compra()),
                     alEmpezar(Precio::Venta, registro_.Venta()));
  AvisarPendientes();
}

void CicloRefresco::SeguirDia(const plataforma::FechaHora& ahora) {
  if (ahora.anio == diaMovimiento_.anio && ahora.mes == diaMovimiento_.mes &&
      ahora.dia == diaMovimiento_.dia)
    return;
  diaMovimiento_ = ahora;
  movimiento_ = NuevoDia(movimiento_);
  auto conocido = [](int32_t v) { return v != 0 ? std::optional<int32_t>(v) : std::nullopt; };
  avisos_.EmpezarDia(conocido(registro_.Compra()), conocido(registro_.Venta()));
}

void CicloRefresco::AvisarPendientes() {
  const size_t n = registro_.LineasPendientes().size();
  const std::u16string aviso = n == 0 ? u""
                               : n == 1
                                   ? u"1 línea sin escribir en el diario"
                                   : plataforma::Numero(n) + u" líneas sin escribir en el diario";
  if (aviso == avisoPendientes_) return;
  avisoPendientes_ = aviso;
  vista_.MostrarPendientes(aviso);
}

void CicloRefresco::Tic() {
  Contar();
  RevisarFrescura();
}

void CicloRefresco::Contar() {
  // Ticks that come while a refresh fetches do not count towards the next one.
  if (actualizando_) return;
  ++partes_;
  vista_.MostrarProgreso(partes_, total_);
  if (partes_ != total_) return;
  Actualizar();
}

bool CicloRefresco::ActualizarAhora() {
  if (!Adelantar()) return false;
  // The next tick a whole second after the refresh starts, like every later one.
  vista_.ReiniciarTic();
  return true;
}

bool CicloRefresco::Adelantar() {
  if (actualizando_) return false;
  // This count completes at once; the next starts after the refresh, as always.
  partes_ = total_ - 1;
  Contar();
  return true;
}

void CicloRefresco::Actualizar() {
  actualizando_ = true;
  cancelada_ = false;
  // Journal lines a full disk held back get another try at every refresh.
  registro_.GrabarPendientes();
  AvisarPendientes();
  vista_.MostrarEstado(kActualizando, causa_);
  obtencion_ = dep_.obtener(PedidoPagina{direccion_, kSegundosLectura, kSegundosConexion});
  // Only the fetch leaves the owner's thread: the settings file, the journal, the
  // labels and the sound are recorded back on it, in their usual order.
  trabajador_ = std::thread([this, obtencion = obtencion_.get(), encolar = dep_.encolar,
                             vida = std::weak_ptr<char>(vida_)] {
    Obtenido o;
    try {
      o.pagina = obtencion->Obtener();
    } catch (const std::exception&) {
      o.fallo = std::current_exception();
    } catch (...) {
      o.fallo = std::make_exception_ptr(plataforma::Error("unknown failure"));
    }
    // Runs on the owner's thread, which is the one that ends the cycle: once there, a
    // cycle that still lives stays alive until the work is done.
    encolar([this, vida, o = std::move(o)]() mutable {
      if (vida.lock()) Terminar(std::move(o));
    });
  });
}

void CicloRefresco::Terminar(Obtenido o) {
  if (trabajador_.joinable()) trabajador_.join();
  obtencion_.reset();
  if (!cancelada_) {
    try {
      if (o.fallo) std::rethrow_exception(o.fallo);
      if (DiagnosticoActivo())
        GrabarArchivo(dep_.carpetaAplicacion + plataforma::kSeparador + u"rta.raw", o.pagina,
                      /*soloPropio=*/true);
      LeerPrecios(o.pagina);
      vista_.MostrarEstado(u"", causa_);
    } catch (const std::exception& e) {
      // The status shows only "Error"; why, in the user's words, goes to its tooltip and
      // to the prices' and the tray's, and the technical detail to standard error. The
      // detail may quote a page, a server's answer or an address: it goes on cut and
      // without control characters, which could drive the user's terminal.
      causa_ = TextoFallo(ClasificarFallo(e), direccion_);
      vista_.MostrarEstado(kError, causa_);
      RevisarFrescura();
      std::fprintf(
          stderr, "Cambiolo: %s\n",
          plataforma::Utf8(plataforma::TextoVisible(plataforma::DesdeUtf8(e.what()))).c_str());
    }
  }
  AvisarPendientes();
  actualizando_ = false;
  partes_ = 0;
  total_ = TicsEntreActualizaciones();
  vista_.MostrarProgreso(partes_, total_);
  vista_.ActualizacionMostrada();
  // The address changed while this refresh fetched the old one: the new one at once.
  if (repetir_ && !cerrado_) {
    repetir_ = false;
    Adelantar();
  }
}

void CicloRefresco::CancelarActualizacion() {
  if (!trabajador_.joinable()) return;
  cancelada_ = true;
  obtencion_->Cancelar();
  trabajador_.join();
}

void CicloRefresco::LeerPrecios(std::u16string_view pagina) {
  // A day that began since the last look begins with the prices before this page.
  SeguirDia(dep_.reloj->Ahora());
  LecturaPagina lectura;
  try {
    lectura = registro_.LeerPrecios(pagina);
  } catch (...) {
    // What was read before the failure still counts; the failure itself is the caller's.
    causa_.clear();
    throw;
  }
  causa_ = lectura.Completa() ? std::u16string()
           : !lectura.compra && !lectura.venta
               ? TextoFallo({MotivoFallo::SinPrecios}, direccion_)
               : TextoFallo({lectura.compra ? MotivoFallo::SinVenta : MotivoFallo::SinCompra},
                            direccion_);
  if (lectura.compra) ultimaCompra_ = lectura.compra->ahora;
  if (lectura.venta) ultimaVenta_ = lectura.venta->ahora;
  if (lectura.venta && lectura.venta->Cambio())
    movimiento_ = ConCambio(movimiento_, lectura.venta->antes, lectura.venta->ahora);
  frescura_.Anotar(lectura);
  if (lectura.Completa()) DejarConfirmacion(lectura.compra->ahora, lectura.venta->ahora);
  RevisarFrescura();
  AvisarPendientes();
  if (dep_.avisos)
    if (const auto aviso = avisos_.Decidir(lectura, ajustes_, TextoMovimiento(movimiento_)))
      dep_.avisos->Avisar(*aviso);
}

// `cambiolo --estado` reads when the prices were last confirmed and whether they are
// old by then, without the running program: one small rename per refresh that gave both
// prices, never flushed (a crash costs a reader only the exact time). A failed write is
// not told: the reader then falls back on the settings file and the journal.
void CicloRefresco::DejarConfirmacion(int32_t compra, int32_t venta) {
  const plataforma::FechaHora ahora = dep_.reloj->Ahora();
  GrabarConfirmacion(dep_.carpetaDatos,
                     {compra, venta, ahora, plataforma::DesfaseUtc(ahora), frescura_.Periodo()});
}

void CicloRefresco::RevisarFrescura() {
  const Frescura f = frescura_.Estado();
  const plataforma::FechaHora hoy = dep_.reloj->Ahora();
  SeguirDia(hoy);
  VistaCiclo::TextosFrescura t;
  t.confirmado = TextoConfirmado(f, hoy);
  t.motivo = TextoVencido(f, hoy, causa_);
  t.vencidos = f.estado != EstadoFrescura::Vigente;
  // The move is the journal's, but shown only beside prices a page has given this run.
  if (ultimaVenta_) {
    t.movimiento = TextoMovimiento(movimiento_);
    t.venta = ultimaVenta_;
    t.sentido = SentidoMovimiento(movimiento_);
  }
  t.resumen = TextoResumen(ultimaCompra_, ultimaVenta_, f, hoy, causa_, t.movimiento);
  // Reviewed at every tick, told only when it changes: an idle window that set the same
  // texts and tooltips every second would wake up and repaint for nothing.
  if (frescuraMostrada_ == t) return;
  frescuraMostrada_ = t;
  vista_.MostrarFrescura(t);
}

bool CicloRefresco::AplicarPreferencias() {
  if (!dep_.almacen) return false;
  const std::u16string anterior = direccion_;
  direccion_ = DireccionCotizacion(dep_.almacen);
  ajustes_ = LeerAjustesAviso(*dep_.almacen);
  const int minutosAntes = minutos_;
  minutos_ = LeerMinutosRefresco(*dep_.almacen);
  if (direccion_ == anterior) return minutos_ != minutosAntes && AplicarPeriodo();
  frescura_.FijarPeriodo(TicsEntreActualizaciones());
  // A new address is tried at once, not at the end of the count: the user who just
  // typed it wants to see whether it works. A fetch of the old one is given up, and its
  // end starts the new one.
  if (actualizando_) {
    cancelada_ = true;
    obtencion_->Cancelar();
    repetir_ = true;
    return false;
  }
  return ActualizarAhora();
}

bool CicloRefresco::AplicarPeriodo() {
  frescura_.FijarPeriodo(TicsEntreActualizaciones());
  RevisarFrescura();
  // Before the first refresh the count is the single tick of the start, and a refresh
  // under way sets the new count when it ends: either way nothing to change now.
  if (actualizando_ || total_ == 1) return false;
  // The ticks already counted since the last refresh count towards the new period.
  total_ = TicsEntreActualizaciones();
  if (partes_ >= total_) return ActualizarAhora();
  vista_.MostrarProgreso(partes_, total_);
  return false;
}

std::optional<PosicionVentana> CicloRefresco::PosicionGuardada() {
  if (!dep_.almacen) return std::nullopt;
  try {
    return LeerPosicion(*dep_.almacen);
  } catch (const std::exception& e) {
    vista_.MostrarError(plataforma::TextoDeFallo(e));
    return std::nullopt;
  }
}

void CicloRefresco::Cerrar(PosicionVentana posicion, bool sinCajas) {
  if (cerrado_) return;
  cerrado_ = true;
  // A fetch under way is given up at once: the program ends without waiting for it.
  CancelarActualizacion();
  if (dep_.almacen) {
    try {
      GuardarPosicion(*dep_.almacen, posicion);
    } catch (const std::exception& e) {
      if (sinCajas)
        EscribirEnErrores(u"Cambiolo: " + plataforma::TextoDeFallo(e));
      else
        vista_.MostrarError(plataforma::TextoDeFallo(e));
    }
  }
  CerrarDiario(sinCajas);
}

// Journal lines that could not be written get a last try; those left are kept beside
// the journal for the next start, and named to the user (each line, in a box whose text
// can be selected and copied) and on standard error, so that closing never loses them.
void CicloRefresco::CerrarDiario(bool sinCajas) {
  if (registro_.GrabarPendientes()) {
    AvisarPendientes();
    return;
  }
  const auto& lineas = registro_.LineasPendientes();
  const bool guardadas = registro_.GuardarPendientes();
  const std::u16string archivo = registro_.ArchivoDiario();
  std::u16string mensaje = lineas.size() == 1
                               ? u"No se pudo escribir 1 línea del diario en \"" + archivo + u"\""
                               : u"No se pudieron escribir " + plataforma::Numero(lineas.size()) +
                                     u" líneas del diario en \"" + archivo + u"\"";
  if (guardadas)
    mensaje += u"; se guardan en \"" + registro_.ArchivoPendientes() +
               u"\" y se agregan al diario en el próximo inicio:";
  else
    mensaje += u" ni guardar aparte; cópielas desde aquí o desde la salida de errores:";
  for (const auto& l : lineas) mensaje += u"\n" + l;
  EscribirEnErrores(mensaje);
  if (!sinCajas) vista_.MostrarError(mensaje);
}

}  // namespace cotizador::nucleo
