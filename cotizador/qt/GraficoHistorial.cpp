/*
 * Paints the history chart and turns the widget's events into calls on a model it only refers to,
 * which must outlive it. Pointer moves, the reading keys and FijarCursor change the minute read
 * out in the model, and Cambio then announces the change and schedules a repaint. paintEvent keeps
 * nothing between calls: it has DibujarHistorial lay out the model's present state and draws the
 * result from back to front. A resize goes to the model first, so that the next layout fits the
 * new size.
 */
#include "cotizador/qt/GraficoHistorial.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <vector>

#include "cotizador/nucleo/presentacion/DibujoHistorial.h"
#include "cotizador/qt/TextoQt.h"

using cotizador::nucleo::presentacion::DibujarHistorial;
using cotizador::nucleo::presentacion::DibujoHistorial;
using cotizador::nucleo::presentacion::MedidaTexto;
using cotizador::nucleo::presentacion::ModeloHistorial;
using cotizador::nucleo::presentacion::Rectangulo;
using cotizador::nucleo::presentacion::TextoEnCaja;
using cotizador::nucleo::presentacion::TextoEnPunto;

namespace {

QColor Color(uint32_t rgb) {
  return QColor(static_cast<QRgb>(rgb));
}

QRect Caja(const Rectangulo& r) {
  return QRect(r.x, r.y, r.ancho, r.alto);
}

void Escribir(QPainter& p, const TextoEnPunto& t) {
  p.setPen(Color(t.color));
  p.drawText(QPointF(t.base.x, t.base.y), TextoQt(t.texto));
}

void Escribir(QPainter& p, const TextoEnCaja& t) {
  p.setPen(Color(t.color));
  p.drawText(Caja(t.caja),
             t.alineacion == TextoEnCaja::Alineacion::Centro ? Qt::AlignCenter
                                                             : Qt::AlignRight | Qt::AlignVCenter,
             TextoQt(t.texto));
}

void Trazar(QPainter& p, const cotizador::nucleo::presentacion::Linea& l) {
  p.setPen(Color(l.color));
  p.drawLine(l.x1, l.y1, l.x2, l.y2);
}

}  // namespace

TGraficoHistorial::TGraficoHistorial(ModeloHistorial& modelo, QWidget* parent)
    : QWidget(parent), modelo_(modelo) {
  setObjectName(QStringLiteral("Grafico"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(cotizador::nucleo::presentacion::kAnchoMinimoGrafico,
                 cotizador::nucleo::presentacion::kAltoMinimoGrafico);
  // Qt no longer clears the background before a paint, so paintEvent has to cover the whole widget
  // itself, as its first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  modelo_.FijarTamano(width(), height());
}

QRect TGraficoHistorial::Area() const {
  return Caja(modelo_.Area());
}

// Takes the model's answer on whether the readout changed: a pointer moving without changing it
// costs neither a signal nor a repaint.
void TGraficoHistorial::Cambio(bool cambio) {
  if (!cambio) return;
  emit LecturaCambiada();
  update();
}

void TGraficoHistorial::FijarCursor(std::optional<int64_t> minuto) {
  Cambio(modelo_.FijarCursor(minuto));
}

// Needs no update(), as Qt repaints a resized widget by itself. The signal goes out last, so a
// listener finds the model already at the new size.
void TGraficoHistorial::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  modelo_.FijarTamano(width(), height());
  emit Redimensionado();
}

void TGraficoHistorial::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  Cambio(modelo_.PunteroEn(p.x(), p.y()));
}

void TGraficoHistorial::keyPressEvent(QKeyEvent* e) {
  using Tecla = ModeloHistorial::Tecla;
  Tecla tecla;
  switch (e->key()) {
    case Qt::Key_Right:
      tecla = Tecla::Derecha;
      break;
    case Qt::Key_Left:
      tecla = Tecla::Izquierda;
      break;
    case Qt::Key_Home:
      tecla = Tecla::Inicio;
      break;
    case Qt::Key_End:
      tecla = Tecla::Fin;
      break;
    default:
      // The base class ignores the key, which lets it go on to the parent window.
      return QWidget::keyPressEvent(e);
  }
  Cambio(modelo_.Mover(tecla));
  e->accept();
}

void TGraficoHistorial::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  Cambio(modelo_.PunteroFuera());
}

void TGraficoHistorial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm = p.fontMetrics();
  // Measured in the painter's own font, so the layout reserves the widths that drawText then
  // fills.
  const MedidaTexto medida{[&](std::u16string_view t) { return fm.horizontalAdvance(TextoQt(t)); },
                           fm.height(), fm.ascent()};
  const DibujoHistorial d = DibujarHistorial(modelo_, medida);

  p.fillRect(rect(), Color(d.fondo));
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& l : d.leyendas) {
    p.fillRect(Caja(l.muestra), Color(l.color));
    Escribir(p, l.nombre);
  }
  if (d.sinDatos) Escribir(p, *d.sinDatos);
  for (const auto& g : d.guias) {
    Trazar(p, g.linea);
    Escribir(p, g.precio);
  }
  for (const auto& m : d.marcas) {
    Trazar(p, m.linea);
    Escribir(p, m.hora);
  }
  p.setPen(Color(d.colorMarco));
  p.drawRect(Caja(d.marco));

  std::vector<QRectF> barras;
  for (const auto& t : d.trazos) {
    const QColor color = Color(t.color);
    barras.clear();
    barras.reserve(t.barras.size());
    // Built from two corners, not from a size: from (10, 20) to (13, 24) the QRectF is 3 wide and
    // 4 high, with no extra pixel as an integer QRect would count.
    for (const auto& b : t.barras)
      barras.emplace_back(QPointF(b.izquierda, b.arriba), QPointF(b.derecha, b.abajo));
    // Set again for each series, since the dot at the end of the previous one leaves smoothing on,
    // which would blur the bars' edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRects(barras.data(), static_cast<int>(barras.size()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, t.grosorBorde));
    p.setBrush(color);
    p.drawEllipse(QPointF(t.fin.x, t.fin.y), t.radio, t.radio);
    Escribir(p, t.ultimo);
  }

  // Drawn last, so the dashed line and its dots lie over the series.
  if (d.cursor) {
    const auto& c = *d.cursor;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Color(c.color), 1, Qt::DashLine));
    p.drawLine(QPointF(c.x, c.arriba), QPointF(c.x, c.abajo));
    for (const auto& v : c.valores) {
      p.setPen(Color(v.color));
      p.setBrush(Color(c.relleno));
      p.drawEllipse(QPointF(v.centro.x, v.centro.y), c.radio, c.radio);
    }
  }
}
