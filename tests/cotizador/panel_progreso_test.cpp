// The status bar's progress pane draws only the part of it that moved, when the toolkit's
// own bar would redraw: on screen it looks at every step as that bar does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "cotizador/PanelProgreso.h"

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

}  // namespace
