// The selling price's last move and the day's move, told from the journal's text, kept
// up to date change by change, and put in words.
#include "cotizador/nucleo/MovimientoDia.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/texto.h"

using cotizador::nucleo::ConCambio;
using cotizador::nucleo::MovimientoDeVenta;
using cotizador::nucleo::MovimientoVenta;
using cotizador::nucleo::NuevoDia;
using cotizador::nucleo::TextoMovimiento;

namespace {

const plataforma::FechaHora kHoy{2025, 3, 14, 15, 0, 0};
const plataforma::FechaHora kAnioNuevo{2026, 1, 1, 9, 30, 0};

using plataforma::Utf8;

struct CasoDiario {
  const char* nombre;
  std::string diario;
  plataforma::FechaHora ahora;
  std::optional<int64_t> ultimo;
  std::optional<int64_t> hoy;
  std::optional<int32_t> referencia;
  bool ultimoHoy;
  const char* texto;  // UTF-8
};

void PrintTo(const CasoDiario& c, std::ostream* os) {
  *os << c.nombre;
}

class MovimientoDesdeDiario : public ::testing::TestWithParam<CasoDiario> {};

TEST_P(MovimientoDesdeDiario, DaElUltimoMovimientoYElDelDia) {
  const auto& c = GetParam();
  const MovimientoVenta m = MovimientoDeVenta(c.diario, c.ahora);
  EXPECT_EQ(m.ultimo, c.ultimo);
  EXPECT_EQ(m.hoy, c.hoy);
  EXPECT_EQ(m.referencia, c.referencia);
  EXPECT_EQ(m.ultimoHoy, c.ultimoHoy);
  EXPECT_EQ(m.porcentajeHoy.has_value(), m.referencia && *m.referencia != 0);
  if (m.porcentajeHoy) {
    EXPECT_DOUBLE_EQ(*m.porcentajeHoy, *m.hoy * 100.0 / *m.referencia);
  }
  EXPECT_EQ(Utf8(TextoMovimiento(m)), c.texto);
}

const CasoDiario kCasos[] = {
    {"vacio", "", kHoy, {}, {}, {}, false, ""},
    {"soloBasura", "hola\r\n\r\nCOMPRA 10 -> 20\r\n", kHoy, {}, {}, {}, false, ""},
    {"soloCompra",
     "13/03 10:00 COMPRA 1000 -> 1010\r\n14/03 11:00 COMPRA 1010 -> 1020\r\n",
     kHoy,
     {},
     {},
     {},
     false,
     ""},
    {"ningunaLineaHoy", "12/03 10:00 VENTA 1050 -> 1060\r\n13/03 16:00 VENTA 1060 -> 1075\r\n",
     kHoy, 15, 0, 1075, false, "= (0 % hoy)"},
    {"unaLineaHoy", "13/03 16:00 VENTA 1050 -> 1060\r\n14/03 10:25 VENTA 1060 -> 1075\r\n", kHoy,
     15, 15, 1060, true, "▲ +15 (+1,4 % hoy)"},
    {"variasLineasHoy",
     "13/03 16:00 VENTA 1040 -> 1060\r\n14/03 10:25 VENTA 1060 -> 1080\r\n"
     "14/03 11:00 COMPRA 1010 -> 1020\r\n14/03 12:00 VENTA 1080 -> 1075\r\n"
     "14/03 12:00 COMPRA 1020 -> 1015\r\n",
     kHoy, -5, 15, 1060, true, "▼ −5 · hoy +15 (+1,4 %)"},
    {"bajaEnElDia", "13/03 16:00 VENTA 1000 -> 1070\r\n14/03 09:00 VENTA 1070 -> 1050\r\n", kHoy,
     -20, -20, 1070, true, "▼ −20 (−1,9 % hoy)"},
    {"vuelveAlPrecioDelDia", "14/03 09:00 VENTA 1070 -> 1080\r\n14/03 10:00 VENTA 1080 -> 1070\r\n",
     kHoy, -10, 0, 1070, true, "▼ −10 · hoy = (0 %)"},
    {"movimientoCruzaLaMedianoche",
     "13/03 23:58 VENTA 1000 -> 1010\r\n14/03 00:03 VENTA 1010 -> 1020\r\n", kHoy, 10, 10, 1010,
     true, "▲ +10 (+1,0 % hoy)"},
    {"primerDiaDelAnio",
     "30/12 10:00 VENTA 990 -> 1000\r\n31/12 23:59 VENTA 1000 -> 1010\r\n"
     "01/01 00:01 VENTA 1010 -> 1030\r\n",
     kAnioNuevo, 20, 20, 1010, true, "▲ +20 (+2,0 % hoy)"},
    {"primerDiaDelAnioSinLineaTodavia", "31/12 23:59 VENTA 1000 -> 1010\r\n", kAnioNuevo, 10, 0,
     1010, false, "= (0 % hoy)"},
    // The same day a year ago is not today: the month going back says so.
    {"mismoDiaDelAnioAnterior",
     "14/03 10:00 VENTA 900 -> 950\r\n20/05 10:00 VENTA 950 -> 1000\r\n"
     "01/01 10:00 VENTA 1000 -> 1010\r\n",
     kHoy, 10, 0, 1010, false, "= (0 % hoy)"},
    {"recuperadaCuentaASuHora",
     "13/03 16:00 VENTA 1050 -> 1060\r\n14/03 08:00 VENTA 1060 -> 1066 (recuperada)\r\n", kHoy, 6,
     6, 1060, true, "▲ +6 (+0,6 % hoy)"},
    {"primerPrecioDeTodos",
     "14/03 08:00 COMPRA 0 -> 1000\r\n14/03 08:00 VENTA 0 -> 1050\r\n",
     kHoy,
     {},
     0,
     1050,
     true,
     "= (0 % hoy)"},
    {"primerPrecioYUnMovimiento",
     "14/03 08:00 VENTA 0 -> 1050\r\n14/03 09:00 VENTA 1050 -> 1071\r\n", kHoy, 21, 21, 1050, true,
     "▲ +21 (+2,0 % hoy)"},
    {"basuraEntreLineasYSaltosSueltos",
     "13/03 16:00 VENTA 1050 -> 1060\nnota a mano\r14/03 25:00 VENTA 1 -> 2\n\n"
     "14/03 10:25 VENTA 1060 -> 1075   \n14-03 10.30 COMPRA 1 -> 2",
     kHoy, 15, 15, 1060, true, "▲ +15 (+1,4 % hoy)"},
    // A line of no change (a hand edit) is no move.
    {"lineaSinCambio", "14/03 09:00 VENTA 1000 -> 1010\r\n14/03 10:00 VENTA 1010 -> 1010\r\n", kHoy,
     10, 10, 1000, true, "▲ +10 (+1,0 % hoy)"},
    {"porcentajePequenio", "13/03 09:00 VENTA 1 -> 20000\r\n14/03 10:00 VENTA 20000 -> 20001\r\n",
     kHoy, 1, 1, 20000, true, "▲ +1 (+0,0 % hoy)"},
    {"redondeoDeLaMitad", "14/03 10:00 VENTA 1000 -> 1015\r\n", kHoy, 15, 15, 1000, true,
     "▲ +15 (+1,5 % hoy)"},
    // Moves between prices at the ends of their range (only a hand edit gets there).
    {"masAllaDe32Bits",
     "13/03 16:00 VENTA -2147483648 -> 2147483647\r\n"
     "14/03 10:00 VENTA 2147483647 -> -2147483648\r\n",
     kHoy, -4294967295, -4294967295, 2147483647, true, "▼ −4294967295 (−200,0 % hoy)"},
    {"referenciaCero",
     "14/03 09:00 VENTA 5 -> 0\r\n14/03 10:00 VENTA 0 -> 8\r\n",
     kHoy,
     {},
     3,
     5,
     true,
     "▲ +3 (+60,0 % hoy)"},
};

INSTANTIATE_TEST_SUITE_P(Casos, MovimientoDesdeDiario, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(TextoMovimiento, SinReferenciaNoDaPorcentaje) {
  MovimientoVenta m;
  m.venta = 30;
  m.referencia = 0;
  m.hoy = 30;
  m.ultimo = 30;
  m.ultimoHoy = true;
  EXPECT_EQ(Utf8(TextoMovimiento(m)), "▲ +30 hoy");
  m.ultimo = -5;
  EXPECT_EQ(Utf8(TextoMovimiento(m)), "▼ −5 · hoy +30");
  m.hoy = 0;
  m.ultimoHoy = false;
  EXPECT_EQ(Utf8(TextoMovimiento(m)), "= hoy");
}

// A recorded change between the range's ends, as the window and the alerts keep it.
TEST(MovimientoIncremental, UnCambioMasAllaDe32BitsNoSeSatura) {
  const MovimientoVenta m = ConCambio(MovimientoVenta{}, 2147483647, -2147483648);
  EXPECT_EQ(m.ultimo, -4294967295LL);
  EXPECT_EQ(m.hoy, -4294967295LL);
  EXPECT_EQ(Utf8(TextoMovimiento(m)), "▼ −4294967295 (−200,0 % hoy)");
}

// The journal grows and days turn: what is kept change by change is what a fresh read
// of the journal gives at every step.
TEST(MovimientoIncremental, SigueAlDiarioCambioPorCambio) {
  std::mt19937 azar(28);
  std::string diario;
  plataforma::FechaHora ahora{2024, 12, 28, 9, 0, 0};
  MovimientoVenta m;
  int32_t compra = 0, venta = 0;
  auto diasMes = [](int anio, int mes) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && anio % 4 == 0 ? 29 : kDias[mes - 1];
  };
  for (int paso = 0; paso < 400; ++paso) {
    const int salto = std::uniform_int_distribution<int>(0, 9)(azar);
    if (salto >= 7) {
      // The next day (some of them without any line).
      ahora.hora = 0;
      ahora.minuto = 0;
      if (++ahora.dia > diasMes(ahora.anio, ahora.mes)) {
        ahora.dia = 1;
        if (++ahora.mes > 12) {
          ahora.mes = 1;
          ++ahora.anio;
        }
      }
      m = NuevoDia(m);
    } else if (ahora.hora < 23) {
      ++ahora.hora;
    }
    const bool esVenta = salto % 2 == 0;
    int32_t& precio = esVenta ? venta : compra;
    const int32_t nuevo = 1000 + std::uniform_int_distribution<int32_t>(-40, 40)(azar);
    if (nuevo == precio) continue;
    const auto linea = cotizador::nucleo::LineaDeCambio(
        ahora, esVenta ? cotizador::nucleo::Precio::Venta : cotizador::nucleo::Precio::Compra,
        precio, nuevo);
    for (char16_t c : cotizador::nucleo::TextoLineaDiario(linea, u'/', u':'))
      diario += static_cast<char>(c);
    diario += "\r\n";
    if (esVenta) m = ConCambio(m, precio, nuevo);
    precio = nuevo;
    ASSERT_EQ(m, MovimientoDeVenta(diario, ahora)) << "paso " << paso << "\n" << diario;
  }
}

}  // namespace
