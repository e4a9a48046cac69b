// How current the prices are, on a clock the test moves.
#include "cotizador/nucleo/Frescura.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plataforma/texto.h"

using cotizador::nucleo::ControlFrescura;
using cotizador::nucleo::EstadoFrescura;
using cotizador::nucleo::Frescura;
using cotizador::nucleo::LecturaPagina;
using cotizador::nucleo::PrecioLeido;
using cotizador::nucleo::TextoAntiguedad;
using cotizador::nucleo::TextoBajoPrecios;
using cotizador::nucleo::TextoConfirmado;
using cotizador::nucleo::TextoResumen;
using cotizador::nucleo::TextoVencido;

namespace {

// Two clocks that a test can move apart: momento is the date and hour that the texts show, and
// segundos is the count that ages are measured on. Adding to segundos alone makes prices old while
// the hour shown stays at 10:25.
class RelojMovil : public plataforma::Reloj {
 public:
  plataforma::FechaHora momento{2025, 3, 14, 10, 25, 0};
  int64_t segundos = 5000;
  plataforma::FechaHora Ahora() const override { return momento; }
  int64_t Segundos() const override { return segundos; }
  // Moves both clocks on, within the same hour.
  void Avanzar(int s) {
    // Seconds carry into minutes but minutes do not carry into the hour, so the total must stay
    // under 3600. From 10:25:00, a step of 120 gives 1620 seconds, which is 10:27:00.
    segundos += s;
    const int total = momento.minuto * 60 + momento.segundo + s;
    momento.minuto = total / 60;
    momento.segundo = total % 60;
  }
};

// Both fields of the reading get the same number, which is enough here because these tests look at
// whether a price is there.
PrecioLeido Igual(int32_t v) {
  return {v, v};
}

// The buying price comes first and the selling price second, so kSoloVenta is a page that lacks
// the buying price.
const LecturaPagina kAmbos{Igual(1020), Igual(1060)};
const LecturaPagina kSoloVenta{std::nullopt, Igual(1060)};
const LecturaPagina kNinguno{};

std::string Texto(const std::u16string& t) {
  return plataforma::Utf8(t);
}

class FrescuraPrecios : public ::testing::Test {
 protected:
  std::shared_ptr<RelojMovil> reloj = std::make_shared<RelojMovil>();
  // Declared after reloj because it is built from it, and members are initialised in order of
  // declaration. With a period of 60 seconds, prices go stale once more than 120 have passed.
  ControlFrescura control{reloj, 60};
};

// A step of the clock or a page, and the state after it.
TEST_F(FrescuraPrecios, VigenteVencidoYSinMarcadoresSegunElRelojYLasPaginas) {
  struct Paso {
    const char* nombre;
    int avance;                   // seconds the clock moves first
    const LecturaPagina* pagina;  // then this page, if any
    EstadoFrescura estado;
    const char* confirmado;  // TextoConfirmado
  };
  // The steps build on one another, as one control and one clock run through them all, so a step
  // put in the middle shifts the hours expected after it. The first good page comes at 125
  // seconds, which is 10:27:05. Exactly 120 seconds later the prices are still current, and one
  // second more makes them stale. All the steps together add 756 seconds, so the clock ends at
  // 10:37:36 and stays within its hour.
  const Paso pasos[] = {
      {"al abrir", 0, nullptr, EstadoFrescura::Vigente, ""},
      {"sin página durante dos periodos", 120, nullptr, EstadoFrescura::Vigente, ""},
      {"un segundo más, nunca confirmados", 1, nullptr, EstadoFrescura::Vencido, ""},
      {"primera página buena", 4, &kAmbos, EstadoFrescura::Vigente, "Confirmados a las 10:27"},
      {"dos periodos justos", 120, nullptr, EstadoFrescura::Vigente, "Confirmados a las 10:27"},
      {"pasados dos periodos", 1, nullptr, EstadoFrescura::Vencido, "Confirmados a las 10:27"},
      {"una página buena lo repone", 30, &kAmbos, EstadoFrescura::Vigente,
       "Confirmados a las 10:29"},
      {"página sin marcadores", 60, &kNinguno, EstadoFrescura::SinMarcadores,
       "Confirmados a las 10:29"},
      {"sigue así aunque pase el tiempo", 300, nullptr, EstadoFrescura::SinMarcadores,
       "Confirmados a las 10:29"},
      {"falta uno de los dos", 60, &kSoloVenta, EstadoFrescura::SinMarcadores,
       "Confirmados a las 10:29"},
      {"ambos otra vez", 60, &kAmbos, EstadoFrescura::Vigente, "Confirmados a las 10:37"},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    // The clock moves before the page is noted, so that a good page is confirmed at the new time.
    reloj->Avanzar(p.avance);
    if (p.pagina) control.Anotar(*p.pagina);
    const Frescura f = control.Estado();
    EXPECT_EQ(f.estado, p.estado);
    EXPECT_EQ(Texto(TextoConfirmado(f, reloj->Ahora())), p.confirmado);
    // With no reason passed, the overdue text is empty exactly when the prices are current.
    EXPECT_EQ(TextoVencido(f, reloj->Ahora()).empty(), f.estado == EstadoFrescura::Vigente);
  }
}

TEST_F(FrescuraPrecios, ElTooltipDiceDesdeCuandoYPorQue) {
  // The tests pass this as today's date and hour. Only segundos moves below, so a new confirmation
  // would also read 10:25.
  const plataforma::FechaHora hoy = reloj->momento;
  control.Anotar(kAmbos);
  // 425 seconds are past the limit of 120, and the age is rounded down to 7 minutes.
  reloj->segundos += 7 * 60 + 5;
  Frescura f = control.Estado();
  EXPECT_EQ(Texto(TextoVencido(f, hoy)),
            "Sin confirmar desde las 10:25. La última actualización correcta fue hace 7 min.");
  // The refresh's own sentence, when it gave one, says why instead.
  EXPECT_EQ(Texto(TextoVencido(f, hoy, u"x.prueba no respondió a tiempo.")),
            "Sin confirmar desde las 10:25. x.prueba no respondió a tiempo.");

  // An incomplete page does not renew the confirmation: the text keeps the hour of the last page
  // with both prices, and the missing price becomes the reason.
  control.Anotar(kSoloVenta);
  f = control.Estado();
  EXPECT_EQ(Texto(TextoVencido(f, hoy)),
            "Sin confirmar desde las 10:25. La última página llegó sin el precio de compra.");
  control.Anotar(LecturaPagina{Igual(1), std::nullopt});
  EXPECT_EQ(Texto(TextoVencido(control.Estado(), hoy)),
            "Sin confirmar desde las 10:25. La última página llegó sin el precio de venta.");
  control.Anotar(kNinguno);
  EXPECT_EQ(Texto(TextoVencido(control.Estado(), hoy)),
            "Sin confirmar desde las 10:25. La última página llegó sin los precios.");

  // Confirmed on another day: the day is named.
  const plataforma::FechaHora manana{2025, 3, 15, 9, 0, 0};
  // The state is the one taken after the page without a buying price. Nothing but the day it is
  // told on has changed, and that is what brings the date into the text.
  EXPECT_EQ(Texto(TextoConfirmado(f, manana)), "Confirmados el 14/03 a las 10:25");
  // A search back from position 0 can match only at the start, so this checks the beginning and
  // leaves the reason open.
  EXPECT_EQ(Texto(TextoVencido(f, manana)).rfind("Sin confirmar desde el 14/03 a las 10:25. ", 0),
            0u);

  ControlFrescura nuevo(reloj, 60);
  // One second past the two periods with no page noted, so there is no hour to name and the text
  // speaks of the start.
  reloj->segundos += 121;
  EXPECT_EQ(Texto(TextoVencido(nuevo.Estado(), hoy)),
            "Sin confirmar desde el inicio. Ninguna actualización dio los precios todavía.");
  // Current prices with a refresh that went wrong: when they were confirmed, and why.
  ControlFrescura otro(reloj, 60);
  // The same current state gives an empty text without a reason, and the confirmed hour with the
  // reason when one is passed.
  otro.Anotar(kAmbos);
  EXPECT_EQ(Texto(TextoVencido(otro.Estado(), reloj->Ahora())), "");
  EXPECT_EQ(Texto(TextoVencido(otro.Estado(), reloj->Ahora(), u"Motivo.")),
            "Confirmados a las 10:25. Motivo.");
}

// The line under the prices: confirmed while current; once grey, since when, in the short
// form a line has room for, and nothing while there is no price to speak of.
TEST_F(FrescuraPrecios, LaLineaBajoLosPreciosNoLlamaConfirmadosALosGrises) {
  const plataforma::FechaHora hoy = reloj->momento;
  // The last argument says whether there is a price to show. Without one the line is empty,
  // although this new control still counts as current.
  EXPECT_EQ(Texto(TextoBajoPrecios(control.Estado(), hoy, false)), "");
  control.Anotar(kAmbos);
  EXPECT_EQ(Texto(TextoBajoPrecios(control.Estado(), hoy, true)), "Confirmados a las 10:25");
  reloj->segundos += 121;
  EXPECT_EQ(Texto(TextoBajoPrecios(control.Estado(), hoy, true)), "Sin confirmar desde 10:25");
  EXPECT_EQ(Texto(TextoBajoPrecios(control.Estado(), {2025, 3, 15, 9, 0, 0}, true)),
            "Sin confirmar desde 14/03 10:25");
  // Missing markers turn the line grey as age does, and it reads the same for both; the tooltip is
  // where the causes are told apart.
  control.Anotar(kNinguno);
  EXPECT_EQ(Texto(TextoBajoPrecios(control.Estado(), hoy, true)), "Sin confirmar desde 10:25");

  // An earlier run's prices: grey however young, until a page gives both.
  ControlFrescura cargados(reloj, 60);
  // An age of 60 seconds is well inside the limit of 120, yet the state is stale at once: prices
  // taken over from before are not confirmed by being recent. The hour and the age are passed
  // separately, and give 10:24 and 1 min in the texts below.
  cargados.TomarAnteriores(plataforma::FechaHora{2025, 3, 14, 10, 24, 0}, 60);
  EXPECT_EQ(cargados.Estado().estado, EstadoFrescura::Vencido);
  EXPECT_EQ(Texto(TextoBajoPrecios(cargados.Estado(), hoy, true)), "Sin confirmar desde 10:24");
  EXPECT_EQ(Texto(TextoVencido(cargados.Estado(), hoy)),
            "Sin confirmar desde las 10:24. La última actualización correcta fue hace 1 min.");
  // An incomplete page changes the reason but not the greyness; the page with both prices after it
  // is what ends it.
  cargados.Anotar(kSoloVenta);
  EXPECT_EQ(cargados.Estado().estado, EstadoFrescura::SinMarcadores);
  cargados.Anotar(kAmbos);
  EXPECT_EQ(cargados.Estado().estado, EstadoFrescura::Vigente);
  EXPECT_EQ(Texto(TextoBajoPrecios(cargados.Estado(), hoy, true)), "Confirmados a las 10:25");
}

TEST(TextoAntiguedad, MinutosYHoras) {
  // Ages are rounded down, so 59 seconds is still under a minute and 3599 is 59 minutes. Minutes
  // are left out when they are zero, and hours are not turned into days: 26 hours stay 26.
  const std::pair<int64_t, const char*> casos[] = {
      {0, "hace menos de un minuto"},
      {59, "hace menos de un minuto"},
      {60, "hace 1 min"},
      {3599, "hace 59 min"},
      {3600, "hace 1 h"},
      {3600 + 5 * 60, "hace 1 h 5 min"},
      {26 * 3600, "hace 26 h"},
  };
  for (const auto& [segundos, texto] : casos)
    EXPECT_EQ(Texto(TextoAntiguedad(segundos)), texto) << segundos;
}

// The tray's tooltip: both prices, their age, and the reason when they are not current.
TEST_F(FrescuraPrecios, ElResumenDeLaBandejaLlevaPreciosEdadYMotivo) {
  const plataforma::FechaHora hoy = reloj->momento;
  // Without prices the summary is one sentence and says nothing of confirmation.
  EXPECT_EQ(Texto(TextoResumen(std::nullopt, std::nullopt, control.Estado(), hoy)),
            "Cambiolo: todavía sin precios");
  control.Anotar(kAmbos);
  // 150 seconds is past the limit of 120 and rounds down to the 2 minutes in the text.
  reloj->segundos += 150;
  EXPECT_EQ(Texto(TextoResumen(1020, 1060, control.Estado(), hoy)),
            "COMPRA $1020 · VENTA $1060\nSin confirmar desde las 10:25\n"
            "La última actualización correcta fue hace 2 min.");
  // The state is stale here too, but with no prices the reason follows the first sentence
  // directly, without the line about confirmation.
  EXPECT_EQ(Texto(TextoResumen(std::nullopt, std::nullopt, control.Estado(), hoy, u"Motivo.")),
            "Cambiolo: todavía sin precios\nMotivo.");
  control.Anotar(kAmbos);
  EXPECT_EQ(Texto(TextoResumen(1020, 1060, control.Estado(), hoy)),
            "COMPRA $1020 · VENTA $1060\nConfirmados hace menos de un minuto");
  // One missing price is shown as a dash and does not bring back the sentence for no prices. The
  // comparison stops at the first line break, since the age was checked above.
  const std::string soloVenta = Texto(TextoResumen(std::nullopt, 1060, control.Estado(), hoy));
  EXPECT_EQ(soloVenta.substr(0, soloVenta.find('\n')), "COMPRA — · VENTA $1060");
}

}  // namespace
