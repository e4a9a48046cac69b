// The history window's model without a window: what each range covers, the readout by
// pointer and keys, the notes, the description, the exports, and the axis' texts.
#include "cotizador/nucleo/presentacion/ModeloHistorial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "historial_prueba.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Escalon;
using cotizador::nucleo::presentacion::EtiquetaTiempo;
using cotizador::nucleo::presentacion::FormatoExportacion;
using cotizador::nucleo::presentacion::ModeloHistorial;
using cotizador::nucleo::presentacion::Rango;
using cotizador::nucleo::presentacion::SepararEtiquetas;
using cotizador::nucleo::presentacion::TextoFechaHora;

namespace {

std::string U8(const std::u16string& t) {
  return plataforma::Utf8(t);
}

const char kDiarioHastaEl10[] =
    "28/02 09:00 COMPRA 0 -> 1000\r\n"
    "28/02 09:00 VENTA 0 -> 1040\r\n"
    "10/03 12:30 VENTA 1040 -> 1050\r\n";

using ModeloHistorialPrueba = HistorialPrueba;

// Each range up to now (or to a line later than the clock); "Hoy" from midnight, the
// others at least an hour across; the
// steps drawn start with the value in force at its start and carry the last to its end.
TEST_F(ModeloHistorialPrueba, CadaRangoCubreSusMinutosHastaAhora) {
  const struct {
    const char* nombre;
    const char* diario;
    plataforma::FechaHora ahora;
    Rango rango;
    int64_t desde, hasta;
  } casos[] = {
      {"hoy",
       kDiario,
       {2025, 3, 14, 10, 25, 0},
       Rango::Hoy,
       M(2025, 3, 14, 0, 0),
       M(2025, 3, 14, 10, 25)},
      {"7 días",
       kDiario,
       {2025, 3, 14, 10, 25, 0},
       Rango::Semana,
       M(2025, 3, 7, 10, 25),
       M(2025, 3, 14, 10, 25)},
      {"30 días",
       kDiario,
       {2025, 3, 14, 10, 25, 0},
       Rango::Mes,
       M(2025, 2, 12, 10, 25),
       M(2025, 3, 14, 10, 25)},
      {"todo",
       kDiario,
       {2025, 3, 14, 10, 25, 0},
       Rango::Todo,
       M(2025, 2, 28, 9, 0),
       M(2025, 3, 14, 10, 25)},
      {"hoy recién empezado",
       kDiarioHastaEl10,
       {2025, 3, 14, 0, 9, 0},
       Rango::Hoy,
       M(2025, 3, 14, 0, 0),
       M(2025, 3, 14, 0, 9)},
      {"hoy a la medianoche",
       kDiarioHastaEl10,
       {2025, 3, 14, 0, 0, 0},
       Rango::Hoy,
       M(2025, 3, 14, 0, 0),
       M(2025, 3, 14, 0, 1)},
      {"todo de un cambio reciente",
       "14/03 10:20 VENTA 1000 -> 1010\r\n",
       {2025, 3, 14, 10, 25, 0},
       Rango::Todo,
       M(2025, 3, 14, 9, 25),
       M(2025, 3, 14, 10, 25)},
      {"todo sin diario",
       "",
       {2025, 3, 14, 10, 25, 0},
       Rango::Todo,
       M(2025, 3, 14, 9, 25),
       M(2025, 3, 14, 10, 25)},
      {"reloj atrasado",
       kDiario,
       {2025, 3, 14, 8, 0, 0},
       Rango::Semana,
       M(2025, 3, 7, 10, 5),
       M(2025, 3, 14, 10, 5)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    diario = c.diario;
    reloj->momento = c.ahora;
    const auto m = Abrir(c.rango);
    EXPECT_EQ(m->Desde(), c.desde);
    EXPECT_EQ(m->Hasta(), c.hasta);
    for (const auto* puntos : {&m->PuntosCompra(), &m->PuntosVenta()}) {
      if (puntos->empty()) continue;
      EXPECT_LE(m->Desde(), puntos->front().minuto);
      EXPECT_EQ(puntos->back().minuto, m->Hasta()) << "the last value carried to the end";
    }
  }

  // Another range, and a journal read again, give their own.
  reloj->momento = {2025, 3, 14, 10, 25, 0};
  diario = kDiario;
  const auto m = Abrir(Rango::Todo);
  EXPECT_EQ(m->PuntosCompra(), (cotizador::nucleo::Serie{{M(2025, 2, 28, 9, 0), 1000},
                                                         {M(2025, 3, 14, 9, 15), 1010},
                                                         {M(2025, 3, 14, 10, 5), 1020},
                                                         {M(2025, 3, 14, 10, 25), 1020}}));
  m->FijarRango(Rango::Hoy);
  EXPECT_EQ(m->PuntosVenta().front(), (Escalon{M(2025, 3, 14, 0, 0), 1050}));
  diario += "14/03 10:20 VENTA 1060 -> 1070\r\n";
  m->Recargar();
  EXPECT_EQ(m->PuntosVenta().back(), (Escalon{M(2025, 3, 14, 10, 25), 1070}));
}

// Lines added to the journal while the window is open reach what it shows and exports
// as if the journal had been read again: the same steps, the year of the clock (the one
// before for a line dated later), never before the line before, and a line that is not
// a change counted as skipped.
TEST_F(ModeloHistorialPrueba, LasLineasAgregadasLleganComoAlReleer) {
  const struct {
    const char* nombre;
    plataforma::FechaHora ahora;
    std::string agregado;
  } casos[] = {
      {"un cambio", {2025, 3, 14, 10, 30, 0}, "14/03 10:30 VENTA 1060 -> 1075\r\n"},
      {"los dos precios",
       {2025, 3, 14, 10, 31, 0},
       "14/03 10:31 COMPRA 1020 -> 1025\r\n14/03 10:31 VENTA 1060 -> 1058\r\n"},
      {"una línea recuperada y una ajena",
       {2025, 3, 14, 11, 0, 0},
       "14/03 11:00 VENTA 1060 -> 1070 (recuperada)\r\nnota a mano\r\n"},
      {"el reloj atrasado", {2025, 3, 14, 9, 0, 0}, "14/03 09:00 VENTA 1060 -> 1062\r\n"},
      {"un año nuevo",
       {2026, 1, 1, 0, 2, 0},
       "31/12 23:59 VENTA 1060 -> 1061\r\n01/01 00:02 VENTA 1061 -> 1063\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const Rango rango : {Rango::Hoy, Rango::Semana, Rango::Todo}) {
      SCOPED_TRACE(static_cast<int>(rango));
      diario = kDiario;
      reloj->momento = {2025, 3, 14, 10, 25, 0};
      const auto abierto = Abrir(rango);
      reloj->momento = c.ahora;
      diario += c.agregado;
      abierto->Agregar(plataforma::DesdeUtf8(c.agregado));
      const auto releido = Abrir(rango);
      EXPECT_EQ(abierto->Datos().compra, releido->Datos().compra);
      EXPECT_EQ(abierto->Datos().venta, releido->Datos().venta);
      EXPECT_EQ(abierto->Datos().omitidas, releido->Datos().omitidas);
      EXPECT_EQ(abierto->Desde(), releido->Desde());
      EXPECT_EQ(abierto->Hasta(), releido->Hasta());
      EXPECT_EQ(abierto->PuntosVenta(), releido->PuntosVenta());
      EXPECT_EQ(abierto->Nota(), releido->Nota());
      const auto csv = entorno.Raiz() / "agregado.csv";
      ASSERT_TRUE(abierto->ExportarCsv(csv.u16string()));
      ASSERT_TRUE(releido->ExportarCsv((entorno.Raiz() / "releido.csv").u16string()));
      EXPECT_EQ(LeerTodo(csv), LeerTodo(entorno.Raiz() / "releido.csv"));
    }
  }
}

// The steps are thinned to the chart's columns: at most four a pixel column of the plot,
// laid out again when the chart takes another size.
TEST_F(ModeloHistorialPrueba, LosPuntosSiguenLasColumnasDelGrafico) {
  std::mt19937 azar(35);
  diario.clear();
  int32_t precio = 1000;
  for (int dia = 1; dia <= 13; ++dia)
    for (int minuto = 0; minuto < 1440; minuto += 3) {
      const int32_t nuevo = precio + static_cast<int32_t>(azar() % 11) - 5;
      char linea[64];
      std::snprintf(linea, sizeof linea, "%02d/03 %02d:%02d COMPRA %d -> %d\r\n", dia, minuto / 60,
                    minuto % 60, precio, nuevo);
      diario += linea;
      precio = nuevo;
    }
  const auto m = Abrir(Rango::Todo);
  for (const int ancho : {720, 220, 1500}) {
    SCOPED_TRACE(ancho);
    m->FijarTamano(ancho, 300);
    const int columnas = m->Area().ancho;
    ASSERT_EQ(columnas, ancho - 120);
    EXPECT_LE(m->PuntosCompra().size(), 4u * columnas + 2);
    EXPECT_GT(m->PuntosCompra().size(), 2u * columnas) << "every column keeps its extremes";
    EXPECT_EQ(m->PuntosCompra().back(), (Escalon{m->Hasta(), precio}));
  }
}

// What the pointer and the keys read: the time with its year and both prices, "—" for
// one not known yet; the arrows go from change to change, Home and End to the ends.
TEST_F(ModeloHistorialPrueba, LaLecturaPorPunteroYTeclas) {
  const auto m = Abrir(Rango::Hoy);
  EXPECT_EQ(U8(m->TextoEn(M(2025, 2, 28, 8, 59))), "28/02/2025 08:59   COMPRA —   VENTA —");
  EXPECT_EQ(U8(m->TextoEn(M(2025, 3, 14, 9, 40))), "14/03/2025 09:40   COMPRA $1010   VENTA $1050");
  EXPECT_EQ(m->Lectura(), u"") << "nothing read yet";

  using T = ModeloHistorial::Tecla;
  const struct {
    T tecla;
    const char* lectura;
  } pasos[] = {
      {T::Derecha, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {T::Derecha, "14/03/2025 09:15   COMPRA $1010   VENTA $1050"},
      {T::Derecha, "14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {T::Derecha, "14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
      {T::Izquierda, "14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {T::Izquierda, "14/03/2025 09:15   COMPRA $1010   VENTA $1050"},
      {T::Izquierda, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {T::Izquierda, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {T::Fin, "14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
      {T::Inicio, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
  };
  int n = 0;
  for (const auto& p : pasos) {
    SCOPED_TRACE(++n);
    m->Mover(p.tecla);
    EXPECT_EQ(U8(m->Lectura()), p.lectura);
  }
  // Past the range's end, a key changes nothing, and says so.
  m->Mover(T::Fin);
  EXPECT_FALSE(m->Mover(T::Derecha));

  // From no reading, Left reads the range's end.
  m->FijarRango(Rango::Semana);
  EXPECT_EQ(m->Cursor(), std::nullopt) << "the minute read belonged to the range before";
  m->Mover(T::Izquierda);
  EXPECT_EQ(m->Cursor(), m->Hasta());

  // The pointer reads inside the plot only, the minute under it.
  m->FijarRango(Rango::Hoy);
  const auto a = m->Area();
  const int x = a.x + static_cast<int>((M(2025, 3, 14, 9, 40) - m->Desde()) * a.ancho /
                                       (m->Hasta() - m->Desde()));
  EXPECT_TRUE(m->PunteroEn(x, a.y + a.alto / 2));
  EXPECT_TRUE(U8(m->Lectura()).ends_with("COMPRA $1010   VENTA $1050")) << U8(m->Lectura());
  EXPECT_FALSE(m->PunteroEn(x, a.y + a.alto / 2)) << "the same minute: no change";
  EXPECT_TRUE(m->PunteroEn(a.x, a.Abajo()));
  EXPECT_EQ(m->Cursor(), m->Desde()) << "the plot's left edge is the range's start";
  for (const auto& [px, py] : {std::pair{a.x - 1, a.y}, std::pair{a.x, a.y - 1},
                               std::pair{a.Derecha() + 1, a.y}, std::pair{a.x, a.Abajo() + 1}}) {
    m->PunteroEn(a.x, a.y);
    EXPECT_TRUE(m->PunteroEn(px, py)) << px << "," << py;
    EXPECT_EQ(m->Lectura(), u"");
  }
  m->PunteroEn(x, a.y);
  EXPECT_TRUE(m->PunteroFuera());
  EXPECT_EQ(m->Cursor(), std::nullopt);
  EXPECT_EQ(m->MinutoEnX(-50), m->Desde());
  EXPECT_EQ(m->MinutoEnX(100000), m->Hasta());
}

TEST_F(ModeloHistorialPrueba, LaNotaDiceQueSeOmitioOPorQueNoHayNada) {
  const struct {
    const char* nombre;
    std::string diario;
    const char* nota;
  } casos[] = {
      {"sin diario", "", "El diario no tiene cambios de precio anotados."},
      {"solo líneas a mano", "nota\r\notra\r\n", "El diario no tiene cambios de precio anotados."},
      {"una omitida", kDiario, "Se omitió 1 línea del diario que no es un cambio de precio."},
      {"varias omitidas", std::string("a\r\n") + kDiario + "b\r\n\r\nc\r\n",
       "Se omitieron 4 líneas del diario que no son cambios de precio."},
      {"ninguna omitida", "14/03 10:05 VENTA 1050 -> 1060\r\n", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    diario = c.diario;
    EXPECT_EQ(U8(Abrir()->Nota()), c.nota);
  }
}

// Whatever keeps the journal from being read (here its source fails) is told with the
// reader's words, made fit for one line; the chart stays empty and says why.
TEST_F(ModeloHistorialPrueba, UnDiarioIlegibleSeDiceEnLaNota) {
  ModeloHistorial m((entorno.Raiz() / "memo.txt").u16string(), reloj);
  m.TomarBytesDe([]() -> std::optional<std::string_view> {
    throw std::runtime_error("Cannot open file \"memo.txt\".\nPermission denied");
  });
  m.FijarTamano(720, 300);
  m.Recargar();
  EXPECT_EQ(
      U8(m.Nota()),
      "No se pudo leer el diario: Cannot open file \"memo.txt\".\xEF\xBF\xBDPermission denied");
  EXPECT_EQ(m.Descripcion(), u"No se pudo leer el diario.");
  EXPECT_TRUE(m.PuntosCompra().empty());
  EXPECT_TRUE(m.PuntosVenta().empty());

  // Read again once it can be: the note goes.
  m.TomarBytesDe(
      []() -> std::optional<std::string_view> { return "14/03 10:05 VENTA 1050 -> 1060\r\n"; });
  m.Recargar();
  EXPECT_EQ(m.Nota(), u"");
}

// Read from memo.txt itself when the main window holds no bytes.
TEST_F(ModeloHistorialPrueba, SinBytesLeeElArchivo) {
  const auto ruta = entorno.Raiz() / "memo.txt";
  EscribirTodo(ruta,
               "a mano\r\n14/03 10:05 VENTA 1050 -> 1060\r\n14/03 10:06 VENTA 1060 -> 1065\r\n");
  ModeloHistorial m(ruta.u16string(), reloj);
  m.FijarTamano(720, 300);
  m.FijarRango(Rango::Todo);
  m.Recargar();
  ASSERT_EQ(m.Datos().venta.size(), 2u);
  EXPECT_EQ(m.Datos().venta.back().valor, 1065);
  EXPECT_EQ(U8(m.Nota()), "Se omitió 1 línea del diario que no es un cambio de precio.");
}

// What a screen reader hears: each price's first, last, lowest (the first of them) and
// highest (the last of them) with their dates, the value in force at the start counting
// as the first.
TEST_F(ModeloHistorialPrueba, LaDescripcionDaExtremosConSusFechas) {
  diario =
      "14/03 08:00 COMPRA 0 -> 1000\r\n14/03 08:10 COMPRA 1000 -> 990\r\n"
      "14/03 08:20 COMPRA 990 -> 1030\r\n14/03 08:30 COMPRA 1030 -> 990\r\n"
      "14/03 08:40 COMPRA 990 -> 1030\r\n14/03 08:50 COMPRA 1030 -> 1010\r\n";
  EXPECT_EQ(U8(Abrir(Rango::Hoy)->Descripcion()),
            "Del 14/03/2025 00:00 al 14/03/2025 10:25. Compra: primero $1000 el 14/03/2025 08:00, "
            "último $1010 el 14/03/2025 08:50, mínimo $990 el 14/03/2025 08:10, máximo $1030 el "
            "14/03/2025 08:40. Venta: sin datos.");
  diario = kDiario;
  EXPECT_EQ(
      U8(Abrir(Rango::Semana)->Descripcion()),
      "Del 07/03/2025 10:25 al 14/03/2025 10:25. Compra: primero $1000 el 07/03/2025 10:25, "
      "último $1020 el 14/03/2025 10:05, mínimo $1000 el 07/03/2025 10:25, máximo $1020 el "
      "14/03/2025 10:05. Venta: primero $1040 el 07/03/2025 10:25, último $1060 el "
      "14/03/2025 10:05, mínimo $1040 el 07/03/2025 10:25, máximo $1060 el 14/03/2025 10:05.");
}

// The save dialogs' captions, kinds and names (the last day on show), the CSV of the range
// on show, and a file that cannot be written told as such.
TEST_F(ModeloHistorialPrueba, ExportaLoQueSeVe) {
  reloj->momento = {2025, 3, 5, 23, 50, 0};
  diario = "05/03 09:00 COMPRA 0 -> 1000\r\n";
  {
    const auto m = Abrir();
    const auto png = m->ExportacionDe(FormatoExportacion::Png);
    EXPECT_EQ(png.titulo, u"Exportar PNG");
    EXPECT_EQ(png.filtro, u"Imagen PNG (*.png)");
    EXPECT_EQ(png.nombre, u"historial-20250305.png");
    const auto csv = m->ExportacionDe(FormatoExportacion::Csv);
    EXPECT_EQ(csv.titulo, u"Exportar CSV");
    EXPECT_EQ(csv.filtro, u"Valores separados por comas (*.csv)");
    EXPECT_EQ(csv.nombre, u"historial-20250305.csv");
  }
  reloj->momento = {2025, 3, 14, 10, 25, 0};
  diario = kDiario;
  const auto m = Abrir(Rango::Hoy);
  const auto ruta = entorno.Raiz() / "hoy.csv";
  ASSERT_TRUE(m->ExportarCsv(ruta.u16string()));
  EXPECT_EQ(LeerTodo(ruta),
            "FechaHora,COMPRA,VENTA\r\n"
            "2025-03-14 00:00,1000,1050\r\n"
            "2025-03-14 09:15,1010,1050\r\n"
            "2025-03-14 10:05,1020,1060\r\n");
  EXPECT_FALSE(m->ExportarCsv((entorno.Raiz() / "no" / "x.csv").u16string()));
  EXPECT_EQ(ModeloHistorial::TextoFalloExportacion(u"/tmp/no/x.csv"),
            u"No se pudo escribir /tmp/no/x.csv.");
}

TEST(EjeDelHistorial, LasFechasLlevanElAnioCuandoElRangoCruzaUno) {
  const struct {
    const char* nombre;
    int64_t minuto, desde, hasta;
    const char* etiqueta;
  } casos[] = {
      {"un día", M(2025, 3, 14, 9, 15), M(2025, 3, 14, 0, 0), M(2025, 3, 14, 10, 25), "09:15"},
      {"un mes", M(2025, 3, 1, 9, 15), M(2025, 2, 12, 0, 0), M(2025, 3, 14, 10, 25), "01/03"},
      {"sobre año nuevo", M(2025, 1, 2, 9, 15), M(2024, 12, 20, 0, 0), M(2025, 1, 10, 0, 0),
       "02/01/2025"},
      {"más de un año", M(2024, 6, 30, 0, 0), M(2023, 3, 1, 0, 0), M(2025, 3, 14, 0, 0),
       "30/06/2024"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(U8(EtiquetaTiempo(c.minuto, c.desde, c.hasta)), c.etiqueta) << c.nombre;
  EXPECT_EQ(U8(TextoFechaHora(M(2025, 3, 5, 9, 5))), "05/03/2025 09:05");
}

TEST(EjeDelHistorial, LasEtiquetasFinalesNoSeTapan) {
  constexpr double kAlto = 14, kArriba = 7, kAbajo = 300;
  const struct {
    const char* nombre;
    double y1, y2;
  } casos[] = {{"lejos", 100, 200},
               {"cerca", 100, 105},
               {"al revés", 105, 100},
               {"iguales", 150, 150},
               {"en el borde de arriba", 5, 8},
               {"en el borde de abajo", 299, 297}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto [a, b] = SepararEtiquetas(c.y1, c.y2, kAlto, kArriba, kAbajo);
    EXPECT_GE(std::abs(a - b), kAlto - 1e-9) << a << " " << b;
    EXPECT_EQ(a <= b, c.y1 <= c.y2) << "each keeps its side";
    for (double y : {a, b}) {
      EXPECT_GE(y, kArriba);
      EXPECT_LE(y, kAbajo);
    }
    if (std::abs(c.y1 - c.y2) >= kAlto) {
      EXPECT_EQ(a, c.y1) << "labels apart stay where their values are";
      EXPECT_EQ(b, c.y2);
    }
  }
}

}  // namespace
