/*
 * Paints a scrollable, read-only text box in which the scroll bar's value is a row number.
 * Painting asks indice_ which piece holds that row, lays out pieces from there down and hands
 * their row counts back to the index, so the total sharpens as pieces are seen. The scroll range
 * follows those counts and must be recomputed whenever they change. A new width or font voids both
 * the counts and the cached layouts. Mouse and keys change the selection in the index or move the
 * bar, and a repaint shows the result.
 */
#include "cotizador/qt/VistaDiario.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::presentacion::IndiceDiario;

namespace {

constexpr int kMargen = cotizador::nucleo::presentacion::kMargenDiario;
// Pieces kept laid out for the next paints: a few screens' worth.
constexpr size_t kDistribucionesGuardadas = 256;

QString Q(const std::u16string& t) {
  return QString::fromStdU16String(t);
}

}  // namespace

TVistaDiario::TVistaDiario(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::IBeamCursor);
  alto_ = QFontMetricsF(font()).height();
  // The box holds the journal's last lines; at the top of them it reads further back:
  // all the way to the first line when the bar is taken to its top (dragged there or
  // sent there), some more lines when scrolled there step by step.
  QScrollBar* barra = verticalScrollBar();
  // Qt emits actionTriggered before the value changes, so the flag set here is ready for the
  // valueChanged handler below.
  connect(barra, &QAbstractSlider::actionTriggered, this, [this, barra](int accion) {
    alPrincipio_ = accion == QAbstractSlider::SliderToMinimum ||
                   (accion == QAbstractSlider::SliderMove && barra->isSliderDown());
  });
  connect(barra, &QAbstractSlider::valueChanged, this, [this, barra](int valor) {
    // The flag serves one change only, so a later setValue from code is not taken for the user
    // going to the top.
    const bool todas = std::exchange(alPrincipio_, false);
    if (valor != 0 || indice_.Entero()) return;
    ConocerMas(todas);
    // ConocerMas has just moved the bar down to keep the old rows in view; a user who asked for
    // the top is taken back to it.
    if (todas) barra->setValue(0);
  });
}

// Defined here because the header only forward-declares QTextLayout, and destroying the unique_ptr
// map needs the complete type.
TVistaDiario::~TVistaDiario() = default;

void TVistaDiario::Mostrar(const Diario& diario) {
  indice_.Mostrar(diario);
  textoAccesibleAlDia_ = false;
  textoAccesible_.clear();
  OlvidarDistribuciones();
  IrAlFinal();
}

void TVistaDiario::ConocerMas(bool todas) {
  const size_t nuevosTramos = indice_.ConocerMas(todas);
  if (nuevosTramos == 0) return;
  // The pieces laid out are numbered anew; the rows in view stay in view.
  OlvidarDistribuciones();
  // The value moves down one row per new piece: at 0 with 500 pieces added before it, it becomes
  // 500. The range has to grow first, since setValue clamps to the current maximum.
  const int valor = verticalScrollBar()->value();
  ActualizarRango();
  verticalScrollBar()->setValue(valor + static_cast<int>(nuevosTramos));
  viewport()->update();
}

void TVistaDiario::Agregado(const Diario& diario) {
  if (indice_.Actual() != &diario) return Mostrar(diario);
  indice_.Agregado(diario);
  OlvidarDistribuciones();
  IrAlFinal();
  // The journal only grows at its end: a screen reader is told what came, where.
  if (textoAccesibleAlDia_) {
    // The old length is where the new text begins: with 120 characters before and 150 now, the
    // event reports 30 characters inserted at 120. It must be taken before TextoAccesible()
    // rebuilds the same string.
    const qsizetype antes = textoAccesible_.size();
    textoAccesibleAlDia_ = false;
    if (QAccessible::isActive()) {
      const QString& ahora = TextoAccesible();
      QAccessibleTextInsertEvent insercion(this, static_cast<int>(antes), ahora.mid(antes));
      QAccessible::updateAccessibility(&insercion);
    } else {
      // With no assistive technology active the text is dropped and decoded again only if asked
      // for.
      textoAccesible_.clear();
    }
  }
}

// The reference is to the cached member, so its contents change with the next Mostrar or Agregado.
const QString& TVistaDiario::TextoAccesible() const {
  if (!textoAccesibleAlDia_) {
    textoAccesible_ = toPlainText();
    textoAccesibleAlDia_ = true;
  }
  return textoAccesible_;
}

QString TVistaDiario::toPlainText() const {
  return Q(indice_.TextoEntero());
}

QString TVistaDiario::TextoSeleccionado() const {
  return Q(indice_.TextoSeleccionado());
}

