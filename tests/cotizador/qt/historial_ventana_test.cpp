// The history window opened from the main window's menu over a small journal: the
// steps it draws for each range, what the pointer shows, and its exports.
#include <utime.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <ctime>

#include "cotizador/qt/VentanaHistorial.h"
#include "servidor_prueba.h"
#include "tests/cotizador/nucleo/presentacion/historial_prueba.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Escalon;
using cotizador::nucleo::Serie;

namespace {

// The shared fixture's journal (kDiario, M); the clock of the tests stands at
// 14/03/2025 10:25.
class VentanaHistorialPrueba : public VentanaPrueba {
 protected:
  void SetUp() override {
    EscribirTodo(datos / "memo.txt", kDiario);
    FijarFechaDiario(10, 5);
  }

  // The journal's years come from when the file was last written: on the tests' clock.
  void FijarFechaDiario(int hora, int minuto) {
    const auto ruta = datos / "memo.txt";
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 14;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_isdst = -1;
    const utimbuf tiempos{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime(ruta.c_str(), &tiempos), 0);
  }

  TVentanaHistorial* Abrir(TMain& w) {
    EXPECT_TRUE(w.acHistorial->isEnabled());
    w.acHistorial->trigger();
    TVentanaHistorial* h = w.VentanaHistorial();
    EXPECT_NE(h, nullptr);
    if (h) {
      EXPECT_TRUE(h->isVisible());
      QCoreApplication::processEvents();
    }
    return h;
  }
};

TEST_F(VentanaHistorialPrueba, LosPuntosSonLosEscalonesDeCadaRango) {
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->windowTitle(), "Historial");
  EXPECT_EQ(h->lbNota->text(), "Se omitió 1 línea del diario que no es un cambio de precio.");

  using cotizador::nucleo::presentacion::Rango;
  struct Caso {
    const char* nombre;
    QPushButton* boton;
    Rango rango;
  };
  const int64_t ahora = M(2025, 3, 14, 10, 25);
  const Caso casos[] = {
      {"Hoy", h->btHoy, Rango::Hoy},
      {"7 días", h->btSemana, Rango::Semana},
      {"30 días", h->btMes, Rango::Mes},
      {"Todo", h->btTodo, Rango::Todo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.boton->click();
    EXPECT_TRUE(c.boton->isChecked());
    const EscalonesDelRango e = EscalonesDe(c.rango);
    EXPECT_EQ(h->Desde(), e.desde);
    EXPECT_EQ(h->Hasta(), ahora);
    EXPECT_EQ(h->PuntosCompra(), e.compra);
    EXPECT_EQ(h->PuntosVenta(), e.venta);
  }

  // Reopening reads the journal again: a change recorded meanwhile shows.
  reloj->momento = {2025, 3, 14, 11, 0, 0};
  w->Ciclo().LeerPrecios(Pagina(u"1030", u"1060"));
  FijarFechaDiario(11, 0);
  Abrir(*w);
  EXPECT_EQ(h->PuntosCompra().back(), (Escalon{M(2025, 3, 14, 11, 0), 1030}));

  // Closing the main window ends the program: the history goes with it.
  w->close();
  EXPECT_FALSE(h->isVisible());
}

TEST_F(VentanaHistorialPrueba, ElPunteroMuestraLaHoraYAmbosPrecios) {
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  h->FijarRango(TVentanaHistorial::Rango::Hoy);
  const QRect area = h->Grafico->Area();
  // 09:40 of today: after the buying price's first change, before both of 10:05.
  const int x = area.left() + static_cast<int>((M(2025, 3, 14, 9, 40) - h->Desde()) * area.width() /
                                               (h->Hasta() - h->Desde()));
  const QPointF punto(x, area.center().y());
  QMouseEvent mover(QEvent::MouseMove, punto, h->Grafico->mapToGlobal(punto), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(h->Grafico, &mover);
  const QString texto = h->lbPunto->text();
  EXPECT_TRUE(texto.startsWith("14/03/2025 09:")) << texto.toStdString();
  EXPECT_TRUE(texto.endsWith("COMPRA $1010   VENTA $1050")) << texto.toStdString();
  EXPECT_EQ(h->TextoEn(M(2025, 2, 28, 8, 59)), "28/02/2025 08:59   COMPRA —   VENTA —");

  QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
  if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
  ASSERT_TRUE(QDir().mkpath(carpeta));
  h->FijarRango(TVentanaHistorial::Rango::Todo);
  EXPECT_TRUE(h->lbPunto->text().isEmpty()) << "the minute under the pointer was of the day";
  QCoreApplication::sendEvent(h->Grafico, &mover);
  EXPECT_TRUE(h->lbPunto->text().endsWith("COMPRA $1000   VENTA $1050"))
      << h->lbPunto->text().toStdString();
  EXPECT_TRUE(h->grab().save(QDir(carpeta).filePath("historial.png")));
}

TEST_F(VentanaHistorialPrueba, ExportaElRangoVisibleComoCsvYPng) {
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  h->FijarRango(TVentanaHistorial::Rango::Hoy);
  const auto csv = entorno.Raiz() / "hoy.csv";
  ASSERT_TRUE(h->ExportarCsv(QString::fromStdString(csv.string())));
  EXPECT_EQ(LeerTodo(csv),
            "FechaHora,COMPRA,VENTA\r\n"
            "2025-03-14 00:00,1000,1050\r\n"
            "2025-03-14 09:15,1010,1050\r\n"
            "2025-03-14 10:05,1020,1060\r\n");

  const auto png = entorno.Raiz() / "hoy.png";
  ASSERT_TRUE(h->ExportarPng(QString::fromStdString(png.string())));
  QImage imagen(QString::fromStdString(png.string()));
  ASSERT_FALSE(imagen.isNull());
  EXPECT_EQ(imagen.size(), h->Grafico->size() * 2);
  // Both lines are in the picture, each in its own colour.
  imagen = imagen.convertToFormat(QImage::Format_RGB32);
  bool compra = false, venta = false;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb c = imagen.pixel(x, y);
      compra |= c == qRgb(31, 95, 191);
      venta |= c == qRgb(192, 57, 43);
    }
  EXPECT_TRUE(compra);
  EXPECT_TRUE(venta);

  // A folder that does not exist: a failure, not a silent success.
  EXPECT_FALSE(h->ExportarCsv(QString::fromStdString((entorno.Raiz() / "no" / "x.csv").string())));
}

TEST_F(VentanaHistorialPrueba, SinDiarioNoHayPuntosYLoDice) {
  std::filesystem::remove(datos / "memo.txt");
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->PuntosCompra().empty());
  EXPECT_TRUE(h->PuntosVenta().empty());
  EXPECT_EQ(h->lbNota->text(), "El diario no tiene cambios de precio anotados.");
}

