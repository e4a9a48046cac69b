/*
 * Reads the price journal, settles a time range and draws both prices over it as steps, with a
 * readout, exports and a description in words. Recargar fills historial_; Recalcular then derives
 * the range from desde_ to hasta_ and the thinned points, and a new range or a resized chart
 * repeats just that second stage. The chart holds the minute being read and paints from the
 * window's fields, so these must be up to date before it repaints. Lines are drawn from the
 * thinned points, while the readout, the description and the exported rows use the full history.
 */
#include "cotizador/VentanaHistorial.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "cotizador/Accesible.h"
#include "cotizador/PaletaFija.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

using nucleo::CargarHistorial;
using nucleo::FechaDeMinuto;
using nucleo::MinutoDe;
using nucleo::PuntosVisibles;
using nucleo::Serie;
using nucleo::TextoCsv;
using nucleo::ValorEn;

namespace {

const QColor kColorCompra(31, 95, 191);
const QColor kColorVenta(192, 57, 43);
// Room for the price labels on the left and the latest values on the right.
constexpr int kMargenIzquierdo = 58;
constexpr int kMargenDerecho = 62;
// Above the plot there is room for the legend, below it for one line of time labels.
constexpr int kMargenSuperior = 22;
constexpr int kMargenInferior = 24;

// Pads with a zero to two digits, so 7 gives "07"; a longer number is not cut.
QString Dos(int v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString FechaHoraConAnio(int64_t minuto) {
  const auto f = FechaDeMinuto(minuto);
  return QStringLiteral("%1/%2/%3 %4:%5")
      .arg(Dos(f.dia), Dos(f.mes), QString::number(f.anio), Dos(f.hora), Dos(f.minuto));
}

// A dash stands for no value, which keeps it apart from a price of 0.
QString Precio(std::optional<int32_t> v) {
  return v ? QStringLiteral("$%1").arg(*v) : QStringLiteral("—");
}

// One price over the range in words: its first value (the one in force at the start,
// else its first step), its last, its lowest and its highest, each with when it began.
QString DescribirSerie(const QString& nombre, const Serie& serie, int64_t desde, int64_t hasta) {
  // Over the series in place: a copy of a long journal's steps would cost megabytes.
  std::optional<nucleo::Escalon> primero, ultimo, menor, mayor;
  auto tomar = [&](const nucleo::Escalon& e) {
    // The first step also sets the lowest and the highest, so that the comparisons below have
    // something to compare with.
    if (!primero) primero = menor = mayor = e;
    if (e.valor < menor->valor) menor = e;   // the first of the lowest
    if (e.valor >= mayor->valor) mayor = e;  // the last of the highest
    ultimo = e;
  };
  // The value in force is taken as a step at `desde` itself, so its text carries the range's start
  // even if the price was noted earlier.
  if (const auto inicial = ValorEn(serie, desde)) tomar({desde, *inicial});
  // The steps must be in order of minute for this search. It skips those up to and including
  // `desde`, which the value in force stands for; the loop then takes those up to and including
  // `hasta`.
  auto it = std::upper_bound(serie.begin(), serie.end(), desde,
                             [](int64_t m, const nucleo::Escalon& e) { return m < e.minuto; });
  for (; it != serie.end() && it->minuto <= hasta; ++it) tomar(*it);
  if (!primero) return QStringLiteral("%1: sin datos.").arg(nombre);
  auto valor = [](const nucleo::Escalon& e) {
    return QStringLiteral("$%1 el %2").arg(e.valor).arg(FechaHoraConAnio(e.minuto));
  };
  return QStringLiteral("%1: primero %2, último %3, mínimo %4, máximo %5.")
      .arg(nombre, valor(*primero), valor(*ultimo), valor(*menor), valor(*mayor));
}

}  // namespace

TVentanaHistorial::TVentanaHistorial(std::u16string rutaDiario,
                                     std::shared_ptr<plataforma::Reloj> reloj, QWidget* parent)
    : QWidget(parent, Qt::Window), rutaDiario_(std::move(rutaDiario)), reloj_(std::move(reloj)) {
  setObjectName(QStringLiteral("VentanaHistorial"));
  setWindowTitle(QStringLiteral("Historial"));
  resize(720, 420);

  auto* rangos = new QHBoxLayout;
  grupoRango_ = new QButtonGroup(this);
  auto boton = [&](const QString& texto, Rango r) {
    auto* b = new QPushButton(texto, this);
    b->setCheckable(true);
    // The range itself is the button's id, so the click handler gets it back with a plain cast. A
    // new range needs a button here and a case in Recalcular.
    grupoRango_->addButton(b, static_cast<int>(r));
    rangos->addWidget(b);
    return b;
  };
  btHoy = boton(QStringLiteral("Hoy"), Rango::Hoy);
  btSemana = boton(QStringLiteral("7 días"), Rango::Semana);
  btMes = boton(QStringLiteral("30 días"), Rango::Mes);
  btTodo = boton(QStringLiteral("Todo"), Rango::Todo);
  // Agrees with the starting value of rango_. Checking a button from code does not emit idClicked,
  // so nothing is computed yet.
  btHoy->setChecked(true);
  connect(grupoRango_, &QButtonGroup::idClicked, this,
          [this](int id) { FijarRango(static_cast<Rango>(id)); });
  rangos->addStretch();
  btPng = new QPushButton(QStringLiteral("Exportar PNG…"), this);
  btCsv = new QPushButton(QStringLiteral("Exportar CSV…"), this);
  connect(btPng, &QPushButton::clicked, this, [this] { ElegirYExportar(true); });
  connect(btCsv, &QPushButton::clicked, this, [this] { ElegirYExportar(false); });
  rangos->addWidget(btPng);
  rangos->addWidget(btCsv);

  // The chart's events call back into Recalcular, which writes to lbPunto, so the labels have to
  // exist before the window is shown.
  Grafico = new TGraficoHistorial(*this);
  lbPunto = new QLabel(this);
  lbPunto->setObjectName(QStringLiteral("lbPunto"));
  lbNota = new QLabel(this);
  lbNota->setObjectName(QStringLiteral("lbNota"));
  lbNota->setStyleSheet(EstiloPropio(lbNota, QStringLiteral("color: #5a5a5a;")));

  auto* capas = new QVBoxLayout(this);
  capas->addLayout(rangos);
  capas->addWidget(Grafico, 1);
  capas->addWidget(lbPunto);
  capas->addWidget(lbNota);

  setAccessibleName(QStringLiteral("Historial de precios"));
  btHoy->setAccessibleDescription(QStringLiteral("Muestra los cambios de hoy"));
  btSemana->setAccessibleDescription(QStringLiteral("Muestra los últimos 7 días"));
  btMes->setAccessibleDescription(QStringLiteral("Muestra los últimos 30 días"));
  btTodo->setAccessibleDescription(QStringLiteral("Muestra todo el diario"));
  btPng->setAccessibleDescription(QStringLiteral("Guarda el gráfico a la vista como imagen"));
  btCsv->setAccessibleDescription(QStringLiteral("Guarda los cambios a la vista como valores"));
  Grafico->setAccessibleName(QStringLiteral("Gráfico de compra y venta"));
  NombrarValor(lbPunto, QStringLiteral("Valores en el punto elegido"));
  NombrarValor(lbNota, QStringLiteral("Nota"));
  // A window of its own without buttons to close it: Escape does.
  auto* cerrar = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cerrar, &QShortcut::activated, this, &QWidget::close);
  // The main window's fixed look here too: a dark theme would put its light texts and
  // dark fills around a chart drawn on white.
  FijarPaletaFija(this);
}