void TVistaDiario::SeleccionarTodo() {
  if (!indice_.Actual()) return;
  // Read first, so that the selection also takes in the lines the box had not yet read.
  ConocerMas(true);
  indice_.SeleccionarTodo();
  viewport()->update();
}

int TVistaDiario::PrimeraFilaVisible() const {
  return verticalScrollBar()->value();
}

int TVistaDiario::FilasTotales() const {
  return static_cast<int>(indice_.Filas());
}

// ---- Rows ----

QTextLayout& TVistaDiario::Distribuir(size_t tramo) {
  // Must come before the lookup: a changed width empties the cache, and an entry found earlier
  // would be gone.
  SeguirAncho();
  auto it = distribuciones_.find(tramo);
  if (it != distribuciones_.end()) return *it->second;
  // A full cache is emptied whole, so a reference returned by an earlier call may not survive this
  // one. Callers finish with one piece before asking for the next.
  if (distribuciones_.size() >= kDistribucionesGuardadas) distribuciones_.clear();
  auto d = std::make_unique<QTextLayout>(Q(indice_.TextoTramo(tramo)), font());
  QTextOption opcion;
  opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  d->setTextOption(opcion);
  d->setCacheEnabled(true);
  d->beginLayout();
  qreal y = 0;
  for (QTextLine linea = d->createLine(); linea.isValid(); linea = d->createLine()) {
    linea.setLineWidth(ancho_);
    linea.setPosition(QPointF(0, y));
    // Every row is alto_ high whatever its glyphs, which lets LineaEn and FilasEnVista find rows
    // by plain division.
    y += alto_;
  }
  d->endLayout();
  indice_.AnotarFilas(tramo, static_cast<size_t>(std::max(1, d->lineCount())));
  return *distribuciones_.emplace(tramo, std::move(d)).first->second;
}

int TVistaDiario::FilasEnVista() const {
  // Only whole rows count: 100 usable pixels at 18 a row give 5. A very low box still counts one,
  // so the page step is never 0.
  return std::max(1, static_cast<int>(std::floor((viewport()->height() - 2 * kMargen) / alto_)));
}

void TVistaDiario::ActualizarRango() {
  // The pieces at the end are laid out, so that the last position shows the newest
  // line whole at the bottom.
  const size_t tramos = indice_.Tramos();
  // If 10 rows fit and the last pieces wrap into 4 rows each, three are laid out, 12 rows, before
  // the maximum is asked for.
  int vistas = 0;
  for (size_t t = tramos; t > 0 && vistas < FilasEnVista(); --t)
    vistas += Distribuir(t - 1).lineCount();
  const size_t maximo = indice_.UltimaPosicion(static_cast<size_t>(FilasEnVista()));
  QScrollBar* barra = verticalScrollBar();
  barra->setRange(0, static_cast<int>(std::min<size_t>(maximo, std::numeric_limits<int>::max())));
  barra->setPageStep(FilasEnVista());
  barra->setSingleStep(1);
}

