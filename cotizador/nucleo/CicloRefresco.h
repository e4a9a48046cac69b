// The refresh cycle: a tick a second from the owner's timer, the first refresh at the
// first tick and then one every period (60 ticks a minute, one minute unless the user
// chose another; sooner after a failure) counted after the previous one returned; the
// page fetched off the owner's thread and recorded back on it; how current the prices
// are, whether a change is worth an alert, the quote address in force, the window's
// place in the store and the steps of closing. No toolkit here: a window shows what the
// cycle tells its VistaCiclo and forwards what the user does, so every window (Qt on
// Linux, Win32 on Windows) runs the same rules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cotizador/nucleo/Frescura.h"
#include "cotizador/nucleo/LecturaPagina.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/ObtencionPagina.h"
#include "cotizador/nucleo/OtrasEnCiclo.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "cotizador/nucleo/ReglasAviso.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/reloj.h"
#include "plataforma/sonido.h"

namespace plataforma {
class AlmacenRegistro;
}

namespace cotizador::nucleo {

// What the cycle tells its window. Everything is called on the owner's thread, and
// none of it may call back into the cycle.
class VistaCiclo : public VistaPrecios {
 public:
  // The refresh's state in the status bar ("Actualizando...", "" or "Error"), and for
  // its tooltip why the last refresh went wrong, in one sentence a user can act on
  // (empty after a good one). The same sentence is in TextosFrescura.
  virtual void MostrarEstado(const std::u16string& texto, const std::u16string& motivo) = 0;
  // The bar towards the next refresh: `partes` of `total` filled.
  virtual void MostrarProgreso(int partes, int total) = 0;
  struct TextosFrescura {
    // Under the prices: "Confirmados a las 14:32", "Sin confirmar desde 14:32" once they
    // are grey, or empty.
    std::u16string confirmado;
    std::u16string motivo;   // the prices' tooltip: since when and why, or empty
    bool vencidos = false;   // the prices are no longer current: grey them
    std::u16string resumen;  // the tray's tooltip
    // The selling price's move, after the prices under them ("▲ +15 (+1,4 % hoy)"), once
    // a page gave the selling price; else empty.
    std::u16string movimiento;
    std::optional<int32_t> venta;      // the selling price as the last pages gave it
    Sentido sentido = Sentido::Igual;  // the way the move's sign points
    // Beside "Sin confirmar desde…": why, in a few words ("sin conexión"); else empty.
    std::u16string motivoBreve;
    bool operator==(const TextosFrescura&) const = default;
  };
  virtual void MostrarFrescura(const TextosFrescura& textos) = 0;
  // A failure the user must see, in the toolkit's error box.
  virtual void MostrarError(const std::u16string& mensaje) = 0;
  // Journal lines wait for the journal file (a full disk, a read-only file): a short
  // text that says so, or empty once none waits.
  virtual void MostrarPendientes(const std::u16string& aviso) = 0;
  // A refresh has ended and its outcome is on show (the next count has begun).
  virtual void ActualizacionMostrada() {}
  // "Actualizar ahora" or new preferences started a refresh: the one-second tick starts
  // again from now, so that the next one comes a whole second after it.
  virtual void ReiniciarTic() {}
  // The main quote and then each other one the user follows, as the "Cotizaciones"
  // window shows them, each time one of them changes; empty once there is no other.
  // Never called for a user who follows no other quote.
  virtual void MostrarCotizaciones(const std::vector<EstadoCotizacion>&) {}
};

struct DependenciasCiclo {
  std::u16string carpetaDatos;       // holds Cambiolo.ini, memo.txt, Cambiolo.wav
  std::u16string carpetaAplicacion;  // receives the raw page copy
  std::shared_ptr<plataforma::Reloj> reloj = plataforma::RelojSistema();
  std::shared_ptr<plataforma::ReproductorSonido> sonido;  // none: silent
  // The application store: the address, the alerts and the window's place. None:
  // nothing is read or kept there.
  plataforma::AlmacenRegistro* almacen = nullptr;
  std::shared_ptr<Notificador> avisos;  // none: changes are not told
  FuncionObtener obtener;               // required
  EncolarEnDueno encolar;               // required
  // The address to fetch until preferences are applied; none: DireccionCotizacion.
  std::optional<std::u16string> direccion;
};

// Minutes from a refresh to the next: the period after a good one; after `fallosSeguidos`
// failed ones in a row 1, 2, 4, 8… minutes, never more than the period, so that a
// server back soon is seen soon whatever the period (one minute stays one minute).
int MinutosHastaLaSiguiente(int minutosPeriodo, int fallosSeguidos);

class CicloRefresco {
 public:
  // The settings a refresh fetches with.
  static constexpr int32_t kSegundosLectura = 5;
  static constexpr int32_t kSegundosConexion = 5;
  static constexpr int kTicsPorMinuto = 60;
  // The period when the store holds none: one minute.
  static constexpr int kTicsEntreActualizaciones = kTicsPorMinuto;