// The base class handles the change first and the fixed palette goes on after it, so that a new
// style does not leave its own colours around the chart.
void TVentanaHistorial::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::StyleChange) FijarPaletaFija(this);
}

TVentanaHistorial::~TVentanaHistorial() = default;

// Replaces the data and picks one note by weight: a failed read, then no changes in either series,
// then skipped lines. A journal made up of skipped lines alone therefore gets the note about no
// changes. The chosen range and the cursor are kept.
void TVentanaHistorial::Recargar() {
  fallo_.clear();
  try {
    historial_ =
        CargarHistorial(rutaDiario_, reloj_->Ahora(), bytesDiario_ ? bytesDiario_() : std::nullopt);
  } catch (const std::exception& ex) {
    // An unreadable journal is shown as such; the chart stays empty.
    historial_ = {};
    fallo_ = QString::fromUtf8(ex.what());
  }
  if (!fallo_.isEmpty())
    lbNota->setText(QStringLiteral("No se pudo leer el diario: %1").arg(fallo_));
  else if (historial_.compra.empty() && historial_.venta.empty())
    lbNota->setText(QStringLiteral("El diario no tiene cambios de precio anotados."));
  else if (historial_.omitidas == 1)
    lbNota->setText(QStringLiteral("Se omitió 1 línea del diario que no es un cambio de precio."));
  else if (historial_.omitidas > 1)
    lbNota->setText(
        QStringLiteral("Se omitieron %1 líneas del diario que no son cambios de precio.")
            .arg(historial_.omitidas));
  else
    lbNota->clear();
  Recalcular();
}