void TVistaDiario::IrAlFinal() {
  ActualizarRango();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

void TVistaDiario::OlvidarDistribuciones() {
  distribuciones_.clear();
}

std::optional<size_t> TVistaDiario::LineaEn(int y) const {
  if (indice_.Tramos() == 0) return std::nullopt;
  // With the bar at 40 and rows 20 high, a point 50 pixels below the margin is on row 42. Points
  // in the top margin give a negative row and are taken as the first in view.
  const int fila = static_cast<int>(std::floor((y - kMargen) / alto_));
  return indice_.LineaEnFila(static_cast<size_t>(verticalScrollBar()->value()) +
                             static_cast<size_t>(std::max(0, fila)));
}

// ---- Events ----

void TVistaDiario::paintEvent(QPaintEvent*) {
  if (indice_.Tramos() == 0) return;
  QPainter p(viewport());
  const int alturaUtil = viewport()->height();
  const size_t tramos = indice_.Tramos();
  const IndiceDiario::Ubicacion u =
      indice_.Ubicar(static_cast<size_t>(verticalScrollBar()->value()));
  qreal y = kMargen;
  bool cambiaron = false;
  for (size_t t = u.tramo; t < tramos && y < alturaUtil; ++t) {
    const size_t filasAntes = indice_.Filas();
    QTextLayout& d = Distribuir(t);
    cambiaron = cambiaron || filasAntes != indice_.Filas();
    const bool elegida = indice_.Elegida(indice_.LineaDeTramo(t).linea);
    // Only the first piece may start part way: if it has 5 rows and u.fila is 3, rows 3 and 4 are
    // drawn, and the next piece starts at its row 0.
    for (int k = t == u.tramo ? static_cast<int>(u.fila) : 0; k < d.lineCount() && y < alturaUtil;
         ++k) {
      const QTextLine l = d.lineAt(k);
      if (elegida)
        p.fillRect(QRectF(0, y, viewport()->width(), alto_), palette().color(QPalette::Highlight));
      p.setPen(palette().color(elegida ? QPalette::HighlightedText : QPalette::Text));
      // draw() adds the line's own position within its layout, so l.y() is taken off to land the
      // row exactly at y.
      l.draw(&p, QPointF(kMargen, y - l.y()));
      y += alto_;
    }
  }
  // Pieces laid out for the first time may have wrapped into more rows than counted.
  if (cambiaron) ActualizarRango();
}

void TVistaDiario::SeguirAncho() {
  const int ancho = std::max(1, viewport()->width() - 2 * kMargen);
  if (ancho == ancho_) return;
  // Rows counted at another width no longer hold.
  ancho_ = ancho;
  indice_.OlvidarFilas();
  OlvidarDistribuciones();
}

void TVistaDiario::resizeEvent(QResizeEvent* e) {
  // Noted before anything is recounted, because rewrapping can raise the maximum and leave the old
  // value short of the end.
  const bool alFinal = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  QAbstractScrollArea::resizeEvent(e);
  if (!indice_.Actual()) return;
  SeguirAncho();
  ActualizarRango();
  if (alFinal) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TVistaDiario::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() != QEvent::FontChange) return;
  alto_ = QFontMetricsF(font()).height();
  indice_.OlvidarFilas();
  OlvidarDistribuciones();
  // The old row position means nothing once the counts are dropped, so the view returns to the
  // newest line.
  if (indice_.Actual()) IrAlFinal();
}

void TVistaDiario::scrollContentsBy(int, int) {
  // Nothing is shifted on screen; paintEvent draws again from the bar's new value.
  viewport()->update();
}

void TVistaDiario::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::Copy) {
    // With nothing selected the clipboard keeps what it had.
    if (indice_.HaySeleccion()) QApplication::clipboard()->setText(TextoSeleccionado());
  } else if (e == QKeySequence::SelectAll) {
    SeleccionarTodo();
  } else if (e == QKeySequence::MoveToStartOfDocument || e->key() == Qt::Key_Home) {
    // Reading everything first makes row 0 the journal's first line; it also shifts the bar, so
    // the move to 0 comes after.
    ConocerMas(true);
    verticalScrollBar()->setValue(0);
  } else if (e == QKeySequence::MoveToEndOfDocument || e->key() == Qt::Key_End) {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  } else {
    QAbstractScrollArea::keyPressEvent(e);
  }
}

void TVistaDiario::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  if (const auto linea = LineaEn(static_cast<int>(e->position().y()))) indice_.Elegir(*linea);
  viewport()->update();
}

void TVistaDiario::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || !indice_.HaySeleccion()) return;
  const int y = static_cast<int>(e->position().y());
  // Dragging past an edge scrolls that way, a row at a time.
  if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  // Both edges use single-step actions, so alPrincipio_ stays false and reaching row 0 by dragging
  // reads some more lines, not the whole journal.
  if (y > viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Taken after the scroll, so the selection reaches the row just revealed. In a box 200 high, y =
  // 260 counts as 199.
  if (const auto linea = LineaEn(std::clamp(y, 0, viewport()->height() - 1)))
    indice_.Extender(*linea);
  viewport()->update();
}

void TVistaDiario::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  namespace pr = cotizador::nucleo::presentacion;
  QAction* copiar =
      menu.addAction(QString::fromStdU16String(std::u16string(pr::TextoDe(pr::Accion::Copiar))));
  copiar->setShortcut(QKeySequence::Copy);
  copiar->setEnabled(indice_.HaySeleccion());
  connect(copiar, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setText(TextoSeleccionado()); });
  QAction* todo = menu.addAction(
      QString::fromStdU16String(std::u16string(pr::TextoDe(pr::Accion::SeleccionarTodo))));
  todo->setShortcut(QKeySequence::SelectAll);
  connect(todo, &QAction::triggered, this, &TVistaDiario::SeleccionarTodo);
  if (!accionesMenu_.isEmpty()) {
    menu.addSeparator();
    // The menu does not take ownership of these actions; they outlive it, unlike the two created
    // above, which are destroyed with it.
    menu.addActions(accionesMenu_);
  }
  menu.exec(e->globalPos());
}
