// The calculator's model, for both windows: how a typed amount is read, the conversions
// at the prices on show (dollars bought at the selling price, sold at the buying one),
// and what it says of the prices.
#include "cotizador/nucleo/presentacion/ModeloCalculadora.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "plataforma/texto.h"

namespace pr = cotizador::nucleo::presentacion;
using cotizador::nucleo::VistaCiclo;

namespace {

// Brings the model's UTF-16 texts to UTF-8, so they compare with the narrow literals below and
// print legibly when a check fails.
std::string U8(const std::u16string& s) {
  return plataforma::Utf8(s);
}

// A no-break space, as the thousands are set apart.
#define NB "\u00a0"

TEST(CentesimosDesdeTexto, ComaOPuntoDecimalYNadaMas) {
  struct Caso {
    const char16_t* texto;
    // In hundredths; nullopt for a text that is no amount, which is not the same as 0, what "0"
    // reads as.
    std::optional<int64_t> centesimos;
  };
  // Either separator does, with one or two decimals: "1500,5" style input pads its single decimal,
  // so 1500.5 gives 1500 * 100 + 50 = 150050. Twelve whole digits are read and thirteen refused.
  const Caso casos[] = {
      {u"100", 10000},
      {u"1500,50", 150050},
      {u"1500.5", 150050},
      {u" 0,01 ", 1},
      {u",5", 50},
      {u"5,", 500},  // while the decimals are still being typed
      {u"0", 0},
      {u"999999999999,99", 99999999999999},
      {u"1.000", std::nullopt},  // a thousands point, not three decimals
      {u"1,000.50", std::nullopt},
      {u"1 000", std::nullopt},
      {u"-5", std::nullopt},
      {u"+5", std::nullopt},
      {u"5e3", std::nullopt},
      {u"$100", std::nullopt},
      {u",", std::nullopt},
      {u"", std::nullopt},
      {u"1234567890123", std::nullopt},  // thirteen whole digits
      {u"١٢", std::nullopt},             // other scripts' digits
  };
  for (const Caso& c : casos)
    EXPECT_EQ(pr::CentesimosDesdeTexto(c.texto), c.centesimos) << U8(c.texto);
}

// The groups start at five whole digits: 106000 hundredths stay "1060,00", while 1000000 become
// "10 000,00". Below one unit the hundredths keep two digits, so 5 is "0,05".
TEST(TextoCentesimos, CuatroCifrasJuntasYDesdeCincoPorMiles) {
  EXPECT_EQ(U8(pr::TextoCentesimos(0)), "0,00");
  EXPECT_EQ(U8(pr::TextoCentesimos(5)), "0,05");
  EXPECT_EQ(U8(pr::TextoCentesimos(106000)), "1060,00");
  EXPECT_EQ(U8(pr::TextoCentesimos(1000000)), "10" NB "000,00");
  EXPECT_EQ(U8(pr::TextoCentesimos(10600000)), "106" NB "000,00");
  EXPECT_EQ(U8(pr::TextoCentesimos(123456789012345)), "1" NB "234" NB "567" NB "890" NB "123,45");
}

struct CasoConversion {
  const char* nombre;
  const char16_t* importe;
  pr::Moneda moneda;
  // Whole pesos per dollar; nullopt and 0 both stand for a price not known, and the sentence that
  // needs it becomes a dash.
  std::optional<int32_t> compra, venta;
  const char* comprando;
  const char* vendiendo;
  // Only whether there is an error text, not its words. An empty amount or a missing price gives
  // dashes without an error.
  bool error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoConversion; without it a failing case would print as raw bytes.
void PrintTo(const CasoConversion& c, std::ostream* os) {
  *os << c.nombre;
}

class Conversion : public ::testing::TestWithParam<CasoConversion> {};

TEST_P(Conversion, DolaresALaVentaYALaCompra) {
  const CasoConversion& c = GetParam();
  pr::ModeloCalculadora m;
  // Left empty: the freshness words play no part in these conversions.
  VistaCiclo::TextosFrescura t;
  m.FijarPrecios(c.compra, c.venta, t);
  m.importe = c.importe;
  m.moneda = c.moneda;
  const pr::ResultadoCalculadora r = m.Calcular();
  EXPECT_EQ(U8(r.comprando), c.comprando);
  EXPECT_EQ(U8(r.vendiendo), c.vendiendo);
  EXPECT_EQ(!r.error.empty(), c.error) << U8(r.error);
}

using M = pr::Moneda;
// Dollars multiply: 10000 hundredths at 1060 are 10600000, "106 000,00". Pesos divide and round
// half up: 1,25 / 50 = 0,025 gives 0,03. The largest amount typed, 99999999999999 hundredths,
// times 1060 still fits in 64 bits; 99999999999900 times 2147483647, about 2.1e23, does not. That
// error dashes both sentences, though the buying price alone would have fitted.
const CasoConversion kConversiones[] = {
    {"dolaresEnteros", u"100", M::Dolares, 1020, 1060, "US$100,00 cuestan $106" NB "000,00",
     "US$100,00 dan $102" NB "000,00", false},
    {"dolaresConCentavos", u"0,5", M::Dolares, 1020, 1060, "US$0,50 cuestan $530,00",
     "US$0,50 dan $510,00", false},
    {"pesosAlCentavoMasCercano", u"100000", M::Pesos, 1020, 1060,
     // 100000 / 1060 = 94,339… and 100000 / 1020 = 98,039…
     "con $100" NB "000,00 se compran US$94,34", "para tener $100" NB "000,00 se venden US$98,04",
     false},
    {"pesosMitadHaciaArriba", u"1,25", M::Pesos, 50, 50, "con $1,25 se compran US$0,03",
     "para tener $1,25 se venden US$0,03", false},
    {"pesosConPuntoDecimal", u"1060.00", M::Pesos, 1020, 1060, "con $1060,00 se compran US$1,00",
     "para tener $1060,00 se venden US$1,04", false},
    {"vacio", u"", M::Dolares, 1020, 1060, "—", "—", false},
    {"ilegible", u"1.000", M::Dolares, 1020, 1060, "—", "—", true},
    {"sinPrecios", u"100", M::Dolares, std::nullopt, std::nullopt, "—", "—", false},
    {"precioCeroEsDesconocido", u"100", M::Pesos, 0, 1060, "con $100,00 se compran US$0,09", "—",
     false},
    {"soloCompra", u"100", M::Dolares, 1020, std::nullopt, "—", "US$100,00 dan $102" NB "000,00",
     false},
    {"elMayorQueCabe", u"999999999999,99", M::Dolares, 1020, 1060,
     "US$999" NB "999" NB "999" NB "999,99 cuestan $1" NB "059" NB "999" NB "999" NB "999" NB
     "989,40",
     "US$999" NB "999" NB "999" NB "999,99 dan $1" NB "019" NB "999" NB "999" NB "999" NB "989,80",
     false},
    {"demasiadoGrande", u"999999999999", M::Dolares, 1020, 2147483647, "—", "—", true},
};

// The name becomes the test's suffix, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, Conversion, ::testing::ValuesIn(kConversiones),
                         [](const auto& i) { return std::string(i.param.nombre); });

// The prices converted at are named, with how current they are in the window's words;
// stale ones grey the results as they grey the window's prices.
TEST(Calculadora, DiceLosPreciosYSeAgrisaConEllos) {
  pr::ModeloCalculadora m;
  VistaCiclo::TextosFrescura t;
  // Having no prices at all is told apart from having stale ones: the results are not marked as
  // stale.
  m.FijarPrecios(std::nullopt, std::nullopt, t);
  EXPECT_EQ(U8(m.Calcular().precios), "Todavía sin precios");
  EXPECT_FALSE(m.Calcular().vencidos);

  t.confirmado = u"Confirmados a las 14:32";
  m.FijarPrecios(1020, 1060, t);
  EXPECT_EQ(U8(m.Calcular().precios), "COMPRA $1020 · VENTA $1060\nConfirmados a las 14:32");

  // The confirmed text is still set in t, yet the expected words below hold only the reason: once
  // stale, it takes the other's place.
  t.vencidos = true;
  t.motivo = u"Sin confirmar desde las 14:32. ejemplo.com no respondió a tiempo.";
  // No currency is set in this test, so the last check also relies on the model starting in
  // dollars: 10 * 1065 = 10650.
  m.importe = u"10";
  m.FijarPrecios(1025, 1065, t);
  const pr::ResultadoCalculadora r = m.Calcular();
  EXPECT_TRUE(r.vencidos);
  EXPECT_EQ(U8(r.precios),
            "COMPRA $1025 · VENTA $1065\nSin confirmar desde las 14:32. ejemplo.com no respondió "
            "a tiempo.");
  EXPECT_EQ(U8(r.comprando), "US$10,00 cuestan $10" NB "650,00") << "it follows the refresh";
}

}  // namespace
