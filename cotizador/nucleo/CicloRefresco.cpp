#include "cotizador/nucleo/CicloRefresco.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/LineaDiario.h"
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
// The status pane is narrow; its tooltip and the prices' say the rest.
const std::u16string kSinPagina = u"Sin página";
// Under the prices, where there is room for a short instruction.
const std::u16string kLineaSinPagina = u"Sin página de la cotización: escríbala en Preferencias…";

void EscribirEnErrores(const std::u16string& mensaje) {
  const std::string salida = plataforma::AAnsi(mensaje) + "\n";
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
}

// Seconds since 1970 in UTC of a local time `desfase` seconds ahead of UTC.
int64_t SegundosUtc(const plataforma::FechaHora& local, int32_t desfase) {
  return MinutoDe(local) * 60 + local.segundo - desfase;
}

// When the prices an earlier run left were last confirmed, as `cambiolo --estado` tells
// it: the record of the last confirmation when it is of these prices, else the journal's
// last line, of the year its file was last written in; nothing when neither says.
std::optional<FechaConDesfase> ConfirmacionAnterior(const std::u16string& carpetaDatos,
                                                    const RegistroPrecios& registro,
                                                    const plataforma::FechaHora& ahora) {
  std::optional<std::string> texto;
  try {
    texto = plataforma::LeerBytesSiExiste(ArchivoConfirmacion(carpetaDatos));
  } catch (const std::exception&) {
    // A record that cannot be read is one the journal stands in for.
  }
  if (const auto c = texto ? LeerConfirmacion(*texto) : std::nullopt) {
    const auto compra = registro.Cargado(Precio::Compra), venta = registro.Cargado(Precio::Venta);
    if ((!compra || *compra == c->compra) && (!venta || *venta == c->venta))
      return FechaConDesfase{c->momento, c->desfase};
  }
  // A file written later than now (a clock set back) dates its lines by now instead.
  plataforma::FechaHora escrito =
      plataforma::FechaModificacionSO(registro.ArchivoDiario()).value_or(ahora);
  if (MinutoDe(escrito) > MinutoDe(ahora)) escrito = ahora;
  std::optional<FechaConDesfase> ultima;
  RecorrerHaciaAtras(
      registro.DiarioEnMemoria().Bytes(), escrito,
      [&](const LineaDiario& l, int anio) {
        const plataforma::FechaHora f{anio, l.mes, l.dia, l.hora, l.minuto, 0};
        ultima = FechaConDesfase{f, plataforma::DesfaseUtc(f)};
        return false;
      },
      [] {});
  return ultima;
}

}  // namespace

int MinutosHastaLaSiguiente(int minutosPeriodo, int fallosSeguidos) {
  int minutos = 1;
  for (int i = 1; i < fallosSeguidos && minutos < minutosPeriodo; ++i) minutos *= 2;
  return fallosSeguidos > 0 && minutos < minutosPeriodo ? minutos : minutosPeriodo;
}

// What the fetch on the worker thread hands back to the owner's thread.
struct CicloRefresco::Obtenido {
  std::u16string pagina;
  std::exception_ptr fallo;  // none: the page came
};

// The thread every fetch of the cycle runs on: made at the first refresh, asleep
// between refreshes and woken for each, ended with the cycle. A thread made anew for
// each refresh cost the scheduler a creation, a start, an exit and a join every
// minute, and the TLS library its per-thread state each time.
class CicloRefresco::HiloObtencion {
 public:
  HiloObtencion() : hilo_([this] { Correr(); }) {}
  // A task already handed over still runs (a cancelled fetch ends at once), so that
  // whoever waits for its result gets it; then the thread ends.
  ~HiloObtencion() {
    {
      std::lock_guard<std::mutex> l(m_);
      fin_ = true;
    }
    cv_.notify_one();
    hilo_.join();
  }
  HiloObtencion(const HiloObtencion&) = delete;
  HiloObtencion& operator=(const HiloObtencion&) = delete;

  // One task at a time: the cycle hands the next only after the last one's result.
  void Encargar(std::function<void()> tarea) {
    {
      std::lock_guard<std::mutex> l(m_);
      tarea_ = std::move(tarea);
    }
    cv_.notify_one();
  }

 private:
  void Correr() {
    for (;;) {
      std::function<void()> tarea;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return fin_ || tarea_; });
        if (!tarea_) return;
        tarea = std::move(tarea_);
        tarea_ = nullptr;
      }
      tarea();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::function<void()> tarea_;  // under m_
  bool fin_ = false;             // under m_
  std::thread hilo_;             // last: it starts once the rest exists
};