// What a screen reader hears of the chart: its name, and a description of each price
// over the range on show, told anew when the range changes.
TEST_F(VentanaHistorialPrueba, ElGraficoSeDescribeParaCadaRango) {
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  QAccessibleInterface* grafico = QAccessible::queryAccessibleInterface(h->Grafico);
  EXPECT_EQ(grafico->text(QAccessible::Name), "Gráfico de compra y venta");
  const struct {
    TVentanaHistorial::Rango rango;
    const char* descripcion;
  } casos[] = {
      {TVentanaHistorial::Rango::Todo,
       "Del 28/02/2025 09:00 al 14/03/2025 10:25. "
       "Compra: primero $1000 el 28/02/2025 09:00, último $1020 el 14/03/2025 10:05, mínimo $1000 "
       "el 28/02/2025 09:00, máximo $1020 el 14/03/2025 10:05. "
       "Venta: primero $1040 el 28/02/2025 09:00, último $1060 el 14/03/2025 10:05, mínimo $1040 "
       "el 28/02/2025 09:00, máximo $1060 el 14/03/2025 10:05."},
      // The values in force when the day began count as its first.
      {TVentanaHistorial::Rango::Hoy,
       "Del 14/03/2025 00:00 al 14/03/2025 10:25. "
       "Compra: primero $1000 el 14/03/2025 00:00, último $1020 el 14/03/2025 10:05, mínimo $1000 "
       "el 14/03/2025 00:00, máximo $1020 el 14/03/2025 10:05. "
       "Venta: primero $1050 el 14/03/2025 00:00, último $1060 el 14/03/2025 10:05, mínimo $1050 "
       "el 14/03/2025 00:00, máximo $1060 el 14/03/2025 10:05."},
  };
  for (const auto& c : casos) {
    h->FijarRango(c.rango);
    EXPECT_EQ(grafico->text(QAccessible::Description).toStdString(), c.descripcion);
  }

  // A price that went down and up again: its lowest and highest are not its ends.
  EscribirTodo(datos / "memo.txt",
               "14/03 08:00 COMPRA 0 -> 1000\r\n14/03 08:10 COMPRA 1000 -> 990\r\n"
               "14/03 08:20 COMPRA 990 -> 1030\r\n14/03 08:30 COMPRA 1030 -> 1010\r\n");
  FijarFechaDiario(8, 30);
  Abrir(*w);
  EXPECT_EQ(grafico->text(QAccessible::Description).toStdString(),
            "Del 14/03/2025 00:00 al 14/03/2025 10:25. Compra: primero $1000 el 14/03/2025 08:00, "
            "último $1010 el 14/03/2025 08:30, mínimo $990 el 14/03/2025 08:10, máximo $1030 el "
            "14/03/2025 08:20. Venta: sin datos.");
}

