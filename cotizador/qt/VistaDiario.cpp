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
#include <utility>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Diario;

namespace {

// The margin around the text, as a plain text box has it.
constexpr int kMargen = 4;
// Characters laid out at once at most: a longer line is laid out in pieces of this
// size, each wrapped on its own, so that a paint never lays out a whole long line.
constexpr size_t kTramo = 1024;
// Pieces kept laid out for the next paints: a few screens' worth.
constexpr size_t kDistribucionesGuardadas = 256;
// Lines read from the journal's end when it is shown, and at least as many more each
// time the box is scrolled to the top of what it has: many screens' worth.
constexpr size_t kLineasDeUnaVez = 1024;

// Where a piece of a decoded line ends: never between the two halves of a surrogate
// pair, so that both pieces around it draw whole characters.
size_t Corte(const std::u16string& t, size_t i) {
  if (i > 0 && i < t.size() && QChar::isHighSurrogate(t[i - 1]) && QChar::isLowSurrogate(t[i]))
    return i + 1;
  return std::min(i, t.size());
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
  connect(barra, &QAbstractSlider::actionTriggered, this, [this, barra](int accion) {
    alPrincipio_ = accion == QAbstractSlider::SliderToMinimum ||
                   (accion == QAbstractSlider::SliderMove && barra->isSliderDown());
  });
  connect(barra, &QAbstractSlider::valueChanged, this, [this, barra](int valor) {
    const bool todas = std::exchange(alPrincipio_, false);
    if (valor != 0 || !diario_ || diario_->Entero()) return;
    ConocerMas(todas);
    if (todas) barra->setValue(0);
  });
}

TVistaDiario::~TVistaDiario() = default;

void TVistaDiario::Mostrar(const Diario& diario) {
  diario_ = &diario;
  largas_.clear();
  lineasMedidas_ = 0;
  lineaDecodificada_ = kNinguna;
  textoDecodificado_.clear();
  filasExtra_.clear();
  sumasAlDia_ = false;
  totalExtra_ = 0;
  ancla_.reset();
  extremo_.reset();
  textoAccesibleAlDia_ = false;
  textoAccesible_.clear();
  OlvidarDistribuciones();
  if (diario.LineasConocidas() < kLineasDeUnaVez)
    diario.ConocerAntes(kLineasDeUnaVez - diario.LineasConocidas());
  MedirLargas();
  IrAlFinal();
}

void TVistaDiario::ConocerMas(bool todas) {
  const size_t antes = diario_->LineasConocidas();
  const size_t tramosAntes = Tramos();
  if (todas)
    diario_->Lineas();
  else
    diario_->ConocerAntes(std::max(antes, kLineasDeUnaVez));
  const size_t nuevas = diario_->LineasConocidas() - antes;
  if (nuevas == 0) return;
  // Every line known before is now `nuevas` further down, and every piece as many
  // pieces further as the new lines take; what was laid out and selected moves with
  // them, and the rows in view stay in view.
  largas_.clear();
  lineasMedidas_ = 0;
  MedirLargas();
  const size_t nuevosTramos = Tramos() - tramosAntes;
  std::map<size_t, int> movidas;
  for (const auto& [tramo, extra] : filasExtra_) movidas.emplace(tramo + nuevosTramos, extra);
  filasExtra_ = std::move(movidas);
  sumasAlDia_ = false;
  lineaDecodificada_ = kNinguna;
  if (ancla_) *ancla_ += nuevas;
  if (extremo_) *extremo_ += nuevas;
  OlvidarDistribuciones();
  const int valor = verticalScrollBar()->value();
  ActualizarRango();
  verticalScrollBar()->setValue(valor + static_cast<int>(nuevosTramos));
  viewport()->update();
}

void TVistaDiario::Agregado(const Diario& diario) {
  if (diario_ != &diario) return Mostrar(diario);
  // The line that was last may have changed: when the text ended with a break, the
  // new line went into the empty line after it. What was measured of it goes.
  const size_t cambio = lineasMedidas_ == 0 ? 0 : lineasMedidas_ - 1;
  filasExtra_.erase(filasExtra_.lower_bound(PrimerTramo(cambio)), filasExtra_.end());
  totalExtra_ = 0;
  for (const auto& [tramo, extra] : filasExtra_) totalExtra_ += static_cast<size_t>(extra);
  sumasAlDia_ = false;
  while (!largas_.empty() && largas_.back().linea >= cambio) largas_.pop_back();
  lineasMedidas_ = cambio;
  if (lineaDecodificada_ != kNinguna && lineaDecodificada_ >= cambio) lineaDecodificada_ = kNinguna;
  OlvidarDistribuciones();
  MedirLargas();
  IrAlFinal();
  // The journal only grows at its end: a screen reader is told what came, where.
  if (textoAccesibleAlDia_) {
    const qsizetype antes = textoAccesible_.size();
    textoAccesibleAlDia_ = false;
    if (QAccessible::isActive()) {
      const QString& ahora = TextoAccesible();
      QAccessibleTextInsertEvent insercion(this, static_cast<int>(antes), ahora.mid(antes));
      QAccessible::updateAccessibility(&insercion);
    } else {
      textoAccesible_.clear();
    }
  }
}

const QString& TVistaDiario::TextoAccesible() const {
  if (!textoAccesibleAlDia_) {
    textoAccesible_ = toPlainText();
    textoAccesibleAlDia_ = true;
  }
  return textoAccesible_;
}

QString TVistaDiario::toPlainText() const {
  if (!diario_) return {};
  const std::u16string texto = diario_->Texto();
  std::u16string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i)
    if (!(texto[i] == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')) r += texto[i];
  return QString::fromStdU16String(r);
}

QString TVistaDiario::TextoSeleccionado() const {
  if (!diario_ || !ancla_) return {};
  const size_t desde = std::min(*ancla_, *extremo_), hasta = std::max(*ancla_, *extremo_);
  QString r;
  for (size_t l = desde; l <= hasta && l < diario_->LineasConocidas(); ++l) {
    if (l > desde) r += QLatin1Char('\n');
    r += TextoLinea(l);
  }
  return r;
}

void TVistaDiario::SeleccionarTodo() {
  if (!diario_) return;
  ConocerMas(true);
  ancla_ = 0;
  extremo_ = diario_->LineasConocidas() - 1;
  viewport()->update();
}

int TVistaDiario::PrimeraFilaVisible() const {
  return verticalScrollBar()->value();
}

int TVistaDiario::FilasTotales() const {
  return static_cast<int>(Filas());
}

// ---- Lines and pieces ----

void TVistaDiario::MedirLargas() {
  const size_t total = diario_->LineasConocidas();
  for (size_t l = lineasMedidas_; l < total; ++l) {
    // A line has at most as many characters as bytes: only a longer one can need
    // more than one piece, and only that one is decoded to know.
    if (diario_->LineaConocida(l).size() <= kTramo) continue;
    const size_t largo = plataforma::DesdeAnsi(diario_->LineaConocida(l)).size();
    const size_t tramos = std::max<size_t>(1, (largo + kTramo - 1) / kTramo);
    if (tramos == 1) continue;
    const size_t antes =
        largas_.empty() ? 0 : largas_.back().extraAntes + largas_.back().tramos - 1;
    largas_.push_back({l, tramos, antes});
  }
  lineasMedidas_ = total;
}

size_t TVistaDiario::Tramos() const {
  if (!diario_) return 0;
  const size_t extra = largas_.empty() ? 0 : largas_.back().extraAntes + largas_.back().tramos - 1;
  return diario_->LineasConocidas() + extra;
}

size_t TVistaDiario::PrimerTramo(size_t linea) const {
  auto it = std::lower_bound(largas_.begin(), largas_.end(), linea,
                             [](const Larga& l, size_t n) { return l.linea < n; });
  if (it == largas_.begin()) return linea;
  --it;
  return linea + it->extraAntes + it->tramos - 1;
}

std::pair<size_t, size_t> TVistaDiario::LineaDeTramo(size_t tramo) const {
  // The last long line that starts at or before the piece.
  auto it = std::upper_bound(largas_.begin(), largas_.end(), tramo,
                             [](size_t t, const Larga& l) { return t < l.linea + l.extraAntes; });
  if (it == largas_.begin()) return {tramo, 0};
  --it;
  const size_t primero = it->linea + it->extraAntes;
  if (tramo < primero + it->tramos) return {it->linea, tramo - primero};
  return {it->linea + 1 + (tramo - primero - it->tramos), 0};
}

QString TVistaDiario::TextoLinea(size_t linea) const {
  return QString::fromStdU16String(plataforma::DesdeAnsi(diario_->LineaConocida(linea)));
}

QString TVistaDiario::TextoTramo(size_t tramo) {
  const auto [linea, parte] = LineaDeTramo(tramo);
  if (diario_->LineaConocida(linea).size() <= kTramo) return TextoLinea(linea);
  if (lineaDecodificada_ != linea) {
    textoDecodificado_ = plataforma::DesdeAnsi(diario_->LineaConocida(linea));
    lineaDecodificada_ = linea;
  }
  const size_t desde = Corte(textoDecodificado_, parte * kTramo);
  const size_t hasta = Corte(textoDecodificado_, (parte + 1) * kTramo);
  return QString::fromUtf16(textoDecodificado_.data() + desde,
                            static_cast<qsizetype>(hasta - desde));
}

// ---- Rows ----

QTextLayout& TVistaDiario::Distribuir(size_t tramo) {
  SeguirAncho();
  auto it = distribuciones_.find(tramo);
  if (it != distribuciones_.end()) return *it->second;
  if (distribuciones_.size() >= kDistribucionesGuardadas) distribuciones_.clear();
  auto d = std::make_unique<QTextLayout>(TextoTramo(tramo), font());
  QTextOption opcion;
  opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  d->setTextOption(opcion);
  d->setCacheEnabled(true);
  d->beginLayout();
  qreal y = 0;
  for (QTextLine linea = d->createLine(); linea.isValid(); linea = d->createLine()) {
    linea.setLineWidth(ancho_);
    linea.setPosition(QPointF(0, y));
    y += alto_;
  }
  d->endLayout();
  AnotarFilas(tramo, std::max(1, d->lineCount()));
  return *distribuciones_.emplace(tramo, std::move(d)).first->second;
}

void TVistaDiario::AnotarFilas(size_t tramo, int filas) {
  const auto it = filasExtra_.find(tramo);
  const int antes = it == filasExtra_.end() ? 0 : it->second;
  if (antes == filas - 1) return;
  totalExtra_ = totalExtra_ - static_cast<size_t>(antes) + static_cast<size_t>(filas - 1);
  if (filas > 1)
    filasExtra_[tramo] = filas - 1;
  else
    filasExtra_.erase(it);
  sumasAlDia_ = false;
}

size_t TVistaDiario::ExtraAntes(size_t tramo) const {
  if (!sumasAlDia_) {
    sumas_.clear();
    size_t suma = 0;
    for (const auto& [t, extra] : filasExtra_) sumas_.emplace_back(t, suma += extra);
    sumasAlDia_ = true;
  }
  auto it = std::lower_bound(sumas_.begin(), sumas_.end(), tramo,
                             [](const auto& s, size_t t) { return s.first < t; });
  return it == sumas_.begin() ? 0 : std::prev(it)->second;
}

size_t TVistaDiario::PrimeraFila(size_t tramo) const {
  return tramo + ExtraAntes(tramo);
}

size_t TVistaDiario::Filas() const {
  return Tramos() + totalExtra_;
}

TVistaDiario::Ubicacion TVistaDiario::Ubicar(size_t fila) const {
  // The last piece whose first row is at or before the row.
  size_t bajo = 0, alto = Tramos();
  while (alto - bajo > 1) {
    const size_t medio = bajo + (alto - bajo) / 2;
    if (PrimeraFila(medio) <= fila)
      bajo = medio;
    else
      alto = medio;
  }
  return {bajo, static_cast<int>(fila - PrimeraFila(bajo))};
}

int TVistaDiario::FilasEnVista() const {
  return std::max(1, static_cast<int>(std::floor((viewport()->height() - 2 * kMargen) / alto_)));
}

void TVistaDiario::ActualizarRango() {
  // The pieces at the end are laid out, so that the last position shows the newest
  // line whole at the bottom.
  const size_t tramos = Tramos();
  int vistas = 0;
  for (size_t t = tramos; t > 0 && vistas < FilasEnVista(); --t)
    vistas += Distribuir(t - 1).lineCount();
  const size_t maximo = Filas() - std::min(Filas(), static_cast<size_t>(FilasEnVista()));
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

std::optional<size_t> TVistaDiario::LineaEn(int y) {
  if (!diario_ || Tramos() == 0) return std::nullopt;
  const int fila = static_cast<int>(std::floor((y - kMargen) / alto_));
  const long absoluta = static_cast<long>(verticalScrollBar()->value()) + std::max(0, fila);
  const size_t ultima = Filas() - 1;
  const Ubicacion u = Ubicar(std::min(static_cast<size_t>(absoluta), ultima));
  return LineaDeTramo(u.tramo).first;
}

// ---- Events ----

void TVistaDiario::paintEvent(QPaintEvent*) {
  if (!diario_ || Tramos() == 0) return;
  QPainter p(viewport());
  const int alturaUtil = viewport()->height();
  const size_t tramos = Tramos();
  const size_t selDesde = ancla_ ? std::min(*ancla_, *extremo_) : 1;
  const size_t selHasta = ancla_ ? std::max(*ancla_, *extremo_) : 0;
  Ubicacion u = Ubicar(static_cast<size_t>(verticalScrollBar()->value()));
  qreal y = kMargen;
  bool cambiaron = false;
  for (size_t t = u.tramo; t < tramos && y < alturaUtil; ++t) {
    const size_t extraAntes = totalExtra_;
    QTextLayout& d = Distribuir(t);
    cambiaron = cambiaron || extraAntes != totalExtra_;
    const size_t linea = LineaDeTramo(t).first;
    const bool elegida = linea >= selDesde && linea <= selHasta;
    for (int k = t == u.tramo ? u.fila : 0; k < d.lineCount() && y < alturaUtil; ++k) {
      const QTextLine l = d.lineAt(k);
      if (elegida)
        p.fillRect(QRectF(0, y, viewport()->width(), alto_), palette().color(QPalette::Highlight));
      p.setPen(palette().color(elegida ? QPalette::HighlightedText : QPalette::Text));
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
  filasExtra_.clear();
  totalExtra_ = 0;
  sumasAlDia_ = false;
  OlvidarDistribuciones();
}

void TVistaDiario::resizeEvent(QResizeEvent* e) {
  const bool alFinal = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  QAbstractScrollArea::resizeEvent(e);
  if (!diario_) return;
  SeguirAncho();
  ActualizarRango();
  if (alFinal) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TVistaDiario::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() != QEvent::FontChange) return;
  alto_ = QFontMetricsF(font()).height();
  filasExtra_.clear();
  totalExtra_ = 0;
  sumasAlDia_ = false;
  OlvidarDistribuciones();
  if (diario_) IrAlFinal();
}

void TVistaDiario::scrollContentsBy(int, int) {
  viewport()->update();
}

void TVistaDiario::keyPressEvent(QKeyEvent* e) {
  if (e == QKeySequence::Copy) {
    if (ancla_) QApplication::clipboard()->setText(TextoSeleccionado());
  } else if (e == QKeySequence::SelectAll) {
    SeleccionarTodo();
  } else if (e == QKeySequence::MoveToStartOfDocument || e->key() == Qt::Key_Home) {
    if (diario_) ConocerMas(true);
    verticalScrollBar()->setValue(0);
  } else if (e == QKeySequence::MoveToEndOfDocument || e->key() == Qt::Key_End) {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  } else {
    QAbstractScrollArea::keyPressEvent(e);
  }
}

void TVistaDiario::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  const auto linea = LineaEn(static_cast<int>(e->position().y()));
  ancla_ = linea;
  extremo_ = linea;
  viewport()->update();
}

void TVistaDiario::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || !ancla_) return;
  const int y = static_cast<int>(e->position().y());
  // Dragging past an edge scrolls that way, a row at a time.
  if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (y > viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (const auto linea = LineaEn(std::clamp(y, 0, viewport()->height() - 1))) extremo_ = linea;
  viewport()->update();
}

void TVistaDiario::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  namespace pr = cotizador::nucleo::presentacion;
  QAction* copiar =
      menu.addAction(QString::fromStdU16String(std::u16string(pr::TextoDe(pr::Accion::Copiar))));
  copiar->setShortcut(QKeySequence::Copy);
  copiar->setEnabled(ancla_.has_value());
  connect(copiar, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setText(TextoSeleccionado()); });
  QAction* todo = menu.addAction(
      QString::fromStdU16String(std::u16string(pr::TextoDe(pr::Accion::SeleccionarTodo))));
  todo->setShortcut(QKeySequence::SelectAll);
  connect(todo, &QAction::triggered, this, &TVistaDiario::SeleccionarTodo);
  if (!accionesMenu_.isEmpty()) {
    menu.addSeparator();
    menu.addActions(accionesMenu_);
  }
  menu.exec(e->globalPos());
}