CicloRefresco::CicloRefresco(DependenciasCiclo dependencias, VistaCiclo& vista)
    : dep_(std::move(dependencias)),
      vista_(vista),
      registro_({dep_.carpetaDatos, dep_.reloj, dep_.sonido}, vista_),
      frescura_(dep_.reloj, kTicsEntreActualizaciones),
      direccion_(dep_.direccion ? *dep_.direccion : DireccionCotizacion(dep_.almacen)),
      sinPagina_(!dep_.direccion && PaginaSinFijar(dep_.almacen)),
      otras_({dep_.carpetaDatos, dep_.reloj, dep_.avisos, dep_.obtener, dep_.encolar,
              [this] { RevisarFrescura(); }}) {
  if (dep_.almacen) {
    ajustes_ = LeerAjustesAviso(*dep_.almacen);
    minutos_ = LeerMinutosRefresco(*dep_.almacen);
  }
  otras_.FijarAjustes(ajustes_);
  // A tick is a second: prices go stale after two periods, whichever the user chose.
  frescura_.FijarPeriodo(TicsEntreActualizaciones());
  otras_.FijarPeriodo(TicsEntreActualizaciones());
}

CicloRefresco::~CicloRefresco() {
  CancelarActualizacion();
}

void CicloRefresco::Iniciar() {
  vista_.MostrarProgreso(partes_, total_);
  if (sinPagina_) {
    causa_ = TextoFallo({MotivoFallo::SinPagina}, direccion_);
    vista_.MostrarEstado(kSinPagina, causa_);
  }
  RevisarFrescura();
  std::optional<std::u16string> fallo;
  try {
    registro_.Cargar();
  } catch (const std::exception& e) {
    fallo = plataforma::TextoDeFallo(e);
  }
  // Whatever the journal could give: the lines of a journal that could not be read are
  // missing from it, and the move is then told from what this run records.
  diaMovimiento_ = dep_.reloj->Ahora();
  const std::string_view diario = registro_.DiarioEnMemoria().Bytes();
  movimiento_ = MovimientoDeVenta(diario, diaMovimiento_);
  // The thresholds count from the prices in force when the day began.
  avisos_.EmpezarDiaDesde(diario, diaMovimiento_, registro_.Compra(), registro_.Venta());
  MostrarPreciosConocidos();
  AvisarPendientes();
  if (TomarOtras()) RevisarFrescura();
  // Last: the box waits for its answer in a loop of the toolkit's, where the ticks go on
  // and the first refresh may come and show its prices, which nothing here may cover.
  if (fallo) vista_.MostrarError(*fallo);
}

// Empty boxes would hide what the program knows (a start without a network could stay
// so for long): the last prices are shown, as stale prices are, and only shown. The
// refresh that gives them again records what changed as any other.
void CicloRefresco::MostrarPreciosConocidos() {
  const auto compra = registro_.Cargado(Precio::Compra), venta = registro_.Cargado(Precio::Venta);
  if (!compra && !venta) return;
  if (compra) vista_.MostrarPrecio(Precio::Compra, *compra);
  if (venta) vista_.MostrarPrecio(Precio::Venta, *venta);
  ultimaCompra_ = compra;
  ultimaVenta_ = venta;
  ventaCargada_ = venta.has_value();
  const plataforma::FechaHora ahora = dep_.reloj->Ahora();
  const auto cuando = ConfirmacionAnterior(dep_.carpetaDatos, registro_, ahora);
  const int64_t antiguedad = cuando ? SegundosUtc(ahora, plataforma::DesfaseUtc(ahora)) -
                                          SegundosUtc(cuando->local, cuando->desfase)
                                    : 0;
  frescura_.TomarAnteriores(cuando ? std::optional(cuando->local) : std::nullopt, antiguedad);
  RevisarFrescura();
}

bool CicloRefresco::TomarOtras() {
  if (!dep_.almacen) return false;
  const ListaCotizaciones lista = LeerOtrasCotizaciones(*dep_.almacen);
  std::vector<std::u16string> avisos = lista.omitidas;
  const bool cambio = otras_.Fijar(lista.cotizaciones, &avisos);
  // Said once a run: the store's list is read again at every "Preferencias" saved.
  std::u16string mensaje;
  for (const std::u16string& a : avisos) {
    if (std::find(dichas_.begin(), dichas_.end(), a) != dichas_.end()) continue;
    dichas_.push_back(a);
    mensaje += (mensaje.empty() ? u"" : u"\n") + a;
  }
  if (!mensaje.empty()) {
    EscribirEnErrores(u"Cambiolo: " + mensaje);
    vista_.MostrarError(mensaje);
  }
  return cambio;
}

void CicloRefresco::ActualizarOtras() {
  otras_.Actualizar(kSegundosLectura, kSegundosConexion);
}