  // Reads the address, the alert settings and the refresh period from the store (its
  // failures pass on).
  // Tells the view nothing until Iniciar.
  CicloRefresco(DependenciasCiclo dependencias, VistaCiclo& vista);
  // Gives up a fetch under way and ends the fetch's thread; the closing steps are Cerrar's.
  ~CicloRefresco();
  CicloRefresco(const CicloRefresco&) = delete;
  CicloRefresco& operator=(const CicloRefresco&) = delete;

  // Shows the empty bar and how current the prices are, then loads the journal and
  // the last known prices; a failure of the loading is shown in an error box. Known
  // prices are shown at once, grey and with since when they are unconfirmed, until a
  // refresh confirms them; showing them records nothing.
  void Iniciar();

  // The owner's timer, once a second: counts towards the next refresh (not while one
  // runs), starts it when the count is complete, and reviews how current the prices are.
  void Tic();
  // "Actualizar ahora": a refresh at once, and the count starts again after it. False,
  // and nothing done, while a refresh runs.
  bool ActualizarAhora();
  // Takes the address, the alert settings and the refresh period from the store again.
  // A new address is fetched at once (after the fetch under way, which is given up); a
  // new period counts from the last refresh, so one already overdue by it runs now.
  // True when a refresh started now.
  bool AplicarPreferencias();
  // Greys the prices when they are no longer current and says since when.
  void RevisarFrescura();

  // Where the store says the window was; a failure of the store is shown, and gives
  // nothing.
  std::optional<PosicionVentana> PosicionGuardada();
  // The closing steps, once: the fetch under way is given up without waiting for it,
  // the window's place is kept, and the journal lines still unwritten get a last try;
  // those left are kept in memo.pendiente.txt for the next start, and listed in an
  // error box and on standard error.
  // `sinCajas`: an end asked from outside (a signal, the session's end), which nobody
  // may be there to answer: what the closing has to say goes to standard error alone,
  // and no box holds the end up.
  void Cerrar(PosicionVentana posicion, bool sinCajas = false);

  // Reads the prices out of a page, records them, and follows with the freshness and
  // the alert, as a refresh does with the page it fetched. Its failures pass on.
  void LeerPrecios(std::u16string_view pagina);

  // No page is set yet (PaginaSinFijar, and no address handed in): nothing is fetched,
  // and the status and the line under the prices say how to set one. Saved preferences
  // that name a page end it, with a refresh at once.
  bool SinPagina() const { return sinPagina_; }
  // Whether the window should open the preferences by itself now: true once, the first
  // time it asks while no page is set.
  bool PedirPaginaUnaVez();

