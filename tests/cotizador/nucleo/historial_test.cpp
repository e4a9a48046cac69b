// The price history read back from the journal's text: years, separators, line breaks,
// lines that are not journal lines, and what the chart and the export take from it.
#include "cotizador/nucleo/Historial.h"

#include "cotizador/nucleo/LineaDiario.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

using cotizador::nucleo::Escalon;
using cotizador::nucleo::FechaDeMinuto;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::LeerLineaDiario;
using cotizador::nucleo::LeerLineaDiarioGeneral;
using cotizador::nucleo::LineaDiario;
using cotizador::nucleo::MinutoDe;
using cotizador::nucleo::PuntosVisibles;
using cotizador::nucleo::Serie;
using cotizador::nucleo::TextoCsv;
using cotizador::nucleo::ValorEn;

// Found by the test framework next to Escalon, to print a step as a date.
void PrintTo(const Escalon& e, std::ostream* os) {
  const auto f = FechaDeMinuto(e.minuto);
  *os << f.anio << '-' << f.mes << '-' << f.dia << ' ' << f.hora << ':' << f.minuto << " = "
      << e.valor;
}

namespace {

// A date as the minute number the history uses, counted from the start of 1970.
int64_t M(int a, int mes, int d, int h, int min) {
  return MinutoDe({a, mes, d, h, min, 0});
}

struct CasoHistorial {
  const char* nombre;
  std::string texto;
  // Journal lines carry no year. This date settles the year of the last line, and the lines before
  // it are dated back from there.
  plataforma::FechaHora modificacion;
  Serie compra;
  Serie venta;
  // Lines with text that could not be read as a price change. Blank lines are not among them.
  int64_t omitidas;
};

// Prints the name alone, so that a failure does not dump the whole case.
void PrintTo(const CasoHistorial& c, std::ostream* os) {
  *os << c.nombre;
}

class LecturaHistorial : public ::testing::TestWithParam<CasoHistorial> {};

TEST_P(LecturaHistorial, DaLosEscalonesYCuentaLoOmitido) {
  const auto& c = GetParam();
  const Historial h = LeerHistorial(c.texto, c.modificacion);
  EXPECT_EQ(h.compra, c.compra);
  EXPECT_EQ(h.venta, c.venta);
  EXPECT_EQ(h.omitidas, c.omitidas);
}

// The March date leaves lines of the same month in 2025, while the January one pushes December
// lines back into 2024.
const plataforma::FechaHora kMarzo{2025, 3, 14, 12, 0, 0};
const plataforma::FechaHora kEnero{2025, 1, 5, 9, 0, 0};

// Years are easiest to check from the last line up. In dosCambiosDeAnio, 03/01 is 2025, 10/12
// falls in 2024 because it comes before a January line, 10/02 stays in 2024, and 10/11 before it
// must be 2023. In lineasQueNoSonDelDiario, 2 of the 16 lines are read and 14 are counted as left
// out, among them 31/02, a day that does not exist. In relojAtrasado, 01:10 after 01:50 is raised
// to 01:50, which keeps the series in order.
const CasoHistorial kCasos[] = {
    {"crlfConSaltoFinal",
     "14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 10:25 VENTA 1050 -> 1060\r\n",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}},
     {{M(2025, 3, 14, 10, 25), 1060}},
     0},
    {"lf",
     "14/03 10:25 COMPRA 1010 -> 1020\n14/03 11:40 COMPRA 1020 -> 1015\n",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}, {M(2025, 3, 14, 11, 40), 1015}},
     {},
     0},
    {"sinSaltoFinal",
     "14/03 10:25 COMPRA 1010 -> 1020\r\n14/03 11:40 VENTA 1050 -> 1060",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}},
     {{M(2025, 3, 14, 11, 40), 1060}},
     0},
    {"crSolo",
     "14/03 10:25 COMPRA 1010 -> 1020\r14/03 11:40 VENTA 1050 -> 1060\r",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}},
     {{M(2025, 3, 14, 11, 40), 1060}},
     0},
    {"separadorPunto",
     "13/03 09.05 COMPRA 1000 -> 1010\r\n14/03 10:25 COMPRA 1010 -> 1020\r\n",
     kMarzo,
     {{M(2025, 3, 13, 9, 5), 1010}, {M(2025, 3, 14, 10, 25), 1020}},
     {},
     0},
    {"fechaConPuntoYGuion",
     "13.03 09:05 VENTA 1 -> 2\r\n13-03 09:06 VENTA 2 -> 3\r\n",
     kMarzo,
     {},
     {{M(2025, 3, 13, 9, 5), 2}, {M(2025, 3, 13, 9, 6), 3}},
     0},
    {"primeraLineaSinValorPrevio",
     "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}},
     {{M(2025, 3, 14, 10, 25), 1060}},
     0},
    {"cambioDeAnio",
     "30/12 23:50 COMPRA 1000 -> 1010\r\n02/01 00:10 COMPRA 1010 -> 1020\r\n"
     "04/01 08:00 VENTA 1050 -> 1060\r\n",
     kEnero,
     {{M(2024, 12, 30, 23, 50), 1010}, {M(2025, 1, 2, 0, 10), 1020}},
     {{M(2025, 1, 4, 8, 0), 1060}},
     0},
    {"dosCambiosDeAnio",
     "10/11 10:00 VENTA 1 -> 2\r\n10/02 10:00 VENTA 2 -> 3\r\n10/12 10:00 VENTA 3 -> 4\r\n"
     "03/01 10:00 VENTA 4 -> 5\r\n",
     kEnero,
     {},
     {{M(2023, 11, 10, 10, 0), 2},
      {M(2024, 2, 10, 10, 0), 3},
      {M(2024, 12, 10, 10, 0), 4},
      {M(2025, 1, 3, 10, 0), 5}},
     0},
    // The file was written in January (a copy, a restore): a December line is older.
    {"ultimaLineaTrasLaFechaDelArchivo",
     "20/12 10:00 COMPRA 1 -> 2\r\n",
     kEnero,
     {{M(2024, 12, 20, 10, 0), 2}},
     {},
     0},
    {"mismoMesNoCambiaElAnio",
     "01/03 10:00 COMPRA 1 -> 2\r\n14/03 10:00 COMPRA 2 -> 3\r\n",
     kMarzo,
     {{M(2025, 3, 1, 10, 0), 2}, {M(2025, 3, 14, 10, 0), 3}},
     {},
     0},
    {"lineasQueNoSonDelDiario",
     "Anotaciones de Juan\r\n"
     "14/03 10:25 COMPRA 1010 -> 1020\r\n"
     "14/03 10:26 DOLAR 1 -> 2\r\n"
     "32/01 10:26 COMPRA 1 -> 2\r\n"
     "31/02 10:26 COMPRA 1 -> 2\r\n"
     "14/13 10:26 COMPRA 1 -> 2\r\n"
     "14/03 24:00 COMPRA 1 -> 2\r\n"
     "14/03 10:60 COMPRA 1 -> 2\r\n"
     "14/03 10:26 COMPRA 1020 ->\r\n"
     "14/03 10:26 COMPRA 1020 -> 1o30\r\n"
     "14/03 10:26 COMPRA 1020 -> 99999999999\r\n"
     "14/03 10:26 COMPRA 1020 => 1030\r\n"
     "14/03 10:26  COMPRA 1020 -> 1030\r\n"
     "4/03 10:26 COMPRA 1020 -> 1030\r\n"
     "14/03 10;26 COMPRA 1020 -> 1030\r\n"
     "14/03 11:00 VENTA 1050 -> -5 \r\n",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 1020}},
     {{M(2025, 3, 14, 11, 0), -5}},
     14},
    {"lineasEnBlancoNoCuentan",
     "\r\n14/03 10:25 COMPRA 1 -> 2\r\n  \r\n\r\n",
     kMarzo,
     {{M(2025, 3, 14, 10, 25), 2}},
     {},
     0},
    // A clock set back (the end of summer time): the later line is not drawn before.
    {"relojAtrasado",
     "14/03 01:50 VENTA 1 -> 2\r\n14/03 01:10 VENTA 2 -> 3\r\n",
     kMarzo,
     {},
     {{M(2025, 3, 14, 1, 50), 2}, {M(2025, 3, 14, 1, 50), 3}},
     0},
    {"vacio", "", kMarzo, {}, {}, 0},
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, LecturaHistorial, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(MinutosDelDiario, IdaYVueltaPorAniosBisiestosYNo) {
  // A step of 1439 is a day less one minute, so the hour tried moves back by a minute each time
  // while the days go by. The range takes in 2000, a leap year, and 2100, which is not one.
  for (int64_t m = M(1999, 12, 25, 0, 0); m < M(2101, 1, 10, 0, 0); m += 1439) {
    const auto f = FechaDeMinuto(m);
    ASSERT_EQ(MinutoDe(f), m);
  }
  // 29 February lies between the two dates in 2024, which makes two days; in 2100 there is no such
  // day and the difference is one.
  EXPECT_EQ(M(2024, 3, 1, 0, 0) - M(2024, 2, 28, 0, 0), 2 * 1440);
  EXPECT_EQ(M(2100, 3, 1, 0, 0) - M(2100, 2, 28, 0, 0), 1440);
  EXPECT_EQ(M(1970, 1, 1, 0, 1), 1);
}