bool CicloRefresco::LeerPreciosDe(std::u16string_view nombre, std::u16string_view pagina) {
  if (!otras_.LeerPagina(nombre, pagina)) return false;
  RevisarFrescura();
  return true;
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

bool CicloRefresco::PedirPaginaUnaVez() {
  if (!sinPagina_ || paginaPedida_) return false;
  paginaPedida_ = true;
  return true;
}

void CicloRefresco::Contar() {
  // Ticks that come while a refresh fetches do not count towards the next one; without
  // a page there is nothing to count towards.
  if (actualizando_ || sinPagina_) return;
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
  if (actualizando_ || sinPagina_) return false;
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
  if (!hilo_) hilo_ = std::make_unique<HiloObtencion>();
  // Only the fetch leaves the owner's thread: the settings file, the journal, the
  // labels and the sound are recorded back on it, in their usual order. Once the
  // result is handed over, the thread touches nothing of this refresh again: the owner
  // may then destroy the fetch.
  hilo_->Encargar([this, obtencion = obtencion_.get(), encolar = dep_.encolar,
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
  obtencion_.reset();
  if (!cancelada_) {
    try {
      if (o.fallo) std::rethrow_exception(o.fallo);
      if (DiagnosticoActivo())
        GrabarArchivo(dep_.carpetaAplicacion + plataforma::kSeparador + u"rta.raw", o.pagina,
                      /*soloPropio=*/true);
      LeerPrecios(o.pagina);
      fallosSeguidos_ = 0;
      vista_.MostrarEstado(u"", causa_);
    } catch (const std::exception& e) {
      // The status shows only "Error"; why, in the user's words, goes to its tooltip and
      // to the prices' and the tray's, and the technical detail to standard error. The
      // detail may quote a page, a server's answer or an address: it goes on cut and
      // without control characters, which could drive the user's terminal.
      const Fallo fallo = ClasificarFallo(e);
      faltasSeguidas_ = 0;  // no page answered: the count of pages without a price starts again
      causa_ = TextoFallo(fallo, direccion_);
      causaBreve_ = TextoFalloBreve(fallo);
      // Counted only as far as the longest wait needs.
      if (fallosSeguidos_ < 16) ++fallosSeguidos_;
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
  total_ = TicsHastaLaSiguiente();
  vista_.MostrarProgreso(partes_, total_);
  vista_.ActualizacionMostrada();
  // The other pages after the main one, on their own thread: however they fare, this
  // refresh has ended.
  if (!repetir_ && !cerrado_) ActualizarOtras();
  // The address changed while this refresh fetched the old one: the new one at once.
  if (repetir_ && !cerrado_) {
    repetir_ = false;
    Adelantar();
  }
}

// Gives up the fetch under way, if any, and ends the fetch's thread once that fetch
// has handed over what it gave; the cycle fetches nothing after this.
void CicloRefresco::CancelarActualizacion() {
  if (actualizando_ && obtencion_) {
    cancelada_ = true;
    obtencion_->Cancelar();
  }
  hilo_.reset();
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
    causaBreve_.clear();
    throw;
  }
  MotivoFallo falta = !lectura.compra && !lectura.venta ? MotivoFallo::SinPrecios
                      : lectura.compra                  ? MotivoFallo::SinVenta
                                                        : MotivoFallo::SinCompra;
  // One page without a price may be a passing glitch of the site; the same again at the
  // next refresh is a page that changed, told as such rather than as a failure to wait out.
  if (lectura.Completa()) {
    faltasSeguidas_ = 0;
  } else {
    faltasSeguidas_ = falta == ultimaFalta_ && faltasSeguidas_ > 0 ? faltasSeguidas_ + 1 : 1;
    ultimaFalta_ = falta;
    if (faltasSeguidas_ >= 2)
      falta = falta == MotivoFallo::SinPrecios ? MotivoFallo::YaSinPrecios
              : falta == MotivoFallo::SinVenta ? MotivoFallo::YaSinVenta
                                               : MotivoFallo::YaSinCompra;
  }
  causa_ = lectura.Completa() ? std::u16string() : TextoFallo({falta}, direccion_);
  causaBreve_ = lectura.Completa() ? std::u16string() : TextoFalloBreve({falta});
  if (lectura.compra) ultimaCompra_ = lectura.compra->ahora;
  if (lectura.venta) {
    ultimaVenta_ = lectura.venta->ahora;
    ventaCargada_ = false;
  }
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
  const bool hayPrecios = ultimaCompra_ || ultimaVenta_;
  t.confirmado = sinPagina_ ? kLineaSinPagina : TextoBajoPrecios(f, hoy, hayPrecios);
  t.motivo = TextoVencido(f, hoy, causa_);
  t.vencidos = f.estado != EstadoFrescura::Vigente;
  if (t.vencidos && hayPrecios) t.motivoBreve = causaBreve_;
  // The move is the journal's, but shown only beside prices a page has given this run,
  // or an earlier run's that are the journal's last.
  t.venta = ultimaVenta_;
  if (ultimaVenta_ && (!ventaCargada_ || movimiento_.venta == ultimaVenta_)) {
    t.movimiento = TextoMovimiento(movimiento_);
    t.sentido = SentidoMovimiento(movimiento_);
  }
  t.resumen = TextoResumen(ultimaCompra_, ultimaVenta_, f, hoy, causa_, t.movimiento);
  // One line more in the tray's tooltip for each other quote.
  std::vector<EstadoCotizacion> cotizaciones;
  if (!otras_.Vacia()) {
    EstadoCotizacion principal;
    principal.compra = ultimaCompra_;
    principal.venta = ultimaVenta_;
    principal.movimiento = t.movimiento;
    principal.sentido = t.sentido;
    principal.confirmado = t.confirmado;
    principal.motivo = t.motivo;
    principal.vencidos = t.vencidos;
    principal.pendientes = registro_.LineasPendientes().size();
    cotizaciones.push_back(std::move(principal));
    for (EstadoCotizacion& e : otras_.Estados(ultimaVenta_)) {
      t.resumen += u"\n" + LineaBandejaOtra(e);
      cotizaciones.push_back(std::move(e));
    }
  }
  if (cotizaciones != cotizacionesMostradas_) {
    cotizacionesMostradas_ = std::move(cotizaciones);
    vista_.MostrarCotizaciones(cotizacionesMostradas_);
  }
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
  otras_.FijarAjustes(ajustes_);
  otras_.FijarPeriodo(TicsEntreActualizaciones());
  const bool habiaPagina = !sinPagina_;
  sinPagina_ = !dep_.direccion && PaginaSinFijar(dep_.almacen);
  // A quote added or changed is tried at once too, unless a refresh that will fetch it
  // after the main page is under way or starts now.
  const bool otrasCambiaron = TomarOtras();
  if (otrasCambiaron) RevisarFrescura();
  if (sinPagina_) {
    frescura_.FijarPeriodo(TicsEntreActualizaciones());
    RevisarFrescura();
    if (otrasCambiaron && !actualizando_) ActualizarOtras();
    return false;
  }
  if (!habiaPagina) {
    // The first page set is fetched at once, even when it is the address the cycle held.
    frescura_.FijarPeriodo(TicsEntreActualizaciones());
    causa_.clear();
    RevisarFrescura();
    return ActualizarAhora();
  }
  if (otrasCambiaron && direccion_ == anterior) {
    const bool ahora = minutos_ != minutosAntes && AplicarPeriodo();
    if (!ahora && !actualizando_) ActualizarOtras();
    return ahora;
  }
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
  otras_.FijarPeriodo(TicsEntreActualizaciones());
  RevisarFrescura();
  // Before the first refresh the count is the single tick of the start, and a refresh
  // under way sets the new count when it ends: either way nothing to change now.
  if (actualizando_ || total_ == 1) return false;
  // The ticks already counted since the last refresh count towards the new period.
  total_ = TicsHastaLaSiguiente();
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
  otras_.Cancelar();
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
// The other quotes' journals the same way, in the same box.
void CicloRefresco::CerrarDiario(bool sinCajas) {
  std::vector<OtrasEnCiclo::PendientesDiario> todos;
  if (registro_.GrabarPendientes()) {
    AvisarPendientes();
  } else {
    OtrasEnCiclo::PendientesDiario p;
    p.lineas = registro_.LineasPendientes();
    p.guardadas = registro_.GuardarPendientes();
    p.archivo = registro_.ArchivoDiario();
    p.archivoPendientes = registro_.ArchivoPendientes();
    todos.push_back(std::move(p));
  }
  for (auto& p : otras_.CerrarDiarios()) todos.push_back(std::move(p));
  if (todos.empty()) return;
  std::u16string mensaje;
  for (const auto& p : todos) {
    if (!mensaje.empty()) mensaje += u"\n\n";
    mensaje += p.lineas.size() == 1
                   ? u"No se pudo escribir 1 línea del diario en \"" + p.archivo + u"\""
                   : u"No se pudieron escribir " + plataforma::Numero(p.lineas.size()) +
                         u" líneas del diario en \"" + p.archivo + u"\"";
    if (p.guardadas)
      mensaje += u"; se guardan en \"" + p.archivoPendientes +
                 u"\" y se agregan al diario en el próximo inicio:";
    else
      mensaje += u" ni guardar aparte; cópielas desde aquí o desde la salida de errores:";
    for (const auto& l : p.lineas) mensaje += u"\n" + l;
  }
  EscribirEnErrores(mensaje);
  if (!sinCajas) vista_.MostrarError(mensaje);
}

}  // namespace cotizador::nucleo