  bool Actualizando() const { return actualizando_; }
  // The other quotes' pages are being fetched (after the main one, on their own).
  bool OtrasActualizando() const { return otras_.Actualizando(); }
  // The refresh period in force, in minutes and in ticks.
  int MinutosRefresco() const { return minutos_; }
  int TicsEntreActualizaciones() const { return minutos_ * kTicsPorMinuto; }
  // The ticks counted towards the next refresh: fewer after a failure.
  int TicsHastaLaSiguiente() const {
    return MinutosHastaLaSiguiente(minutos_, fallosSeguidos_) * kTicsPorMinuto;
  }
  const std::u16string& Direccion() const { return direccion_; }
  RegistroPrecios& Registro() { return registro_; }
  const RegistroPrecios& Registro() const { return registro_; }
  // The other quotes followed (the store's "Cotizaciones"), in the user's order, and
  // each one's recording; the main quote and each of them as last shown.
  const std::vector<OtraCotizacion>& OtrasCotizaciones() const { return otras_.Lista(); }
  const RegistroPrecios* RegistroDe(std::u16string_view nombre) const {
    return otras_.Registro(nombre);
  }
  const std::vector<EstadoCotizacion>& Cotizaciones() const { return cotizacionesMostradas_; }
  // Records what a page of another quote gave, as a refresh does; false for a quote not
  // followed.
  bool LeerPreciosDe(std::u16string_view nombre, std::u16string_view pagina);

 private:
  struct Obtenido;
  void Contar();
  // Completes the count at once, so the refresh starts now; false while one runs.
  bool Adelantar();
  void Actualizar();
  void Terminar(Obtenido obtenido);
  void CancelarActualizacion();
  void CerrarDiario(bool sinCajas);
  void AvisarPendientes();
  bool AplicarPeriodo();
  void DejarConfirmacion(int32_t compra, int32_t venta);
  void MostrarPreciosConocidos();
  void SeguirDia(const plataforma::FechaHora& ahora);
  // Takes the list of other quotes from the store; a name skipped or a journal that
  // could not be loaded is said once in an error box. True when the list changed.
  bool TomarOtras();
  void ActualizarOtras();
  void MostrarCotizaciones(const VistaCiclo::TextosFrescura& principal);

  DependenciasCiclo dep_;
  VistaCiclo& vista_;
  RegistroPrecios registro_;
  ControlFrescura frescura_;
  std::u16string direccion_;
  AjustesAviso ajustes_;
  int minutos_ = 1;

  int partes_ = 0;
  int total_ = 1;
  bool actualizando_ = false;
  std::u16string causa_;       // why the last refresh went wrong, as shown; empty: it did not
  std::u16string causaBreve_;  // the same in a few words
  int fallosSeguidos_ = 0;     // failed refreshes since the last good one
  // Pages in a row that answered without the same price(s), and which they lacked.
  int faltasSeguidas_ = 0;
  MotivoFallo ultimaFalta_ = MotivoFallo::Otro;
  bool repetir_ = false;  // refresh again as soon as the one under way ends
  // As the last pages gave them, or as an earlier run left them until a page gives them.
  std::optional<int32_t> ultimaCompra_, ultimaVenta_;
  bool ventaCargada_ = false;  // ultimaVenta_ is the earlier run's
  // The selling price's move as the journal tells it, read from it once at the start and
  // then followed change by change and day by day; diaMovimiento_: the day it counts.
  MovimientoVenta movimiento_;
  plataforma::FechaHora diaMovimiento_;
  // Where the alerts' thresholds count from, moved on by each alert and each new day.
  SeguimientoAvisos avisos_;

  // The fetch of the refresh under way runs on hilo_, one thread for every refresh of
  // the cycle's life; cancelada_ once it was given up. What the thread hands back runs
  // only while vida_ lives.
  class HiloObtencion;
  std::unique_ptr<ObtencionPagina> obtencion_;
  std::unique_ptr<HiloObtencion> hilo_;
  bool cancelada_ = false;
  std::shared_ptr<char> vida_ = std::make_shared<char>();
  bool cerrado_ = false;
  bool sinPagina_ = false;
  bool paginaPedida_ = false;
  std::u16string avisoPendientes_;                              // as shown
  std::optional<VistaCiclo::TextosFrescura> frescuraMostrada_;  // as shown

  OtrasEnCiclo otras_;
  std::vector<std::u16string> dichas_;  // what was said of the store's list, once
  std::vector<EstadoCotizacion> cotizacionesMostradas_;
};

}  // namespace cotizador::nucleo
