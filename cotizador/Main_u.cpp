#include "Main_u.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Funcion_u.h"
#include "HTTP.h"
#include "PanelProgreso.h"
#include "VistaDiario.h"
#include "recursos.h"
#include "registro.h"
#include "texto.h"
#include "ui_Main_u.h"

namespace {

constexpr int32_t kSegundosLectura = 5;
constexpr int kTicsEntreActualizaciones = 60;
constexpr char16_t kSubrutaPosicion[] = u"Main";

// Black on white with the light greys of the classic look for bevels, scroll bars and
// the progress bar's trough, in every state of the window.
QPalette PaletaFija() {
  QPalette p(/*windowText*/ Qt::black, /*button*/ QColor(239, 239, 239), /*light*/ Qt::white,
             /*dark*/ QColor(159, 159, 159), /*mid*/ QColor(184, 184, 184), /*text*/ Qt::black,
             /*brightText*/ Qt::white, /*base*/ Qt::white, /*window*/ Qt::white);
  p.setColor(QPalette::Midlight, QColor(202, 202, 202));
  p.setColor(QPalette::Shadow, QColor(118, 118, 118));
  p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
  p.setColor(QPalette::Highlight, QColor(48, 140, 198));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0, 0, 255));
  p.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
  for (auto rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, rol, QColor(120, 120, 120));
  return p;
}

}  // namespace

std::u16string DireccionCotizacion() {
  if (const char* url = std::getenv("CAMBIOLO_URL"); url && *url) return plataforma::DesdeUtf8(url);
  return plataforma::DesdeUtf8(CAMBIOLO_URL_COTIZACION);
}

TMain::TMain(DependenciasMain dependencias, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMain>()),
      dep_(std::move(dependencias)),
      registro_({dep_.carpetaDatos, dep_.reloj, dep_.sonido}, *this) {
  ui_->setupUi(this);
  Image1 = ui_->Image1;
  lbCompra = ui_->lbCompra;
  lbVenta = ui_->lbVenta;
  Memo1 = ui_->Memo1;

  setWindowTitle(QString::fromUtf8(CAMBIOLO_TITULO_SITIO));
  // A fixed dialog-like frame: system menu and minimise, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(352, 357);
  QFont fuente(QStringLiteral("Tahoma"));
  fuente.setPixelSize(11);
  setFont(fuente);

  const QPixmap logo(RutaRecurso(QStringLiteral("logo")));
  Image1->setPixmap(logo);
  if (!logo.isNull()) Image1->resize(logo.size());

  for (QLabel* etiqueta : {lbCompra, lbVenta}) {
    auto* sombra = new QGraphicsDropShadowEffect(etiqueta);
    sombra->setOffset(2, 2);
    sombra->setBlurRadius(2);
    sombra->setColor(QColor(128, 128, 128));
    etiqueta->setGraphicsEffect(sombra);
  }

  BarraEstado = new QStatusBar(this);
  BarraEstado->setSizeGripEnabled(false);
  BarraEstado->setGeometry(0, 357 - 19, 352, 19);
  BarraEstado->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
  lbCredito = new QLabel(QStringLiteral("Desarrollado por korvex"), BarraEstado);
  lbCredito->setFixedWidth(145);
  pb = new TPanelProgreso(BarraEstado);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setFixedSize(100, 15);
  lbStatus = new QLabel(BarraEstado);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  lbStatus->setFixedWidth(88);
  BarraEstado->addWidget(lbCredito);
  BarraEstado->addWidget(pb);
  BarraEstado->addWidget(lbStatus);

  FijarColores();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
  Timer1->start();

  try {
    FormCreate();
  } catch (const std::exception& e) {
    Reportar(QString::fromUtf8(e.what()));
  }
}

TMain::~TMain() {
  if (!posicionGuardada_) GuardarPosicion();
  // A program that ends without closing the window (a quit from elsewhere) still
  // says what it could not write.
  if (!diarioCerrado_) CerrarDiario();
}

void TMain::FijarColores() {
  // The window's look is fixed, white with dark texts, on any desktop: a dark theme
  // would otherwise give its light text colours to the controls that do not set their
  // own, on the white fill. Each control gets the palette itself, because the theme's
  // palettes for single widget classes, and a parent with a style sheet (the status
  // bar), stop a parent's palette from reaching its children.
  const QPalette fija = PaletaFija();
  setPalette(fija);
  for (QWidget* hijo : findChildren<QWidget*>()) hijo->setPalette(fija);
}

