#include "cotizador/Main_u.h"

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
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "cotizador/Accesible.h"
#include "cotizador/Bandeja.h"
#include "cotizador/PaletaFija.h"
#include "cotizador/PanelProgreso.h"
#include "cotizador/Preferencias.h"
#include "cotizador/VentanaHistorial.h"
#include "cotizador/VistaDiario.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/errores.h"
#include "recursos/recursos.h"
#include "ui_Main_u.h"
#include "version_cambiolo.h"

using nucleo::DependenciasCiclo;
using nucleo::Diario;
using nucleo::Precio;

namespace {

constexpr QSize kTamano(352, 357);
// The prices' character height, and the least room left on each side of the box.
constexpr int kAltoPrecio = 24;
constexpr int kMargenPrecio = 6;

// A tooltip or a style sheet set again to the same text still costs a re-polish, a
// repaint or a message to the tray: each is set only when it changes.
void CambiarTooltip(QWidget* w, const QString& texto) {
  if (w->toolTip() != texto) w->setToolTip(texto);
}
void CambiarEstilo(QWidget* w, const QString& estilo) {
  if (w->styleSheet() != estilo) w->setStyleSheet(estilo);
}

}  // namespace

QString TooltipPlano(const QString& texto) {
  // A tooltip that looks like markup is drawn as rich text: a page's "<font size=6>"
  // would be drawn big and red. Such a text is escaped into a paragraph that shows it
  // letter for letter; any other goes on as it is.
  if (!Qt::mightBeRichText(texto)) return texto;
  return Qt::convertFromPlainText(texto, Qt::WhiteSpaceNormal);
}

TMain::TMain(DependenciasMain dependencias, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMain>()),
      dep_(std::move(dependencias)),
      ciclo_(
          [this] {
            DependenciasCiclo d;
            d.carpetaDatos = dep_.carpetaDatos;
            d.carpetaAplicacion = dep_.carpetaAplicacion;
            d.reloj = dep_.reloj;
            d.sonido = dep_.sonido;
            d.almacen = dep_.registro;
            d.avisos = dep_.avisos;
            d.obtener = dep_.obtener;
            // The fetch's result comes back as a queued call, dropped by Qt if the
            // window is gone by then.
            d.encolar = [this](std::function<void()> trabajo) {
              QMetaObject::invokeMethod(this, std::move(trabajo), Qt::QueuedConnection);
            };
            d.direccion = dep_.direccion;
            return d;
          }(),
          *this) {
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

  // A screen of twice the density or more gets the logo drawn at twice the pixels,
  // sharp there, in the same place and size.
  const bool doble = devicePixelRatioF() > 1.0;
  QPixmap logo =
      QPixmap::fromImage(ImagenRecurso(doble ? QStringLiteral("logo@2x") : QStringLiteral("logo")));
  if (doble) logo.setDevicePixelRatio(2.0);
  Image1->setPixmap(logo);
  if (!logo.isNull()) Image1->resize(logo.deviceIndependentSize().toSize());

  for (QLabel* etiqueta : {lbCompra, lbVenta}) {
    QFont grande = etiqueta->font();
    grande.setPixelSize(kAltoPrecio);
    etiqueta->setFont(grande);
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
  // The window's font may be a wider one than Tahoma where Tahoma is missing.
  AjustarAlAncho(lbCredito, 11, 1);
  pb = new TPanelProgreso(BarraEstado);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setGeometry(145, 2, 100, 15);
  lbStatus = new QLabel(BarraEstado);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  lbStatus->setGeometry(245, 0, 88, 19);

  FijarPaletaFija(this);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TMain::Timer1Timer);
  Timer1->start();

  PrepararAgregados();
  PrepararAcceso();
  // The empty bar, how current the prices are, then the journal and the last prices.
  ciclo_.Iniciar();
}

TMain::~TMain() {
  // A program that ends without closing the window (a quit from elsewhere) still
  // keeps its place and says what it could not write.
  ciclo_.Cerrar({x(), y()});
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
  if (e->type() == QEvent::StyleChange) FijarPaletaFija(this);
}

void TMain::Reportar(const QString& mensaje) {
  if (dep_.mostrarError) {
    dep_.mostrarError(mensaje);
    return;
  }
  // Plain text: a failure may quote a page or a user's file, which is not markup.
  QMessageBox caja(QMessageBox::Critical, QCoreApplication::applicationName(), mensaje);
  caja.setTextFormat(Qt::PlainText);
  caja.setTextInteractionFlags(Qt::TextSelectableByMouse);
  caja.exec();
}

void TMain::MostrarError(const std::u16string& mensaje) {
  Reportar(QString::fromStdU16String(mensaje));
}