TEST(PuntosDelGrafico, ValorQueEntraEscalonesYUltimoValorHastaElFin) {
  const Serie s{{10, 100}, {20, 200}, {30, 300}};
  // Minute 15 falls between two steps, so the drawing starts there with the 100 already in force,
  // and the last value is carried on to 40.
  EXPECT_EQ(PuntosVisibles(s, 15, 40, 100), (Serie{{15, 100}, {20, 200}, {30, 300}, {40, 300}}));
  // Nothing is in force before minute 10, so the line starts at the first step and not at the
  // edge. The step at 30 is outside, and 200 is carried to 25.
  EXPECT_EQ(PuntosVisibles(s, 0, 25, 100), (Serie{{10, 100}, {20, 200}, {25, 200}}));
  // Steps that fall exactly on the edges are not doubled by the points added there.
  EXPECT_EQ(PuntosVisibles(s, 20, 30, 100), (Serie{{20, 200}, {30, 300}}));
  EXPECT_EQ(PuntosVisibles(s, 0, 5, 100), Serie{});
  EXPECT_EQ(PuntosVisibles({}, 0, 50, 100), Serie{});
  // A step counts from its own minute on: at 9 there is no value yet, and at 20 it is already 200.
  EXPECT_EQ(ValorEn(s, 9), std::nullopt);
  EXPECT_EQ(ValorEn(s, 20), 200);
}