void TVentanaHistorial::FijarRango(Rango rango) {
  rango_ = rango;
  // The minute under the pointer belonged to the range before.
  Grafico->FijarCursor(std::nullopt);
  // Keeps the button in step when the range is set from code. Since this emits no idClicked, it
  // does not lead back here.
  if (auto* b = grupoRango_->button(static_cast<int>(rango))) b->setChecked(true);
  Recalcular();
}

// Derives what is on show from historial_, the chosen range and the clock, so it has to run after
// a change in the data, the range or the chart's width. The range must be settled before the
// points are thinned, and the points before the repaint.
void TVentanaHistorial::Recalcular() {
  const plataforma::FechaHora ahora = reloj_->Ahora();
  hasta_ = MinutoDe(ahora);
  // A journal line later than the clock (the clock set back since) still shows.
  for (const Serie* s : {&historial_.compra, &historial_.venta})
    if (!s->empty()) hasta_ = std::max(hasta_, s->back().minuto);
  switch (rango_) {
    case Rango::Hoy:
      // Counted from midnight by the clock, while the next two ranges go back from hasta_ at 1440
      // minutes a day. At 00:20 today would be 20 minutes wide, and the minimum below moves its
      // start to 23:20 of the day before.
      desde_ = MinutoDe({ahora.anio, ahora.mes, ahora.dia, 0, 0, 0});
      break;
    case Rango::Semana:
      desde_ = hasta_ - 7 * 1440;
      break;
    case Rango::Mes:
      desde_ = hasta_ - 30 * 1440;
      break;
    case Rango::Todo:
      // Starts at the end and moves back to the earlier of the two first steps. With both series
      // empty it stays there, and the minimum below gives the range its width.
      desde_ = hasta_;
      for (const Serie* s : {&historial_.compra, &historial_.venta})
        if (!s->empty()) desde_ = std::min(desde_, s->front().minuto);
      break;
  }
  // At least an hour across, so that a single change still has a width.
  desde_ = std::min(desde_, hasta_ - 60);
  // A pixel column is the finest the chart can show; a widget too narrow for its margins still
  // counts as one column.
  const int columnas = std::max(1, Grafico->Area().width());
  puntosCompra_ = PuntosVisibles(historial_.compra, desde_, hasta_, columnas);
  puntosVenta_ = PuntosVisibles(historial_.venta, desde_, hasta_, columnas);
  // The cursor's minute has not changed, but its prices may have. FijarCursor does nothing for an
  // unchanged minute, so the readout is written here.
  if (const auto c = Grafico->Cursor())
    lbPunto->setText(TextoEn(*c));
  else
    lbPunto->clear();
  Grafico->setAccessibleDescription(Descripcion());
  Grafico->update();
}

QString TVentanaHistorial::Descripcion() const {
  // Told apart first, because a failed read also leaves both series empty and the text below would
  // just say that there is no data.
  if (historial_.compra.empty() && historial_.venta.empty() && !fallo_.isEmpty())
    return QStringLiteral("No se pudo leer el diario.");
  return QStringLiteral("Del %1 al %2. %3 %4")
      .arg(FechaHoraConAnio(desde_), FechaHoraConAnio(hasta_),
           DescribirSerie(QStringLiteral("Compra"), historial_.compra, desde_, hasta_),
           DescribirSerie(QStringLiteral("Venta"), historial_.venta, desde_, hasta_));
}