void TMain::MostrarPrecio(Precio precio, int32_t valor) {
  QLabel* etiqueta = precio == Precio::Compra ? lbCompra : lbVenta;
  etiqueta->setText(QStringLiteral("$") + QString::number(valor));
  AjustarAlAncho(etiqueta, kAltoPrecio, kMargenPrecio);
}

void TMain::MostrarDiario(const Diario& diario) {
  Memo1->Mostrar(diario);
}

void TMain::AgregarAlDiario(const Diario& diario, std::u16string_view) {
  Memo1->Agregado(diario);
}

void TMain::MostrarEstado(const std::u16string& texto, const std::u16string& motivo) {
  lbStatus->setText(QString::fromStdU16String(texto));
  lbStatus->setToolTip(TooltipPlano(QString::fromStdU16String(motivo)));
}

void TMain::MostrarProgreso(int partes, int total) {
  pb->setTotalParts(total);
  pb->setPartsComplete(partes);
}

void TMain::Timer1Timer() {
  ciclo_.Tic();
}

void TMain::setVisible(bool visible) {
  // The kept place is the frame's. Before the window exists, move() takes it as the
  // frame's and the window asks the manager for north-west gravity, so the frame lands
  // there. Once it exists (as it does in showEvent) but is not yet framed, the frame's
  // widths are still unknown and move() puts the client area there: the window would
  // creep by the title bar's height at every start.
  if (visible && !posicionRestaurada_) {
    posicionRestaurada_ = true;
    // A place on a screen that is no longer attached would hide the window.
    if (const auto p = ciclo_.PosicionGuardada())
      if (QGuiApplication::screenAt(QPoint(p->x, p->y) + QPoint(20, 10))) move(p->x, p->y);
  }
  if (visible && enBandeja_) {
    enBandeja_ = false;
    QGuiApplication::setQuitOnLastWindowClosed(true);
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

bool TMain::SigueEnBandeja() const {
  // Hidden with no tray to come back from, the program would run on out of reach.
  return Bandeja && dep_.registro && QSystemTrayIcon::isSystemTrayAvailable() &&
         nucleo::LeerSeguirEnBandeja(*dep_.registro);
}

void TMain::closeEvent(QCloseEvent* e) {
  // Only the user's own close (the frame's button, Alt+F4) hides the window. The tray's
  // "Salir" and an orderly end close it from the program, and end it.
  if (e->spontaneous() && SigueEnBandeja()) {
    e->ignore();
    enBandeja_ = true;
    // With the window hidden, closing the history would be closing the last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    hide();
    return;
  }
  QWidget::closeEvent(e);
  if (!e->isAccepted()) return;
  ciclo_.Cerrar({x(), y()});
  // The program ends with its last window: an open history must not keep it running.
  if (historial_) historial_->close();
  // A hidden window's close ends no loop by itself.
  if (enBandeja_) QCoreApplication::quit();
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
  lbConfirmado->setStyleSheet(EstiloPropio(lbConfirmado, QStringLiteral("color: #5a5a5a;")));
  estiloPrecio_ = lbCompra->styleSheet();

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
}

void TMain::contextMenuEvent(QContextMenuEvent* e) {
  MenuContextual->popup(e->globalPos());
  e->accept();
}

void TMain::MostrarFrescura(const TextosFrescura& t) {
  confirmado_ = QString::fromStdU16String(t.confirmado);
  movimiento_ = QString::fromStdU16String(t.movimiento);
  MostrarConfirmado();
  if (vencidoMostrado_ != t.vencidos) {
    vencidoMostrado_ = t.vencidos;
    QString estilo = estiloPrecio_;
    if (t.vencidos)
      estilo.replace(QStringLiteral("color: black"), QStringLiteral("color: #a0a0a0"));
    for (QLabel* etiqueta : {lbCompra, lbVenta}) etiqueta->setStyleSheet(estilo);
  }
  const QString motivo = TooltipPlano(QString::fromStdU16String(t.motivo));
  for (QLabel* etiqueta : {lbCompra, lbVenta}) CambiarTooltip(etiqueta, motivo);
  if (Bandeja) {
    Bandeja->FijarTooltip(TooltipPlano(QString::fromStdU16String(t.resumen)));
    Bandeja->FijarEstado(t.venta, t.sentido, t.vencidos);
  }
}

void TMain::MostrarPendientes(const std::u16string& aviso) {
  pendientes_ = QString::fromStdU16String(aviso);
  MostrarConfirmado();
}

void TMain::MostrarConfirmado() {
  auto unir = [](const QString& a, const QString& b) {
    return a.isEmpty() ? b : b.isEmpty() ? a : a + QStringLiteral(" · ") + b;
  };
  QString texto = unir(unir(confirmado_, movimiento_), pendientes_);
  // The line keeps its room: the move gives way first (it is in the tray's tooltip and
  // in the alert too), the warning of lines waiting never.
  const bool cabe =
      lbConfirmado->fontMetrics().horizontalAdvance(texto) <= lbConfirmado->contentsRect().width();
  if (!cabe) texto = unir(confirmado_, pendientes_);
  lbConfirmado->setText(texto);
  // Lines waiting in memory are lost if the program is killed: the warning stands out.
  CambiarEstilo(lbConfirmado, EstiloPropio(lbConfirmado, pendientes_.isEmpty()
                                                             ? QStringLiteral("color: #5a5a5a;")
                                                             : QStringLiteral("color: #b00000;")));
  QString tooltip = pendientes_.isEmpty()
                        ? QString()
                        : pendientes_ + QStringLiteral(": ") +
                              QString::fromStdU16String(ciclo_.Registro().ArchivoDiario());
  if (!cabe && !movimiento_.isEmpty())
    tooltip = unir(QStringLiteral("VENTA ") + movimiento_, tooltip);
  CambiarTooltip(lbConfirmado, tooltip);
}

void TMain::ActualizarAhora() {
  // The next tick a whole second after the refresh starts, like every later one.
  if (ciclo_.ActualizarAhora() && Timer1->isActive()) Timer1->start();
}

void TMain::AbrirPreferencias() {
  if (!dep_.registro) return;
  OpcionesPreferencias opciones;
  opciones.hayBandeja = Bandeja && QSystemTrayIcon::isSystemTrayAvailable();
  opciones.inicio = InicioDeCambiolo();
  TPreferencias dialogo(*dep_.registro, this, std::move(opciones));
  if (dialogo.exec() == QDialog::Accepted) AplicarPreferencias();
}

void TMain::AplicarPreferencias() {
  // A new address is fetched at once; the next tick a whole second after, as for
  // "Actualizar ahora".
  if (ciclo_.AplicarPreferencias() && Timer1->isActive()) Timer1->start();
}

void TMain::AbrirHistorial() {
  if (!historial_) {
    // A window of its own, not a child: it may stay open beside the fixed main window.
    historial_ = std::make_unique<TVentanaHistorial>(ciclo_.Registro().ArchivoDiario(), dep_.reloj);
    // The journal this window holds, when the file is still that version: no second read.
    historial_->TomarBytesDe([this] { return ciclo_.Registro().BytesDelArchivoDiario(); });
  }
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

// ---- Keyboard and assistive technologies ----

void TMain::PrepararAcceso() {
  InstalarAccesibilidad();
  setAccessibleName(QStringLiteral("Cambiolo"));
  setAccessibleDescription(
      QStringLiteral("Cotización del dólar: compra, venta y diario de cambios"));
  Image1->setAccessibleName(QStringLiteral("Logotipo de Cambiolo"));
  ui_->Panel1->setAccessibleName(QStringLiteral("Compra"));
  ui_->Panel2->setAccessibleName(QStringLiteral("Venta"));
  NombrarValor(lbCompra, QStringLiteral("Precio de compra"));
  NombrarValor(lbVenta, QStringLiteral("Precio de venta"));
  NombrarValor(lbConfirmado, QStringLiteral("Confirmación de los precios"));
  NombrarValor(lbStatus, QStringLiteral("Estado de la actualización"));
  Memo1->setAccessibleName(QStringLiteral("Diario de cambios de precio"));
  Memo1->setAccessibleDescription(
      QStringLiteral("Cada cambio de precio anotado, el más reciente al final"));
  BarraEstado->setAccessibleName(QStringLiteral("Barra de estado"));
  pb->setAccessibleName(QStringLiteral("Tiempo hasta la próxima actualización"));

  // F5 and the menus' "Actualizar ahora" are one action; the shortcut shows in them.
  acActualizar->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(acActualizar);
  // The menu key opens a context menu through the toolkit; Shift+F10, its other key on
  // most desktops, does not by itself.
  auto* menu = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  connect(menu, &QShortcut::activated, this, &TMain::MenuDesdeTeclado);
  // The journal is 40 % of the window: its menu offers the program's actions too.
  Memo1->FijarAccionesMenu({acActualizar, acPreferencias, acHistorial, acAcercaDe});
}

void TMain::MenuDesdeTeclado() {
  QWidget* destino = focusWidget() ? focusWidget() : this;
  const QPoint dentro = destino->rect().center();
  QContextMenuEvent e(QContextMenuEvent::Keyboard, dentro, destino->mapToGlobal(dentro));
  // Not taken there, it goes up to the window, whose menu then opens.
  QApplication::sendEvent(destino, &e);
}