// Against the plain reading: every column shows the same lowest, highest and last values
// as the whole series, and no column holds more than four steps.
TEST(PuntosDelGrafico, DiezmadoConservaLoQueSeVeEnCadaColumna) {
  // A fixed seed, so the same series is thinned on every run.
  std::mt19937 azar(16);
  Serie s;
  int64_t m = 0;
  for (int i = 0; i < 200000; ++i) {
    // The advance is 0 to 4 minutes, so several steps can share a minute and their order decides
    // which value is last. The 200000 steps over 640 columns come to about 312 a column, far above
    // the four allowed.
    m += azar() % 5;
    s.push_back({m, static_cast<int32_t>(1000 + azar() % 200)});
  }
  const int64_t desde = 1000, hasta = m + 10;
  const int columnas = 640;
  const Serie p = PuntosVisibles(s, desde, hasta, columnas);
  // Four points for each column and the two at the edges: 2562 at most.
  ASSERT_LE(p.size(), 4u * columnas + 2);
  // The edges hold values in force, not necessarily steps: the first has what was valid at minute
  // 1000, and the last repeats the final value 10 minutes after its step.
  ASSERT_EQ(p.front(), (Escalon{desde, *ValorEn(s, desde)}));
  ASSERT_EQ(p.back(), (Escalon{hasta, s.back().valor}));
  const int64_t ancho = hasta - desde;
  auto columna = [&](int64_t x) {
    // The end of the range would give column 640, one past the last, so it is held at 639.
    return std::min<int64_t>(columnas - 1, (x - desde) * columnas / ancho);
  };
  struct Resumen {
    // These starting values stay in a column without steps, so a column empty on both sides
    // compares equal.
    int32_t menor = INT32_MAX, mayor = INT32_MIN, ultimo = 0;
    int cuenta = 0;
  };
  std::vector<Resumen> todos(columnas), dibujados(columnas);
  // A step exactly at the start is left out, because its value is already in the first edge point.
  for (const auto& e : s)
    if (e.minuto > desde && e.minuto <= hasta) {
      auto& r = todos[columna(e.minuto)];
      r.menor = std::min(r.menor, e.valor);
      r.mayor = std::max(r.mayor, e.valor);
      r.ultimo = e.valor;
      ++r.cuenta;
    }
  // The first and last points are the ones added at the edges, so they are not counted in any
  // column. The order is checked on the way, as a line drawn from these points must not go back.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    ASSERT_LE(p[i - 1].minuto, p[i].minuto);
    auto& r = dibujados[columna(p[i].minuto)];
    r.menor = std::min(r.menor, p[i].valor);
    r.mayor = std::max(r.mayor, p[i].valor);
    r.ultimo = p[i].valor;
    ++r.cuenta;
  }
  for (int c = 0; c < columnas; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(dibujados[c].menor, todos[c].menor);
    EXPECT_EQ(dibujados[c].mayor, todos[c].mayor);
    // The last value matters beyond its own column, since it is the height at which the line goes
    // on to the next.
    EXPECT_EQ(dibujados[c].ultimo, todos[c].ultimo);
    EXPECT_LE(dibujados[c].cuenta, 4);
  }
}

