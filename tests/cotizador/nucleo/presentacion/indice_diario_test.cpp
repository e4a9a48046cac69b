// The journal box's row index, as both fronts draw over it: pieces of long lines, rows
// and their sums, the journal read from its end back, lines added at its end, the
// selection and its text, and the rows a text wraps into.
#include "cotizador/nucleo/presentacion/IndiceDiario.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "cotizador/nucleo/Diario.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::presentacion::IndiceDiario;
using cotizador::nucleo::presentacion::PartirEnFilas;

namespace {

constexpr size_t kTramo = IndiceDiario::kTramo;

std::string U8(std::u16string_view t) {
  return plataforma::Utf8(std::u16string(t));
}

std::string Lineas(int desde, int hasta) {
  std::string r;
  for (int i = desde; i < hasta; ++i)
    r += "13/03 09:00 COMPRA " + std::to_string(i) + " -> " + std::to_string(i + 1) + "\r\n";
  return r;
}

// The pieces as plainly reckoned: every line known, cut every kTramo characters.
std::vector<std::u16string> TramosSimples(const Diario& d) {
  std::vector<std::u16string> r;
  for (size_t l = 0; l < d.LineasConocidas(); ++l) {
    const std::u16string t = plataforma::DesdeAnsi(d.LineaConocida(l));
    size_t i = 0;
    do {
      r.push_back(t.substr(i, kTramo));
      i += kTramo;
    } while (i < t.size());
  }
  return r;
}

// Every piece of the index beside the plain reckoning, and the way back from each piece
// to its line and from each line to its first piece.
void CompararTramos(IndiceDiario& indice, const Diario& d) {
  const std::vector<std::u16string> simples = TramosSimples(d);
  ASSERT_EQ(indice.Tramos(), simples.size());
  size_t linea = 0, parte = 0;
  for (size_t t = 0; t < simples.size(); ++t) {
    const IndiceDiario::Lugar lugar = indice.LineaDeTramo(t);
    if (lugar.linea != linea) {
      ++linea;
      parte = 0;
    }
    ASSERT_EQ(lugar, (IndiceDiario::Lugar{linea, parte})) << "piece " << t;
    if (parte == 0) {
      ASSERT_EQ(indice.PrimerTramo(linea), t);
    }
    ASSERT_EQ(indice.TextoTramo(t), simples[t]) << "piece " << t;
    ++parte;
  }
  EXPECT_EQ(linea + 1, indice.Lineas());
}

TEST(IndiceDiario, LasLineasLargasSeCortanEnTramos) {
  const struct {
    const char* que;
    std::vector<size_t> largos;
    size_t tramos;
  } casos[] = {
      {"short lines", {0, 1, 30}, 3},
      {"exactly one piece", {kTramo}, 1},
      {"one character more", {kTramo + 1}, 2},
      {"between long ones", {kTramo * 2, 5, kTramo * 2 + 1, 0}, 2 + 1 + 3 + 1},
      {"a million characters", {1'000'000}, (1'000'000 + kTramo - 1) / kTramo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    std::string texto;
    for (size_t i = 0; i < c.largos.size(); ++i) {
      if (i > 0) texto += "\r\n";
      for (size_t k = 0; k < c.largos[i]; ++k) texto += static_cast<char>('a' + (k + i) % 26);
    }
    Diario d;
    d.Cargar(texto);
    IndiceDiario indice;
    indice.Mostrar(d);
    EXPECT_EQ(indice.Tramos(), c.tramos);
    CompararTramos(indice, d);
    // The pieces of a line, one after another, are the line.
    for (size_t l = 0; l < indice.Lineas(); ++l) {
      std::u16string junto;
      for (size_t t = indice.PrimerTramo(l);
           t < indice.Tramos() && indice.LineaDeTramo(t).linea == l; ++t)
        junto += indice.TextoTramo(t);
      EXPECT_EQ(junto, indice.TextoLinea(l)) << "line " << l;
    }
  }
}

// Journals of random lines, their breaks of every kind, against the plain reckoning,
// read back a part at a time as the box is scrolled up.
TEST(IndiceDiario, TramosAlAzarComoLaCuentaSimple) {
  std::mt19937 azar(7);
  const char* saltos[] = {"\r\n", "\n", "\r"};
  for (int vuelta = 0; vuelta < 30; ++vuelta) {
    SCOPED_TRACE(vuelta);
    std::string texto;
    const int lineas = std::uniform_int_distribution<int>(1, 3000)(azar);
    for (int i = 0; i < lineas; ++i) {
      const int tipo = std::uniform_int_distribution<int>(0, 20)(azar);
      const size_t largo = tipo == 0   ? std::uniform_int_distribution<size_t>(kTramo, 5000)(azar)
                           : tipo == 1 ? 0
                                       : std::uniform_int_distribution<size_t>(1, 60)(azar);
      texto += std::string(largo, static_cast<char>('a' + i % 26));
      if (i + 1 < lineas || vuelta % 2) texto += saltos[azar() % 3];
    }
    Diario d;
    d.Cargar(texto);
    IndiceDiario indice;
    indice.Mostrar(d);
    CompararTramos(indice, d);
    while (indice.ConocerMas(false) > 0) CompararTramos(indice, d);
    EXPECT_TRUE(indice.Entero());
    EXPECT_EQ(indice.Lineas(), d.Lineas());
  }
}

// A piece ends after a whole character: a pair of surrogates across the cut goes with
// the piece before, whole.
TEST(IndiceDiario, UnTramoNoParteUnParDeSustitutos) {
  // The system's code page must hold a character beyond the first 65,536 for this: the
  // C library's UTF-8 locale on Linux; Windows' 1252 has none.
  const char* antes = std::setlocale(LC_CTYPE, nullptr);
  const std::string localeAntes = antes ? antes : "C";
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::u16string linea(kTramo - 1, u'x');
  linea += u"\U0001F4B5";  // a banknote: two halves at kTramo - 1 and kTramo
  linea += std::u16string(10, u'y');
  const std::string bytes = plataforma::AAnsi(linea);
  if (plataforma::DesdeAnsi(bytes) != linea) {
    std::setlocale(LC_CTYPE, localeAntes.c_str());
    GTEST_SKIP() << "the code page has no characters beyond the first 65,536";
  }
  Diario d;
  d.Cargar(bytes);
  IndiceDiario indice;
  indice.Mostrar(d);
  ASSERT_EQ(indice.Tramos(), 2u);
  EXPECT_EQ(indice.TextoTramo(0), linea.substr(0, kTramo + 1));
  EXPECT_EQ(indice.TextoTramo(1), linea.substr(kTramo + 1));
  std::setlocale(LC_CTYPE, localeAntes.c_str());
}

// The rows the front found for the pieces it laid out, and their sums, against a plain
// count, as pieces are laid out in any order, again at other counts, and forgotten.
TEST(IndiceDiario, FilasYSumasComoLaCuentaSimple) {
  std::string texto = Lineas(0, 500);
  texto += std::string(3 * kTramo + 7, 'z') + "\r\n" + Lineas(500, 600);
  Diario d;
  d.Cargar(texto);
  IndiceDiario indice;
  indice.Mostrar(d);
  indice.ConocerMas(true);
  const size_t tramos = indice.Tramos();
  std::vector<size_t> filas(tramos, 1);
  std::mt19937 azar(11);
  const auto comparar = [&] {
    size_t primera = 0;
    for (size_t t = 0; t < tramos; ++t) {
      ASSERT_EQ(indice.PrimeraFila(t), primera) << "piece " << t;
      for (size_t k = 0; k < filas[t]; ++k) {
        ASSERT_EQ(indice.Ubicar(primera + k), (IndiceDiario::Ubicacion{t, k}));
        ASSERT_EQ(indice.LineaEnFila(primera + k), indice.LineaDeTramo(t).linea);
      }
      primera += filas[t];
    }
    ASSERT_EQ(indice.Filas(), primera);
    EXPECT_EQ(indice.LineaEnFila(primera + 50), indice.Lineas() - 1) << "past the end";
    EXPECT_EQ(indice.UltimaPosicion(10), primera - 10);
    EXPECT_EQ(indice.UltimaPosicion(primera + 10), 0u);
  };
  for (int paso = 0; paso < 400; ++paso) {
    const size_t t = azar() % tramos;
    const size_t n = 1 + azar() % (paso % 3 == 0 ? 1 : 6);
    EXPECT_EQ(indice.AnotarFilas(t, n), n != filas[t]);
    filas[t] = n;
    if (paso % 40 == 0) comparar();
  }
  comparar();
  indice.OlvidarFilas();
  filas.assign(tramos, 1);
  comparar();
}

// Shown, the index reads the journal's last lines only; scrolled to the top of them,
// as many again, then all; what was counted and selected moves with its lines.
TEST(IndiceDiario, LeeDesdeElFinalYHaciaAtras) {
  Diario d;
  d.Cargar(Lineas(0, 5000));
  IndiceDiario indice;
  indice.Mostrar(d);
  EXPECT_EQ(indice.Lineas(), IndiceDiario::kLineasDeUnaVez);
  EXPECT_FALSE(indice.Entero());
  const size_t ultima = indice.Lineas() - 2;  // the last before the empty one
  EXPECT_EQ(U8(indice.TextoLinea(ultima)), "13/03 09:00 COMPRA 4999 -> 5000");
  indice.AnotarFilas(indice.PrimerTramo(ultima), 3);
  indice.Elegir(ultima);
  const size_t filasAntes = indice.Filas();

  const size_t nuevas = indice.ConocerMas(false);
  EXPECT_EQ(nuevas, IndiceDiario::kLineasDeUnaVez);
  EXPECT_EQ(indice.Lineas(), 2 * IndiceDiario::kLineasDeUnaVez);
  EXPECT_EQ(indice.Filas(), filasAntes + nuevas) << "each new piece one row";
  EXPECT_EQ(indice.TextoSeleccionado(), u"13/03 09:00 COMPRA 4999 -> 5000") << "moved with it";
  EXPECT_EQ(indice.Ubicar(indice.PrimeraFila(indice.PrimerTramo(ultima + nuevas)) + 2).fila, 2u)
      << "its rows moved with it";

  EXPECT_GT(indice.ConocerMas(true), 0u);
  EXPECT_TRUE(indice.Entero());
  EXPECT_EQ(indice.Lineas(), 5001u);
  EXPECT_EQ(U8(indice.TextoLinea(0)), "13/03 09:00 COMPRA 0 -> 1");
  EXPECT_EQ(indice.ConocerMas(false), 0u) << "nothing before the first line";
  EXPECT_EQ(indice.TextoSeleccionado(), u"13/03 09:00 COMPRA 4999 -> 5000");
}

// After a line is added, the index is what a fresh one over the same journal is, and the
// rows counted before the line that changed still hold.
TEST(IndiceDiario, AgregarEsComoMostrarDeNuevo) {
  const struct {
    const char* que;
    std::string texto;
  } casos[] = {
      {"ends with a break", Lineas(0, 20)},
      {"ends without one", Lineas(0, 20) + "sin salto"},
      {"empty", ""},
      {"a long last line", Lineas(0, 5) + std::string(2 * kTramo + 3, 'q')},
      {"a long line, then a break", Lineas(0, 5) + std::string(2 * kTramo + 3, 'q') + "\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    Diario d;
    d.Cargar(c.texto);
    IndiceDiario indice;
    indice.Mostrar(d);
    for (size_t t = 0; t < indice.Tramos(); ++t) indice.AnotarFilas(t, 2);
    const size_t cambia = indice.PrimerTramo(indice.Lineas() - 1);
    if (indice.Lineas() > 1) indice.Elegir(0);

    d.Agregar(u"14/03 10:25 COMPRA 0 -> " + std::u16string(kTramo, u'5'));
    indice.Agregado(d);
    IndiceDiario fresco;
    fresco.Mostrar(d);
    CompararTramos(indice, d);
    ASSERT_EQ(indice.Tramos(), fresco.Tramos());
    for (size_t t = 0; t < indice.Tramos(); ++t)
      EXPECT_EQ(indice.PrimeraFila(t), fresco.PrimeraFila(t) + std::min(t, cambia)) << t;
    EXPECT_EQ(indice.HaySeleccion(), indice.Lineas() > 2);
  }
  // Another journal is shown afresh.
  Diario uno, otro;
  uno.Cargar(Lineas(0, 3));
  otro.Cargar("solo");
  IndiceDiario indice;
  indice.Mostrar(uno);
  indice.Elegir(1);
  indice.Agregado(otro);
  EXPECT_EQ(indice.Actual(), &otro);
  EXPECT_EQ(indice.Lineas(), 1u);
  EXPECT_FALSE(indice.HaySeleccion());
}

TEST(IndiceDiario, SeleccionYTextoEntero) {
  Diario d;
  d.Cargar("uno\r\ndos\nt\xe9s\rcuatro");
  IndiceDiario indice;
  EXPECT_EQ(indice.TextoEntero(), u"") << "nothing shown";
  indice.Mostrar(d);
  const std::u16string tres = plataforma::DesdeAnsi("t\xe9s");
  EXPECT_EQ(indice.TextoEntero(), u"uno\ndos\n" + tres + u"\ncuatro") << "every break one";
  EXPECT_EQ(indice.TextoSeleccionado(), u"");

  // From the line first chosen to the one reached, either way.
  indice.Elegir(2);
  indice.Extender(0);
  EXPECT_EQ(indice.TextoSeleccionado(), u"uno\ndos\n" + tres);
  EXPECT_EQ(indice.TextoSeleccionado(u"\r\n"), u"uno\r\ndos\r\n" + tres);
  EXPECT_TRUE(indice.Elegida(1));
  EXPECT_FALSE(indice.Elegida(3));
  indice.Extender(99);  // past the last: the last
  EXPECT_EQ(indice.TextoSeleccionado(), tres + u"\ncuatro");

  // All of a journal not yet read whole: the first line too.
  Diario largo;
  largo.Cargar(Lineas(0, 3000));
  indice.Mostrar(largo);
  ASSERT_FALSE(indice.Entero());
  indice.SeleccionarTodo();
  EXPECT_TRUE(indice.Entero());
  EXPECT_EQ(indice.TextoSeleccionado(), indice.TextoEntero());
  EXPECT_EQ(indice.TextoSeleccionado(u"\r\n"), largo.Texto());
}

// Rows of a text in a box that holds `ancho` characters a row.
std::vector<std::u16string> Partir(std::u16string_view texto, size_t ancho) {
  const std::vector<size_t> inicios = PartirEnFilas(texto, [ancho](size_t) { return ancho; });
  std::vector<std::u16string> r;
  for (size_t i = 0; i < inicios.size(); ++i) {
    const size_t fin = i + 1 < inicios.size() ? inicios[i + 1] : texto.size();
    r.emplace_back(texto.substr(inicios[i], fin - inicios[i]));
  }
  return r;
}

TEST(PartirEnFilas, ComoUnaCajaDeTextoSimple) {
  const struct {
    const char* que;
    std::u16string texto;
    size_t ancho;
    std::vector<std::u16string> filas;
  } casos[] = {
      {"empty", u"", 10, {u""}},
      {"it fits", u"14/03 COMPRA", 12, {u"14/03 COMPRA"}},
      {"at the last blank", u"14/03 10:25 COMPRA", 14, {u"14/03 10:25 ", u"COMPRA"}},
      {"blanks past the edge hang", u"uno   dos", 4, {u"uno   ", u"dos"}},
      {"blanks at the end make no row", u"uno   ", 3, {u"uno   "}},
      {"a word wider than the row", u"abcdefghij", 4, {u"abcd", u"efgh", u"ij"}},
      {"a long word after a short one", u"ab cdefghij", 4, {u"ab ", u"cdef", u"ghij"}},
      {"nothing fits: one character a row", u"abc", 0, {u"a", u"b", u"c"}},
      {"a pair of surrogates stays whole", u"ab\U0001F4B5c", 3, {u"ab", u"\U0001F4B5c"}},
      {"a pair alone in a row of one", u"\U0001F4B5\U0001F4B5", 1, {u"\U0001F4B5", u"\U0001F4B5"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    EXPECT_EQ(Partir(c.texto, c.ancho), c.filas);
  }
}

// The measure is asked from where each row starts: a proportional font's rows.
TEST(PartirEnFilas, LaMedidaEsDesdeCadaInicio) {
  const std::u16string texto = u"WWW iii WWW iii";
  // W is three units wide, the rest one; a row is nine units.
  const auto caben = [&](size_t desde) {
    size_t ancho = 0, n = 0;
    for (size_t i = desde; i < texto.size(); ++i, ++n) {
      ancho += texto[i] == u'W' ? 3 : 1;
      if (ancho > 9) break;
    }
    return n;
  };
  EXPECT_EQ(PartirEnFilas(texto, caben), (std::vector<size_t>{0, 4, 8, 12}));
}

}  // namespace
