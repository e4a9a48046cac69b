#include "Main_u.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Bandeja.h"
#include "Funcion_u.h"
#include "HTTP.h"
#include "PanelProgreso.h"
#include "Preferencias.h"
#include "VentanaHistorial.h"
#include "VistaDiario.h"
#include "errores.h"
#include "recursos.h"
#include "registro.h"
#include "texto.h"
#include "ui_Main_u.h"
#include "version_cambiolo.h"

namespace {

constexpr int32_t kSegundosLectura = 5;
constexpr int kTicsEntreActualizaciones = 60;
constexpr char16_t kSubrutaPosicion[] = u"Main";
constexpr QSize kTamano(352, 357);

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

std::u16string DireccionCotizacion(const plataforma::AlmacenRegistro* registro) {
  if (const char* url = std::getenv("CAMBIOLO_URL"); url && *url) return plataforma::DesdeUtf8(url);
  if (registro)
    if (std::u16string guardada = DireccionGuardada(*registro); !guardada.empty()) return guardada;
  return plataforma::DesdeUtf8(CAMBIOLO_URL_COTIZACION);
}

TMain::TMain(DependenciasMain dependencias, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMain>()),
      dep_(std::move(dependencias)),
      registro_({dep_.carpetaDatos, dep_.reloj, dep_.sonido}, *this),
      frescura_(dep_.reloj, kTicsEntreActualizaciones) {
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
  setFixedSize(kTamano);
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
  // The panes sit at 0, 145 and 245, flush with each other: placed by hand, since the
  // status bar's own layout puts margins and spacing around the widgets it is given.
  lbCredito = new QLabel(QStringLiteral("Desarrollado por korvex"), BarraEstado);
  lbCredito->setGeometry(0, 0, 145, 19);
  pb = new TPanelProgreso(BarraEstado);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setGeometry(145, 2, 100, 15);
  lbStatus = new QLabel(BarraEstado);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  lbStatus->setGeometry(245, 0, 88, 19);

  FijarColores();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
  Timer1->start();

  PrepararAgregados();

  try {
    FormCreate();
  } catch (const std::exception& e) {
    Reportar(QString::fromUtf8(e.what()));
  }
}

TMain::~TMain() {
  CancelarActualizacion();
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
  if (e->type() == QEvent::WindowStateChange) {
    // The window has no larger state: once maximised (or made full screen) by the frame
    // or the desktop, it asks to be normal again, and takes its fixed size back there.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
      LiberarTamano();
      PedirTamanoNormal();
    } else {
      VolverATamanoFijo();
    }
  }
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
  // Ticks that come while a refresh fetches do not count towards the next one.
  if (actualizando_) return;
  pb->setPartsComplete(pb->PartsComplete() + 1);
  if (pb->PartsComplete() != pb->TotalParts()) return;
  Actualizar();
}

// What the fetch on the worker thread hands back to the window's thread.
struct TMain::Obtenido {
  std::u16string pagina;
  std::string fallo;  // empty: the page came
  bool cancelada = false;
};

void TMain::Actualizar() {
  actualizando_ = true;
  // Journal lines a full disk held back get another try at every refresh.
  registro_.GrabarPendientes();
  lbStatus->setText(QStringLiteral("Actualizando..."));
  cancelacion_ = std::make_unique<CancelacionObtencion>();
  OpcionesObtencion opciones;
  opciones.segundosLectura = kSegundosLectura;
  opciones.segundosConexion = kSegundosLectura;
  opciones.cancelacion = cancelacion_.get();
  // Only the fetch leaves the window's thread: the settings file, the journal, the
  // labels and the sound are recorded back on it, in their usual order.
  trabajador_ = std::thread([this, direccion = dep_.direccion, opciones] {
    Obtenido o;
    try {
      o.pagina = ObtenerPagina(direccion, opciones);
    } catch (const ErrorCancelada&) {
      o.cancelada = true;
    } catch (const std::exception& e) {
      o.fallo = e.what();
    } catch (...) {
      o.fallo = "unknown failure";
    }
    // Queued to the window: dropped by Qt if the window is gone by then.
    QMetaObject::invokeMethod(
        this, [this, o = std::move(o)]() mutable { TerminarActualizacion(std::move(o)); },
        Qt::QueuedConnection);
  });
}