// Takes the nearest step strictly after the minute in either series, so repeated calls move on.
// With changes at 10 and 50 in one and at 30 in the other, 10 gives 30 and 30 gives 50. A step
// after hasta_ does not count.
std::optional<int64_t> TVentanaHistorial::CambioSiguiente(int64_t minuto) const {
  std::optional<int64_t> r;
  for (const Serie* s : {&historial_.compra, &historial_.venta}) {
    auto it = std::upper_bound(s->begin(), s->end(), minuto,
                               [](int64_t m, const nucleo::Escalon& e) { return m < e.minuto; });
    if (it != s->end() && it->minuto <= hasta_ && (!r || it->minuto < *r)) r = it->minuto;
  }
  return r;
}

// The mirror of CambioSiguiente: lower_bound finds the first step at or after the minute, so the
// one before it is strictly earlier. The later of the two candidates wins, and one before desde_
// does not count.
std::optional<int64_t> TVentanaHistorial::CambioAnterior(int64_t minuto) const {
  std::optional<int64_t> r;
  for (const Serie* s : {&historial_.compra, &historial_.venta}) {
    auto it = std::lower_bound(s->begin(), s->end(), minuto,
                               [](const nucleo::Escalon& e, int64_t m) { return e.minuto < m; });
    if (it != s->begin() && std::prev(it)->minuto >= desde_ && (!r || std::prev(it)->minuto > *r))
      r = std::prev(it)->minuto;
  }
  return r;
}

// The form depends on the range and not on the minute, so the labels of one axis look alike. A
// range of exactly 1440 minutes still gets hours; one of a few days across New Year gets the year.
QString TVentanaHistorial::EtiquetaTiempo(int64_t minuto, int64_t desde, int64_t hasta) {
  const auto f = FechaDeMinuto(minuto);
  if (hasta - desde <= 1440) return QStringLiteral("%1:%2").arg(Dos(f.hora), Dos(f.minuto));
  if (FechaDeMinuto(desde).anio == FechaDeMinuto(hasta).anio)
    return QStringLiteral("%1/%2").arg(Dos(f.dia), Dos(f.mes));
  return QStringLiteral("%1/%2/%3").arg(Dos(f.dia), Dos(f.mes), QString::number(f.anio));
}

// Gives the heights back in the order they came, whichever is on top. With 100 and 104 and `alto`
// 16 the middle is 102, and the labels go to 94 and 110. Heights already far enough apart come
// back as they were, without a look at the limits.
std::pair<double, double> TVentanaHistorial::SepararEtiquetas(double y1, double y2, double alto,
                                                              double arriba, double abajo) {
  const bool primeroArriba = y1 <= y2;
  double a = std::min(y1, y2), b = std::max(y1, y2);
  if (b - a < alto) {
    const double centro = (a + b) / 2;
    a = centro - alto / 2;
    b = centro + alto / 2;
    // Kept inside: moved together, never closer.
    if (a < arriba) {
      // With 10 and 12, `alto` 16 and `arriba` 8, the pair is first 3 and 19; both move down by 5,
      // to 8 and 24.
      b += arriba - a;
      a = arriba;
    }
    if (b > abajo) {
      a -= b - abajo;
      b = abajo;
    }
  }
  return primeroArriba ? std::pair{a, b} : std::pair{b, a};
}

QString TVentanaHistorial::TextoEn(int64_t minuto) const {
  return QStringLiteral("%1   COMPRA %2   VENTA %3")
      .arg(FechaHoraConAnio(minuto), Precio(ValorEn(historial_.compra, minuto)),
           Precio(ValorEn(historial_.venta, minuto)));
}

// Spreads the range over the plot's width and rounds to the nearest minute by adding half the
// divisor. With 1440 minutes over 600 pixels, 4 pixels in is 9.6 and gives desde_ + 10. A position
// outside is held to the nearer edge, and a width under 1 counts as 1, so there is no division by
// zero.
int64_t TVentanaHistorial::MinutoEnX(int x) const {
  const QRect a = Grafico->Area();
  const int64_t dx = std::clamp(x - a.left(), 0, std::max(1, a.width()));
  return desde_ + (dx * (hasta_ - desde_) + std::max(1, a.width()) / 2) / std::max(1, a.width());
}