// With the window open, each recorded change reaches its chart and its export at once,
// without opening it again; a journal changed by another hand is read again.
TEST_F(VentanaHistorialPrueba, AbiertaSigueCadaCambioAnotado) {
  prueba::ServidorPrueba servidor;
  direccion = plataforma::DesdeUtf8(servidor.Direccion());
  servidor.ServirSiempre(PaginaUtf8("1020", "1075"));
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  h->FijarRango(TVentanaHistorial::Rango::Hoy);
  ASSERT_EQ(h->PuntosVenta().back(), (Escalon{M(2025, 3, 14, 10, 25), 1060}));

  reloj->momento = {2025, 3, 14, 10, 40, 0};
  ASSERT_TRUE(TicYEspera(*w));
  ASSERT_NE(Diario().find("14/03 10:40 VENTA 1060 -> 1075"), std::string::npos) << Diario();
  EXPECT_TRUE(h->isVisible());
  const Serie esperada{
      {M(2025, 3, 14, 0, 0), 1050}, {M(2025, 3, 14, 10, 5), 1060}, {M(2025, 3, 14, 10, 40), 1075}};
  EXPECT_EQ(h->PuntosVenta(), esperada) << "the chart follows the change";
  const auto csv = entorno.Raiz() / "abierta.csv";
  ASSERT_TRUE(h->ExportarCsv(QString::fromStdString(csv.string())));
  EXPECT_NE(LeerTodo(csv).find("2025-03-14 10:40,1020,1075"), std::string::npos) << LeerTodo(csv);

  // Another hand adds a line; the next recording reads the journal again first.
  EscribirTodo(datos / "memo.txt", Diario() + "14/03 10:41 COMPRA 1020 -> 1010\r\n");
  FijarFechaDiario(10, 41);
  servidor.ServirSiempre(PaginaUtf8("1015", "1080"));
  reloj->momento = {2025, 3, 14, 10, 42, 0};
  w->ActualizarAhora();
  EsperarActualizacion(*w);
  const Serie& compra = h->Datos().compra;
  ASSERT_GE(compra.size(), 2u);
  EXPECT_EQ(compra[compra.size() - 2], (Escalon{M(2025, 3, 14, 10, 41), 1010})) << "read again";
  EXPECT_EQ(compra.back(), (Escalon{M(2025, 3, 14, 10, 42), 1015}));
  EXPECT_EQ(h->PuntosVenta().back(), (Escalon{M(2025, 3, 14, 10, 42), 1080}));
}

// The readout without a mouse: the arrows go from change to change, Home and End to the
// range's ends; Escape closes the window.
TEST_F(VentanaHistorialPrueba, LasFlechasLlevanLaLecturaYEscapeCierra) {
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  h->FijarRango(TVentanaHistorial::Rango::Hoy);
  h->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(h));
  h->Grafico->setFocus();
  ASSERT_TRUE(h->Grafico->hasFocus()) << "the chart takes the focus";
  const struct {
    Qt::Key tecla;
    const char* lectura;
  } pasos[] = {
      {Qt::Key_Right, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {Qt::Key_Right, "14/03/2025 09:15   COMPRA $1010   VENTA $1050"},
      {Qt::Key_Right, "14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {Qt::Key_Right, "14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
      {Qt::Key_Right, "14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
      {Qt::Key_Left, "14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {Qt::Key_Left, "14/03/2025 09:15   COMPRA $1010   VENTA $1050"},
      {Qt::Key_Home, "14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {Qt::Key_End, "14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
  };
  int n = 0;
  for (const auto& p : pasos) {
    SCOPED_TRACE(++n);
    QTest::keyClick(h->Grafico, p.tecla);
    EXPECT_EQ(h->lbPunto->text().toStdString(), p.lectura);
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(h->lbPunto)->text(QAccessible::Name),
            QStringLiteral("Valores en el punto elegido: ") + h->lbPunto->text());

  QTest::keyClick(h->Grafico, Qt::Key_Escape);
  EXPECT_FALSE(h->isVisible());
}

// Under a dark desktop theme the window keeps the main window's look: dark texts on
// white, the note about skipped lines too.
TEST_F(VentanaHistorialPrueba, BajoUnTemaOscuroConservaLaPaletaFija) {
  const QPalette previa = QApplication::palette();
  const QPalette oscura = PaletaOscura();
  QApplication::setPalette(oscura);
  QApplication::setPalette(oscura, "QLabel");
  auto w = Crear();
  TVentanaHistorial* h = Abrir(*w);
  ASSERT_NE(h, nullptr);
  std::string claros;
  for (QWidget* c : QList<QWidget*>{h} + h->findChildren<QWidget*>()) {
    if (c->palette().color(QPalette::WindowText).lightness() >= 100 ||
        c->palette().color(QPalette::Window).lightness() <= 240)
      claros += " " + c->objectName().toStdString();
  }
  const QImage img = h->lbNota->grab().toImage();
  int oscuros = 0, blancos = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      oscuros += img.pixelColor(x, y).lightness() < 120;
      blancos += img.pixelColor(x, y).lightness() > 240;
    }
  QApplication::setPalette(previa);
  QApplication::setPalette(previa, "QLabel");
  EXPECT_EQ(claros, "") << "colours that follow the theme";
  EXPECT_GT(oscuros, 20) << "the note's text";
  EXPECT_GT(blancos, img.width() * img.height() / 2) << "on white";
}

}  // namespace