void TMain::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A new style repolishes the status bar's controls through its style sheet, which
  // gives them the theme's palette again.
  if (e->type() == QEvent::StyleChange) FijarColores();
}

void TMain::Reportar(const QString& mensaje) {
  if (dep_.mostrarError)
    dep_.mostrarError(mensaje);
  else
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), mensaje);
}

void TMain::FormCreate() {
  registro_.Cargar();
}

void TMain::MostrarPrecio(Precio precio, int32_t valor) {
  QLabel* etiqueta = precio == Precio::Compra ? lbCompra : lbVenta;
  etiqueta->setText(QStringLiteral("$") + QString::number(valor));
}

void TMain::MostrarDiario(const Diario& diario) {
  Memo1->Mostrar(diario);
}

void TMain::AgregarAlDiario(const Diario& diario, std::u16string_view) {
  Memo1->Agregado(diario);
}

void TMain::CerrarDiario() {
  diarioCerrado_ = true;
  if (registro_.GrabarPendientes()) return;
  const auto& lineas = registro_.LineasPendientes();
  const QString archivo = QString::fromStdU16String(registro_.ArchivoDiario());
  const QString mensaje =
      lineas.size() == 1
          ? QStringLiteral(
                "No se pudo escribir 1 línea del diario en \"%1\"; queda copiada en la "
                "salida de errores.")
                .arg(archivo)
          : QStringLiteral(
                "No se pudieron escribir %1 líneas del diario en \"%2\"; quedan copiadas "
                "en la salida de errores.")
                .arg(lineas.size())
                .arg(archivo);
  std::string salida = (mensaje + QLatin1Char('\n')).toLocal8Bit().toStdString();
  for (const auto& l : lineas) salida += plataforma::AAnsi(l) + "\n";
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
  Reportar(mensaje);
}

void TMain::Timer1Timer() {
  // The refresh lets waiting events through before it blocks; a tick that slips in
  // then must not count towards the next refresh.
  if (actualizando_) return;
  pb->setPartsComplete(pb->PartsComplete() + 1);
  if (pb->PartsComplete() != pb->TotalParts()) return;
  actualizando_ = true;
  Actualizar();
  actualizando_ = false;
  pb->setPartsComplete(0);
  pb->setTotalParts(kTicsEntreActualizaciones);
}

void TMain::Actualizar() {
  registro_.GrabarPendientes();
  lbStatus->setText(QStringLiteral("Actualizando..."));
  QCoreApplication::processEvents();
  try {
    const std::u16string pagina = ObtenerPagina(dep_.direccion, kSegundosLectura);
    if (DiagnosticoActivo()) GrabarArchivo(dep_.carpetaAplicacion + u"/rta.raw", pagina);
    LeerPrecios(pagina);
    lbStatus->setText(QString());
  } catch (...) {
    // A failed refresh shows only this; the next one comes at its usual time.
    lbStatus->setText(QStringLiteral("Error"));
  }
}

void TMain::setVisible(bool visible) {
  // The kept place is the frame's. Before the window exists, move() takes it as the
  // frame's and the window asks the manager for north-west gravity, so the frame lands
  // there. Once it exists (as it does in showEvent) but is not yet framed, the frame's
  // widths are still unknown and move() puts the client area there: the window would
  // creep by the title bar's height at every start.
  if (visible && !posicionRestaurada_) {
    posicionRestaurada_ = true;
    RestaurarPosicion();
  }
  QWidget::setVisible(visible);
}

void TMain::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (!e->isAccepted()) return;
  GuardarPosicion();
  CerrarDiario();
}

void TMain::RestaurarPosicion() {
  if (!dep_.registro) return;
  try {
    const int32_t x = dep_.registro->LeerEntero(kSubrutaPosicion, u"Left", INT32_MIN);
    const int32_t y = dep_.registro->LeerEntero(kSubrutaPosicion, u"Top", INT32_MIN);
    if (x == INT32_MIN || y == INT32_MIN) return;
    // A place on a screen that is no longer attached would hide the window.
    if (!QGuiApplication::screenAt(QPoint(x, y) + QPoint(20, 10))) return;
    move(x, y);
  } catch (const std::exception& ex) {
    Reportar(QString::fromUtf8(ex.what()));
  }
}

void TMain::GuardarPosicion() {
  posicionGuardada_ = true;
  if (!dep_.registro) return;
  try {
    dep_.registro->EscribirEntero(kSubrutaPosicion, u"Left", x());
    dep_.registro->EscribirEntero(kSubrutaPosicion, u"Top", y());
  } catch (const std::exception& ex) {
    Reportar(QString::fromUtf8(ex.what()));
  }
}
