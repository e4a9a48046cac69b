#include "cotizador/qt/PanelProgreso.h"

#include <QPaintEvent>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

TPanelProgreso::TPanelProgreso(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Pintar();
}

void TPanelProgreso::setPartsComplete(int partes) {
  partes_ = partes;
  Pintar();
}

void TPanelProgreso::setTotalParts(int total) {
  if (total == total_) return;
  total_ = total;
  partes_ = 0;
  Pintar();
}

int TPanelProgreso::Borde(int valor) const {
  const QRect r = contentsRect();
  const int rango = std::max(1, maximum() - minimum());
  return r.left() +
         static_cast<int>(static_cast<long long>(r.width()) * (valor - minimum()) / rango);
}

QRect TPanelProgreso::Franja(int a, int b) const {
  constexpr int kHolgura = 4;  // the chunk's rounded end and its edge line
  const int desde = Borde(std::min(a, b)), hasta = Borde(std::max(a, b));
  return QRect(desde - kHolgura, 0, hasta - desde + 2 * kHolgura, height()) & rect();
}

void TPanelProgreso::paintEvent(QPaintEvent* e) {
  // The toolkit's raster engine hands a fill of about a hundred spans to two pooled
  // threads, and the style draws the groove's translucent lines a span per pixel: the
  // whole bar in one go woke those threads at every refresh for a few hundred pixels.
  // Painted in narrow bands, no fill is that large; the pixels are the same.
  constexpr qreal kBandaPixeles = 48;  // device pixels
  const int banda = std::max(1, static_cast<int>(kBandaPixeles / devicePixelRatioF()));
  QStyleOptionProgressBar opcion;
  initStyleOption(&opcion);
  QStylePainter pintor(this);
  const QRect r = e->rect();
  for (int x = r.left(); x <= r.right(); x += banda) {
    pintor.save();
    pintor.setClipRect(QRect(x, r.top(), std::min(banda, r.right() - x + 1), r.height()),
                       Qt::IntersectClip);
    pintor.drawControl(QStyle::CE_ProgressBar, opcion);
    pintor.restore();
  }
  // Another paint of only a part of the bar may leave the chunk's end where it was.
  if ((QRegion(Franja(pintado_, value())) - e->region()).isEmpty()) pintado_ = value();
}

void TPanelProgreso::Pintar() {
  const int total = std::max(total_, 1);
  const int valor = std::clamp(partes_, 0, total);
  if (total != maximum() || minimum() != 0 || !isVisible() || orientation() != Qt::Horizontal ||
      invertedAppearance() || isRightToLeft() || valor < value() || valor == total) {
    setRange(0, total);
    setValue(valor);
    return;
  }
  if (valor == value()) return;
  // A step forward redraws only the strip around the chunk's painted and new ends, and
  // later with the window's other changes: the bar's own immediate repaint of all of it
  // woke two of the toolkit's pooled threads every few seconds. It redraws as often as
  // the bar would: once the chunk has moved by a chunk's width.
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setValue(valor);
  setAttribute(Qt::WA_UpdatesDisabled, false);
  QStyleOptionProgressBar opcion;
  initStyleOption(&opcion);
  const int anchoPaso = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &opcion, this);
  const int surco = style()->subElementRect(QStyle::SE_ProgressBarGroove, &opcion, this).width();
  if (static_cast<long long>(valor - pintado_) * surco <= static_cast<long long>(anchoPaso) * total)
    return;
  update(Franja(pintado_, valor));
}
