// The other quotes as the refresh cycle follows them: each page fetched after the main
// one, off the owner's thread, and recorded in the quote's own folder of the data folder
// by the same recording as the main quote's (Cambiolo.ini, memo.txt, the waiting lines,
// the recovery of a change a kill cut short), with its own freshness and failure reason.
// The main quote's files, sound and alerts are none of this: a quote here is silent, and
// alerts only when the user asked for it.
#pragma once

#include <atomic>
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
#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/ObtencionPagina.h"
#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "cotizador/nucleo/ReglasAviso.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

// One quote as the "Cotizaciones" window and the tray show it.
struct EstadoCotizacion {
  std::u16string nombre;                 // empty: the main quote
  std::optional<int32_t> compra, venta;  // as this run's pages gave them
  std::u16string movimiento;             // the selling price's move, or empty
  Sentido sentido = Sentido::Igual;
  std::u16string confirmado;  // "Confirmados a las 14:32", or empty
  std::u16string motivo;      // since when and why they are not current, or empty
  bool vencidos = false;      // no longer current: greyed
  // The main selling price over this one's, in tenths of a percent; none for the main
  // quote or while either price is not known.
  std::optional<int32_t> brecha;
  size_t pendientes = 0;  // journal lines waiting for its file
  bool operator==(const EstadoCotizacion&) const = default;
};

// The tray's line for another quote: "Oficial: COMPRA $900 · VENTA $950 · brecha
// +11,6 %", " · sin confirmar" after it once not current.
std::u16string LineaBandejaOtra(const EstadoCotizacion& e);

struct DependenciasOtras {
  std::u16string carpetaDatos;  // each quote's folder is made in it, named by the quote
  std::shared_ptr<plataforma::Reloj> reloj = plataforma::RelojSistema();
  std::shared_ptr<Notificador> avisos;  // none: nothing is told
  FuncionObtener obtener;               // required
  EncolarEnDueno encolar;               // required
  // On the owner's thread, after a quote's page was recorded or failed.
  std::function<void()> alRegistrar;
};

class OtrasEnCiclo {
 public:
  explicit OtrasEnCiclo(DependenciasOtras dependencias);
  // Gives up a round under way and waits for its thread.
  ~OtrasEnCiclo();
  OtrasEnCiclo(const OtrasEnCiclo&) = delete;
  OtrasEnCiclo& operator=(const OtrasEnCiclo&) = delete;

  // The quotes to follow from now on, in this order. One kept by name keeps its files,
  // its state and its prices; a new one loads its files (a failure of the loading is
  // given, a sentence each, and the quote is followed all the same). A round under way
  // is given up when the list changed. True when it changed.
  bool Fijar(const std::vector<OtraCotizacion>& lista, std::vector<std::u16string>* fallos);
  const std::vector<OtraCotizacion>& Lista() const { return lista_; }
  bool Vacia() const { return lista_.empty(); }

  // The refresh period, by which each quote's prices grow old, and the alert rules
  // (each quote alerts only when its "Avisar" is on).
  void FijarPeriodo(int64_t segundos);
  void FijarAjustes(const AjustesAviso& ajustes) { ajustes_ = ajustes; }

  // Starts a round: waiting journal lines get another try, then every page is fetched
  // in the list's order on a thread of its own, each recorded back on the owner's
  // thread as it comes. False, and nothing done, with no quote or while a round runs.
  bool Actualizar(int32_t segundosLectura, int32_t segundosConexion);
  bool Actualizando() const { return trabajador_.joinable(); }
  // Gives up the round under way: its fetch ends at once, and what it gives is dropped.
  void Cancelar();

  // Records what a page of the quote gave, as a round does with the page it fetched.
  // A failure is the quote's own reason, shown with it, never the caller's. False for a
  // name not in the list.
  bool LeerPagina(std::u16string_view nombre, std::u16string_view pagina);

  // Each quote's state now, in the list's order, the gap against `ventaPrincipal`.
  std::vector<EstadoCotizacion> Estados(std::optional<int32_t> ventaPrincipal);

  // The quote's recording (its journal for the history); none for a name not in the list.
  const RegistroPrecios* Registro(std::u16string_view nombre) const;

  // The closing: each journal's waiting lines get a last try; those left are kept
  // beside their journal for the next start.
  struct PendientesDiario {
    std::u16string archivo;              // the journal
    std::vector<std::u16string> lineas;  // still not in it
    bool guardadas = false;              // kept in `archivoPendientes`
    std::u16string archivoPendientes;
  };
  std::vector<PendientesDiario> CerrarDiarios();

 private:
  struct Otra;
  struct Trabajo;
  struct Resultado;
  void Registrar(Otra& o, std::u16string_view pagina);
  void Fallar(Otra& o, const std::exception& e);
  void Recibir(Resultado r);
  void TerminarRonda(uint64_t ronda);

  DependenciasOtras dep_;
  std::vector<OtraCotizacion> lista_;
  std::vector<std::shared_ptr<Otra>> otras_;  // in the list's order
  AjustesAviso ajustes_;
  int64_t periodo_ = 60;

  // The round under way: its fetches, made on the owner's thread, run one after the
  // other on trabajador_. Results of another round than ronda_ are dropped.
  std::vector<Trabajo> trabajos_;
  std::thread trabajador_;
  std::shared_ptr<std::atomic<bool>> cancelada_;
  uint64_t ronda_ = 0;
  std::shared_ptr<char> vida_ = std::make_shared<char>();
};

}  // namespace cotizador::nucleo
