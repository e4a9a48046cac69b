// How current the shown prices are: when a page last gave both of them, and why they
// may no longer be trusted. Old prices that look current are worse than no prices, so
// the window greys them and says since when.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/LecturaPagina.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

enum class EstadoFrescura {
  Vigente,        // a page gave both prices within the last two refresh periods
  Vencido,        // no page has given both for longer than that
  SinMarcadores,  // the last page came back without one or both prices
};

struct Frescura {
  EstadoFrescura estado = EstadoFrescura::Vigente;
  // The last refresh that gave both prices; nothing before the first.
  std::optional<plataforma::FechaHora> confirmado;
  // Seconds since then (since the start while there is none).
  int64_t antiguedad = 0;
  // SinMarcadores: which prices the last page lacked.
  bool faltaCompra = false;
  bool faltaVenta = false;
  // The prices shown are those an earlier run left, which no page has confirmed yet.
  bool anteriores = false;
};

class ControlFrescura {
 public:
  // `periodo`: seconds from one refresh to the next.
  explicit ControlFrescura(std::shared_ptr<plataforma::Reloj> reloj, int64_t periodo = 60);

  // What a page gave.
  void Anotar(const LecturaPagina& lectura);
  // The prices shown are an earlier run's, last confirmed at `confirmado` (nothing: not
  // known when) and `antiguedad` seconds ago: they are not current until a page gives
  // both, whatever their age.
  void TomarAnteriores(std::optional<plataforma::FechaHora> confirmado, int64_t antiguedad);
  Frescura Estado() const;
  // Another period from now on (the user chose one): the stale rule follows it at once.
  void FijarPeriodo(int64_t periodo) { periodo_ = periodo; }
  // Seconds from one refresh to the next, by which the prices grow old.
  int64_t Periodo() const { return periodo_; }

 private:
  std::shared_ptr<plataforma::Reloj> reloj_;
  int64_t periodo_;
  int64_t desde_;  // the last confirmation, or the start
  std::optional<plataforma::FechaHora> confirmado_;
  bool faltaCompra_ = false;
  bool faltaVenta_ = false;
  bool anteriores_ = false;
};

// "Confirmados a las 14:32", with the day when it was not `hoy`; empty before the first
// confirmation.
std::u16string TextoConfirmado(const Frescura& f, const plataforma::FechaHora& hoy);
// The line under the prices: TextoConfirmado while they are current; once they are not,
// and there are prices to speak of (`hayPrecios`), "Sin confirmar desde 14:32" (with
// "13/03 " before the hour for another day), or "Sin confirmar" when it is not known
// since when.
std::u16string TextoBajoPrecios(const Frescura& f, const plataforma::FechaHora& hoy,
                                bool hayPrecios);
// The price labels' tooltip: empty while the prices are current and nothing went wrong;
// else since when they are unconfirmed (or when they were confirmed) and why: `causa`,
// the sentence of the refresh that went wrong, or what the clock alone tells.
std::u16string TextoVencido(const Frescura& f, const plataforma::FechaHora& hoy,
                            std::u16string_view causa = {});
// The tray's tooltip: both prices as the last pages gave them, the selling price
// followed by `movimiento` (its move, "▲ +15 (+1,4 % hoy)") when there is one, then the
// same state and cause as the labels' tooltip (their age while they are current).
std::u16string TextoResumen(std::optional<int32_t> compra, std::optional<int32_t> venta,
                            const Frescura& f, const plataforma::FechaHora& hoy,
                            std::u16string_view causa = {}, std::u16string_view movimiento = {});
// "hace 3 min", "hace menos de un minuto", "hace 2 h 5 min".
std::u16string TextoAntiguedad(int64_t segundos);

}  // namespace cotizador::nucleo