void TMain::TerminarActualizacion(Obtenido o) {
  if (trabajador_.joinable()) trabajador_.join();
  cancelacion_.reset();
  if (!o.cancelada) {
    try {
      if (!o.fallo.empty()) throw plataforma::Error(o.fallo);
      if (DiagnosticoActivo()) GrabarArchivo(dep_.carpetaAplicacion + u"/rta.raw", o.pagina);
      LeerPrecios(o.pagina);
      lbStatus->setText(QString());
      ultimoFallo_.clear();
    } catch (const std::exception& e) {
      // The status shows only "Error"; why stays in its tooltip and on standard error.
      lbStatus->setText(QStringLiteral("Error"));
      ultimoFallo_ = QString::fromUtf8(e.what());
      std::fprintf(stderr, "Cambiolo: %s\n", e.what());
    }
    lbStatus->setToolTip(ultimoFallo_);
  }
  actualizando_ = false;
  pb->setPartsComplete(0);
  pb->setTotalParts(kTicsEntreActualizaciones);
  emit ActualizacionTerminada();
}

void TMain::CancelarActualizacion() {
  if (!trabajador_.joinable()) return;
  cancelacion_->Cancelar();
  trabajador_.join();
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
  if (visible && windowHandle() && !vigilaEstado_) {
    vigilaEstado_ = true;
    // Under Wayland the toolkit draws the frame, with a maximise button it offers
    // whatever the window's flags, and pressing it asks the compositor for the
    // maximised state straight from the platform window. The compositor then sets the
    // size of its screen, and a window that commits another size is cut off with a
    // protocol error: the fixed size is lifted at once, before that answer comes.
    connect(windowHandle(), &QWindow::windowStateChanged, this, [this](Qt::WindowState estado) {
      if (estado == Qt::WindowMaximized || estado == Qt::WindowFullScreen) LiberarTamano();
    });
  }
}

void TMain::LiberarTamano() {
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Once the desktop has made the window larger (the maximised state is in force, not
// only asked for), asks it to be normal again.
void TMain::PedirTamanoNormal() {
  QTimer::singleShot(0, this, [this] {
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && size() != kTamano)
      showNormal();
  });
}

// Only once the desktop has given the window its own size back: shrinking it first
// would hand a Wayland compositor a frame of another size while it still holds the
// window maximised.
void TMain::VolverATamanoFijo() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (size() == kTamano && maximumSize() != kTamano) setFixedSize(kTamano);
}

void TMain::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    PedirTamanoNormal();
  else
    VolverATamanoFijo();
}

void TMain::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  if (!e->isAccepted()) return;
  // A fetch under way is given up at once: the program ends without waiting for it.
  CancelarActualizacion();
  GuardarPosicion();
  CerrarDiario();
  // The program ends with its last window: an open history must not keep it running.
  if (historial_) historial_->close();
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

// ---- Additions to the classic window: freshness, alerts, tray, menus and preferences ----

void TMain::PrepararAgregados() {
  lbConfirmado = new QLabel(this);
  lbConfirmado->setObjectName(QStringLiteral("lbConfirmado"));
  // In the gap between the price boxes and the journal.
  lbConfirmado->setGeometry(11, 170, 330, 13);
  lbConfirmado->setAlignment(Qt::AlignCenter);
  lbConfirmado->setPalette(PaletaFija());
  // A grey that is still dark: the window's texts stay readable on its white.
  lbConfirmado->setStyleSheet(QStringLiteral("color: #5a5a5a;"));
  estiloPrecio_ = lbCompra->styleSheet();
  connect(Timer1, &QTimer::timeout, this, &TMain::RevisarFrescura);

  if (dep_.registro) ajustes_ = LeerAjustesAviso(*dep_.registro);

  acActualizar = new QAction(QStringLiteral("Actualizar ahora"), this);
  connect(acActualizar, &QAction::triggered, this, &TMain::ActualizarAhora);
  acPreferencias = new QAction(QStringLiteral("Preferencias…"), this);
  acPreferencias->setEnabled(dep_.registro != nullptr);
  connect(acPreferencias, &QAction::triggered, this, &TMain::AbrirPreferencias);
  acHistorial = new QAction(QStringLiteral("Historial…"), this);
  connect(acHistorial, &QAction::triggered, this, &TMain::AbrirHistorial);
  acAcercaDe = new QAction(QStringLiteral("Acerca de"), this);
  connect(acAcercaDe, &QAction::triggered, this, &TMain::AcercaDe);
  // Popups of their own, not children: they take the desktop's look, not the window's.
  menuContextual_ = std::make_unique<QMenu>();
  MenuContextual = menuContextual_.get();
  MenuContextual->setObjectName(QStringLiteral("MenuContextual"));
  MenuContextual->addActions({acActualizar, acPreferencias, acHistorial});
  MenuContextual->addSeparator();
  MenuContextual->addAction(acAcercaDe);

  if (dep_.bandeja) Bandeja = new TBandeja(*this, acActualizar, acPreferencias, acHistorial);
  RevisarFrescura();
}