bool TVentanaHistorial::ExportarPng(const QString& ruta) {
  // Twice the pixels with a ratio of 2: the chart paints in its usual coordinates and comes out at
  // double resolution. A cursor on show is painted into the picture too.
  QImage imagen(Grafico->size() * 2, QImage::Format_ARGB32);
  imagen.setDevicePixelRatio(2);
  imagen.fill(Qt::white);
  Grafico->render(&imagen);
  // Encoded in memory first, so that a failure to encode leaves the target file as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!imagen.save(&buffer, "PNG")) return false;
  return plataforma::ReemplazarArchivo(ruta.toStdU16String(),
                                       std::string_view(bytes.constData(), bytes.size()));
}

// The rows come from the full history, so changes that the thinning left out of the drawing are
// still in the file.
bool TVentanaHistorial::ExportarCsv(const QString& ruta) {
  return plataforma::ReemplazarArchivo(ruta.toStdU16String(), TextoCsv(historial_, desde_, hasta_));
}

void TVentanaHistorial::ElegirYExportar(bool png) {
  // The suggested name carries the day of the range's end, year first, so that such names sort by
  // date.
  const auto f = FechaDeMinuto(hasta_);
  const QString nombre = QStringLiteral("historial-%1%2%3.%4")
                             .arg(QString::number(f.anio), Dos(f.mes), Dos(f.dia),
                                  png ? QStringLiteral("png") : QStringLiteral("csv"));
  const QString ruta = QFileDialog::getSaveFileName(
      this, png ? QStringLiteral("Exportar PNG") : QStringLiteral("Exportar CSV"), nombre,
      png ? QStringLiteral("Imagen PNG (*.png)")
          : QStringLiteral("Valores separados por comas (*.csv)"));
  // An empty path means that the dialog was cancelled, which is no failure to report.
  if (ruta.isEmpty()) return;
  if (!(png ? ExportarPng(ruta) : ExportarCsv(ruta)))
    QMessageBox::warning(this, QStringLiteral("Historial"),
                         QStringLiteral("No se pudo escribir %1.").arg(ruta));
}

// ---- The chart ----

TGraficoHistorial::TGraficoHistorial(TVentanaHistorial& ventana)
    : QWidget(&ventana), ventana_(ventana) {
  setObjectName(QStringLiteral("Grafico"));
  // Without tracking, moves would arrive only while a button is held and the readout would not
  // follow the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 160);
  // paintEvent fills the whole widget with white itself, so Qt need not clear it before.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TGraficoHistorial::Area() const {
  return rect().adjusted(kMargenIzquierdo, kMargenSuperior, -kMargenDerecho, -kMargenInferior);
}

// The one place where the cursor changes, which keeps the label and the dashed line together.
// Moves within the same minute return at once and cost no repaint.
void TGraficoHistorial::FijarCursor(std::optional<int64_t> minuto) {
  if (cursor_ == minuto) return;
  cursor_ = minuto;
  if (cursor_)
    ventana_.lbPunto->setText(ventana_.TextoEn(*cursor_));
  else
    ventana_.lbPunto->clear();
  update();
}

void TGraficoHistorial::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The thinning depends on how many columns there are.
  ventana_.Recalcular();
}

void TGraficoHistorial::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (Area().contains(p))
    FijarCursor(ventana_.MinutoEnX(p.x()));
  else
    FijarCursor(std::nullopt);
}

void TGraficoHistorial::keyPressEvent(QKeyEvent* e) {
  const int64_t desde = ventana_.desde_, hasta = ventana_.hasta_;
  std::optional<int64_t> destino;
  switch (e->key()) {
    case Qt::Key_Right:
      // From no reading, the first key reads the range's start.
      destino = cursor_ ? ventana_.CambioSiguiente(*cursor_).value_or(hasta) : desde;
      break;
    case Qt::Key_Left:
      // Left begins at the range's end when there is no reading. With no earlier change in the
      // range it stops at the start, as Right stops at the end.
      destino = cursor_ ? ventana_.CambioAnterior(*cursor_).value_or(desde) : hasta;
      break;
    case Qt::Key_Home:
      destino = desde;
      break;
    case Qt::Key_End:
      destino = hasta;
      break;
    default:
      // Other keys are left unaccepted here, so that the base class can pass them on.
      return QWidget::keyPressEvent(e);
  }
  FijarCursor(destino);
  e->accept();
}

