// The status bar's progress pane draws only the part of it that moved, when the toolkit's
// own bar would redraw: on screen it looks at every step as that bar does, also when a
// part of it was painted for another reason in between.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "cotizador/qt/PanelProgreso.h"

namespace {

// A bar as the window last drew it, taken from the window's own image rather than drawn
// again.
QImage EnPantalla(QWidget& ventana, const QWidget& barra) {
  const QPoint p = barra.mapTo(&ventana, QPoint(0, 0));
  return ventana.screen()
      ->grabWindow(ventana.winId(), p.x(), p.y(), barra.width(), barra.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

TEST(PanelProgreso, SeVeEnCadaPasoComoLaBarraDelToolkit) {
  constexpr int kTotal = 60;
  QWidget ventana;
  auto* capa = new QVBoxLayout(&ventana);
  auto* barra = new TPanelProgreso;
  auto* modelo = new QProgressBar;  // repainted whole at each visible change
  modelo->setTextVisible(false);
  for (QWidget* b : {static_cast<QWidget*>(barra), static_cast<QWidget*>(modelo)}) {
    b->setFixedSize(170, 16);
    capa->addWidget(b);
  }
  ventana.show();
  barra->setTotalParts(kTotal);
  modelo->setRange(0, kTotal);
  modelo->setValue(0);
  QApplication::processEvents();
  const QImage vacia = EnPantalla(ventana, *barra);
  EXPECT_EQ(vacia, EnPantalla(ventana, *modelo));
  for (int ronda = 0; ronda < 2; ++ronda) {  // the second after the count starts again
    for (int partes = 1; partes <= kTotal; ++partes) {
      barra->setPartsComplete(partes);
      modelo->setValue(partes);
      QApplication::processEvents();
      SCOPED_TRACE(partes);
      EXPECT_EQ(barra->value(), partes);  // what screen readers are told
      EXPECT_EQ(EnPantalla(ventana, *barra), EnPantalla(ventana, *modelo));
    }
    EXPECT_NE(EnPantalla(ventana, *barra), vacia) << "the bar shows its progress";
    barra->setTotalParts(kTotal + 1);
    barra->setTotalParts(kTotal);
    modelo->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(EnPantalla(ventana, *barra), vacia);
  }
}

// Paints of a part of the bar for other reasons (another window's, say) in between: once
// the bar has redrawn, what is on screen is the whole bar at one of the counts so far,
// with nothing left of where the chunk ended before.
TEST(PanelProgreso, OtrasPinturasDeUnaParteNoDejanRestos) {
  constexpr int kTotal = 60;
  QWidget ventana;
  auto* capa = new QVBoxLayout(&ventana);
  auto* barra = new TPanelProgreso;
  auto* modelo = new QProgressBar;
  modelo->setTextVisible(false);
  for (QWidget* b : {static_cast<QWidget*>(barra), static_cast<QWidget*>(modelo)}) {
    b->setFixedSize(170, 16);
    capa->addWidget(b);
  }
  ventana.show();
  QApplication::processEvents();
  modelo->setRange(0, kTotal);
  std::vector<QImage> entera;  // the bar drawn whole at each count
  for (int v = 0; v <= kTotal; ++v) {
    modelo->setValue(v);
    modelo->repaint();
    entera.push_back(EnPantalla(ventana, *modelo));
  }
  barra->setTotalParts(kTotal);
  QApplication::processEvents();
  for (int partes = 1; partes < kTotal; ++partes) {
    barra->setPartsComplete(partes);
    // Paints of the start of the bar in the first half; its picture may mix two counts
    // until the bar next redraws, which comes within a few steps.
    if (partes <= kTotal / 2 && partes % 3 == 0)
      barra->update(QRect(0, 0, 6 + partes, barra->height()));
    QApplication::processEvents();
    if (partes < kTotal * 3 / 4) continue;
    SCOPED_TRACE(partes);
    const QImage visto = EnPantalla(ventana, *barra);
    EXPECT_NE(std::find(entera.begin(), entera.begin() + partes + 1, visto),
              entera.begin() + partes + 1);
  }
  barra->setPartsComplete(kTotal);
  QApplication::processEvents();
  EXPECT_EQ(EnPantalla(ventana, *barra), entera.back());
}

// The toolkit's threads that take a share of a large fill, by their name.
int HilosDeRelleno() {
  int n = 0;
  const QDir tareas(QStringLiteral("/proc/self/task"));
  for (const QString& t : tareas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile nombre(tareas.filePath(t) + QStringLiteral("/comm"));
    if (nombre.open(QIODevice::ReadOnly) && nombre.readAll().startsWith("Thread (pooled)")) ++n;
  }
  return n;
}

// The whole bar is painted at the refresh and whenever the window is uncovered: at the
// window's size and wider, at every count, that wakes no thread besides the window's.
TEST(PanelProgreso, PintadaEnteraNoDespiertaOtrosHilos) {
  ASSERT_EQ(HilosDeRelleno(), 0) << "the test needs a process of its own";
  QWidget ventana;
  auto* capa = new QVBoxLayout(&ventana);
  std::vector<TPanelProgreso*> barras;
  for (int ancho : {100, 340}) {
    barras.push_back(new TPanelProgreso);
    barras.back()->setFixedSize(ancho, 15);
    capa->addWidget(barras.back());
  }
  ventana.show();
  QApplication::processEvents();
  for (TPanelProgreso* barra : barras) {
    barra->setTotalParts(60);
    for (int partes = 1; partes <= 60; ++partes) {
      barra->setPartsComplete(partes);
      barra->repaint();
    }
  }
  ventana.repaint();
  EXPECT_EQ(HilosDeRelleno(), 0);
}

}  // namespace