void TMain::contextMenuEvent(QContextMenuEvent* e) {
  MenuContextual->popup(e->globalPos());
  e->accept();
}

void TMain::MostrarLectura(const LecturaPagina& lectura) {
  if (lectura.compra) ultimaCompra_ = lectura.compra->ahora;
  if (lectura.venta) ultimaVenta_ = lectura.venta->ahora;
  frescura_.Anotar(lectura);
  RevisarFrescura();
  if (dep_.avisos)
    if (const auto aviso = DecidirAviso(lectura, ajustes_)) dep_.avisos->Avisar(*aviso);
}

void TMain::RevisarFrescura() {
  const Frescura f = frescura_.Estado();
  const plataforma::FechaHora hoy = dep_.reloj->Ahora();
  lbConfirmado->setText(QString::fromStdU16String(TextoConfirmado(f, hoy)));
  const QString motivo = QString::fromStdU16String(TextoVencido(f, hoy));
  const bool vencido = f.estado != EstadoFrescura::Vigente;
  if (vencidoMostrado_ != vencido) {
    vencidoMostrado_ = vencido;
    QString estilo = estiloPrecio_;
    if (vencido) estilo.replace(QStringLiteral("color: black"), QStringLiteral("color: #a0a0a0"));
    for (QLabel* etiqueta : {lbCompra, lbVenta}) etiqueta->setStyleSheet(estilo);
  }
  for (QLabel* etiqueta : {lbCompra, lbVenta}) etiqueta->setToolTip(motivo);
  if (Bandeja)
    Bandeja->FijarTooltip(
        QString::fromStdU16String(TextoResumen(ultimaCompra_, ultimaVenta_, f, hoy)));
}

void TMain::ActualizarAhora() {
  if (actualizando_) return;
  // The tick handler runs the refresh when this tick completes the count, and starts
  // the count again after it.
  pb->setPartsComplete(pb->TotalParts() - 1);
  if (Timer1->isActive()) Timer1->start();
  Timer1Timer();
}

void TMain::AbrirPreferencias() {
  if (!dep_.registro) return;
  TPreferencias dialogo(*dep_.registro, this);
  if (dialogo.exec() == QDialog::Accepted) AplicarPreferencias();
}

void TMain::AplicarPreferencias() {
  if (!dep_.registro) return;
  dep_.direccion = DireccionCotizacion(dep_.registro);
  ajustes_ = LeerAjustesAviso(*dep_.registro);
}

void TMain::AbrirHistorial() {
  if (!historial_)
    // A window of its own, not a child: it may stay open beside the fixed main window.
    historial_ = std::make_unique<TVentanaHistorial>(dep_.carpetaDatos + u"/memo.txt", dep_.reloj);
  historial_->Recargar();
  historial_->setWindowState(historial_->windowState() & ~Qt::WindowMinimized);
  historial_->show();
  historial_->raise();
  historial_->activateWindow();
}

void TMain::AcercaDe() {
  QMessageBox::about(this, QStringLiteral("Acerca de Cambiolo"),
                     QStringLiteral("<b>Cambiolo</b> %1<p>La cotización del dólar, compra y "
                                    "venta, con cada cambio anotado.</p><p>Desarrollado por "
                                    "korvex</p>")
                         .arg(QStringLiteral(CAMBIOLO_VERSION)));
}