void TGraficoHistorial::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  // This clears a reading made with the keys as well.
  FijarCursor(std::nullopt);
}

// Paints back to front: grid, step lines with their latest values, then the cursor, so that the
// reading lies over the rest. It changes no state, which lets ExportarPng render the same picture.
void TGraficoHistorial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRect a = Area();
  const int64_t desde = ventana_.desde_, hasta = ventana_.hasta_;
  const Serie& compra = ventana_.puntosCompra_;
  const Serie& venta = ventana_.puntosVenta_;

  // The legend.
  const QFontMetrics fm = p.fontMetrics();
  int xLeyenda = a.left();
  for (const auto& [nombre, color] : {std::pair{QStringLiteral("COMPRA"), kColorCompra},
                                      std::pair{QStringLiteral("VENTA"), kColorVenta}}) {
    p.fillRect(xLeyenda, 8, 14, 3, color);
    p.setPen(Qt::black);
    p.drawText(xLeyenda + 18, 4 + fm.ascent(), nombre);
    xLeyenda += 18 + fm.horizontalAdvance(nombre) + 16;
  }

  // Without points there is no price scale to build, so the painting ends here with a message and
  // the frame.
  if (compra.empty() && venta.empty()) {
    p.setPen(QColor(90, 90, 90));
    p.drawText(a, Qt::AlignCenter, QStringLiteral("Sin cambios en este período"));
    p.setPen(QColor(200, 200, 200));
    // A one-pixel outline covers one pixel more than the rectangle's size, hence one less each
    // way.
    p.drawRect(a.adjusted(0, 0, -1, -1));
    return;
  }

  // One scale serves both prices, so that the gap between the lines can be read off the grid.
  int32_t menor = INT32_MAX, mayor = INT32_MIN;
  for (const Serie* s : {&compra, &venta})
    for (const auto& e : *s) {
      menor = std::min(menor, e.valor);
      mayor = std::max(mayor, e.valor);
    }
  double bajo = menor, alto = mayor;
  // Some air above and below: 8 % of the span, and at least 1. Prices from 1000 to 1100 give a
  // scale from 992 to 1108. A single price of 1000 gives 999 to 1001, which keeps alto - bajo
  // above zero in the divisions below.
  const double margen = std::max(1.0, (alto - bajo) * 0.08);
  bajo -= margen;
  alto += margen;
  const double ancho = static_cast<double>(std::max<int64_t>(1, hasta - desde));
  auto x = [&](int64_t m) { return a.left() + (m - desde) * a.width() / ancho; };
  auto y = [&](double v) { return a.bottom() - (v - bajo) * a.height() / (alto - bajo); };

  // Grid and axes' labels, at round prices: 1, 2 or 5 times a power of ten apart.
  const double crudo = (alto - bajo) / 4;
  // From 992 to 1108 a quarter is 29: the power is 10, 2.9 falls under 3, and the lines go 20
  // apart from 1000 to 1100. From 999 to 1001 it is 0.5, and the minimum of 1 keeps labels rounded
  // to whole prices from repeating.
  const double potencia = std::pow(10.0, std::floor(std::log10(crudo)));
  const double norma = crudo / potencia;
  const double paso = std::max(1.0, (norma < 1.5 ? 1
                                     : norma < 3 ? 2
                                     : norma < 7 ? 5
                                                 : 10) *
                                        potencia);
  for (double v = std::ceil(bajo / paso) * paso; v <= alto; v += paso) {
    const int yy = static_cast<int>(y(v));
    p.setPen(QColor(225, 225, 225));
    p.drawLine(a.left(), yy, a.right(), yy);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(0, yy - fm.height() / 2, kMargenIzquierdo - 6, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("$%1").arg(qRound64(v)));
  }
  for (int i = 0; i <= 4; ++i) {
    // Multiplied before dividing, so that the last mark is exactly `hasta` and rounding does not
    // add up from mark to mark.
    const int64_t m = desde + (hasta - desde) * i / 4;
    const int xx = static_cast<int>(x(m));
    p.setPen(QColor(235, 235, 235));
    p.drawLine(xx, a.top(), xx, a.bottom());
    const QString t = TVentanaHistorial::EtiquetaTiempo(m, desde, hasta);
    const int w = fm.horizontalAdvance(t);
    p.setPen(QColor(90, 90, 90));
    // Centred on its line but held inside the widget, so that the first and last labels are not
    // cut.
    p.drawText(std::clamp(xx - w / 2, 0, width() - w), a.bottom() + 4 + fm.ascent(), t);
  }
  p.setPen(QColor(200, 200, 200));
  p.drawRect(a.adjusted(0, 0, -1, -1));

  // The latest values' labels, apart even when the two prices are close.
  const auto [yFinCompra, yFinVenta] = TVentanaHistorial::SepararEtiquetas(
      compra.empty() ? 0.0 : y(compra.back().valor), venta.empty() ? 0.0 : y(venta.back().valor),
      compra.empty() || venta.empty() ? 0.0 : fm.height(), fm.height() / 2.0,
      height() - fm.height() / 2.0);

  // Each price as steps: it holds until its next change. The steps are all level or
  // upright, so each is drawn as the 2-pixel bar a 2-pixel pen would lay along it: a
  // few thousand short uprights stroked as one path cost the painter more than the whole
  // reading of a long journal, and filled bars cost next to nothing.
  std::vector<QRectF> barras;
  for (const auto& [serie, color] :
       {std::pair{&compra, kColorCompra}, std::pair{&venta, kColorVenta}}) {
    if (serie->empty()) continue;
    barras.clear();
    // A change adds at most one level bar and one upright.
    barras.reserve(2 * serie->size());
    // Grows the segment by 1 pixel on each side: from (10, 50) to (40, 50) it fills 9 to 41 across
    // and 49 to 51 down. The overlap at the ends closes the corners. Here `a` and `b` are the
    // segment's ends, not the plot's area.
    auto barra = [&](QPointF a, QPointF b) {
      barras.emplace_back(QPointF(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1),
                          QPointF(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
    };
    QPointF punto(x(serie->front().minuto), y(serie->front().valor));
    for (size_t i = 1; i < serie->size(); ++i) {
      const QPointF esquina(x((*serie)[i].minuto), punto.y());
      const QPointF siguiente(esquina.x(), y((*serie)[i].valor));
      barra(punto, esquina);
      // Two points in a row at the same price need no upright between them.
      if (siguiente.y() != esquina.y()) barra(esquina, siguiente);
      punto = siguiente;
    }
    // Set again for each series, because the round mark drawn after the bars turns smoothing on.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRects(barras.data(), static_cast<int>(barras.size()));
    // The latest value, marked at now.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(color, 2));
    const QPointF fin(x(serie->back().minuto), y(serie->back().valor));
    p.setBrush(color);
    p.drawEllipse(fin, 4, 4);
    p.setPen(color);
    // When one series is empty, SepararEtiquetas was asked for a distance of 0, so the 0.0 given
    // as the missing height does not push this label away.
    const double yEtiqueta = serie == &compra ? yFinCompra : yFinVenta;
    // drawText takes the baseline while yEtiqueta is the label's middle, so the text goes about
    // half the ascent lower.
    p.drawText(QPointF(fin.x() + 8, yEtiqueta + fm.ascent() / 2.0 - 1),
               QStringLiteral("$%1").arg(serie->back().valor));
  }

  if (cursor_) {
    const double xx = x(*cursor_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(80, 80, 80), 1, Qt::DashLine));
    p.drawLine(QPointF(xx, a.top()), QPointF(xx, a.bottom()));
    // The marks are looked up in the full history, as TextoEn does, so they agree with the readout
    // even where the lines were thinned.
    for (const auto& [serie, color] : {std::pair{&ventana_.historial_.compra, kColorCompra},
                                       std::pair{&ventana_.historial_.venta, kColorVenta}})
      if (const auto v = ValorEn(*serie, *cursor_)) {
        p.setPen(color);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(xx, y(*v)), 3, 3);
      }
  }
}