// The usual line is read by a quick path and the rest by the general reading: at the
// quick path's edges both give the same, and that is the right value or nothing.
TEST(LecturaLinea, LaLecturaRapidaYLaGeneralCoinciden) {
  // 2147483647 is the largest value that fits, and the one after it is refused, not wrapped round.
  // After the number, blanks or a note set off by a space are accepted, but a letter joined to it
  // spoils the line. Leading zeros and signs are read as part of the number.
  const struct {
    const char* linea;
    std::optional<int32_t> ahora;
  } casos[] = {
      {"14/03 10:25 COMPRA 1010 -> 1020", 1020},
      {"14/03 10:25 VENTA 0 -> 0", 0},
      {"14/03 10:25 VENTA 1 -> 999999999", 999999999},    // nine digits, the quick path's most
      {"14/03 10:25 VENTA 1 -> 2147483647", 2147483647},  // ten: the general reading's
      {"14/03 10:25 VENTA 1 -> 2147483648", std::nullopt},
      {"14/03 10:25 VENTA 0001 -> 0002", 2},
      {"14/03 10:25 VENTA +1 -> -2", -2},
      {"14/03 10:25 VENTA 1 -> 2 (recuperada)", 2},
      {"14/03 10:25 VENTA 1 -> 2 \t", 2},
      {"14/03 10:25 VENTA 1 -> 2x", std::nullopt},
      {"14/03 10:25 VENTA 1 ->2", std::nullopt},
      {"14/03 10:25 VENTA 1 -> ", std::nullopt},
      {"14/03 10:25 VENTA  -> 2", std::nullopt},
      {"14/03 10:25 COMPRA", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea);
    const std::optional<LineaDiario> l = LeerLineaDiario(c.linea);
    EXPECT_EQ(l, LeerLineaDiarioGeneral(c.linea));
    // Agreement alone would let both readings share a mistake, so the value is also compared with
    // the one written in the table.
    EXPECT_EQ(l ? std::optional(l->ahora) : std::nullopt, c.ahora);
  }
}

TEST(ExportacionCsv, ValoresAlInicioYUnaFilaPorMinutoConCambios) {
  Historial h;
  // The 1000 of the evening before is what the period opens with, so it gives a row at 00:00. The
  // selling price has no value yet at that time and its field stays empty.
  h.compra = {{M(2024, 12, 31, 23, 0), 1000}, {M(2025, 1, 1, 9, 5), 1010}};
  // The first step shares minute 09:05 with a buying step, so both go in one row. At 09:07 only
  // the selling price moves and 1010 is repeated. The step at midnight of the 2nd is past the end
  // and gives no row.
  h.venta = {{M(2025, 1, 1, 9, 5), 1060}, {M(2025, 1, 1, 9, 7), 1070}, {M(2025, 1, 2, 0, 0), 1}};
  EXPECT_EQ(TextoCsv(h, M(2025, 1, 1, 0, 0), M(2025, 1, 1, 23, 59)),
            "FechaHora,COMPRA,VENTA\r\n"
            "2025-01-01 00:00,1000,\r\n"
            "2025-01-01 09:05,1010,1060\r\n"
            "2025-01-01 09:07,1010,1070\r\n");
  // This period ends an hour before the first step, so there is neither an opening value nor a
  // change, and the header stands alone.
  EXPECT_EQ(TextoCsv(h, M(2024, 1, 1, 0, 0), M(2024, 12, 31, 22, 0)), "FechaHora,COMPRA,VENTA\r\n");
}

}  // namespace
