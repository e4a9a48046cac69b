#include "cotizador/qt/Main_u.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMoveEvent>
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

#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "cotizador/qt/Accesible.h"
#include "cotizador/qt/Bandeja.h"
#include "cotizador/qt/Calculadora.h"
#include "cotizador/qt/PaletaFija.h"
#include "cotizador/qt/PanelProgreso.h"
#include "cotizador/qt/Preferencias.h"
#include "cotizador/qt/VentanaCotizaciones.h"
#include "cotizador/qt/VentanaHistorial.h"
#include "cotizador/qt/VistaDiario.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/errores.h"
#include "recursos/qt/recursos.h"
#include "ui_Main_u.h"
#include "version_cambiolo.h"

using cotizador::nucleo::DependenciasCiclo;
using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;
namespace pr = cotizador::nucleo::presentacion;

namespace {

QString Q(std::u16string_view texto) {
  return QString::fromStdU16String(std::u16string(texto));
}

QColor Color(pr::Rgb c) {
  return QColor(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

// A style sheet's colour rule for a colour of the model.
QString ReglaColor(pr::Rgb c) {
  return QStringLiteral("color: %1;").arg(Color(c).name());
}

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

// Runs `accion` once, after `ventana` is first exposed: mapped, and so placed by the
// desktop.
class TrasExponerse : public QObject {
 public:
  TrasExponerse(QWindow* ventana, std::function<void()> accion)
      : QObject(ventana), accion_(std::move(accion)) {
    ventana->installEventFilter(this);
  }
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() == QEvent::Expose && static_cast<QWindow*>(objeto)->isExposed()) {
      objeto->removeEventFilter(this);
      // After the expose has been handled, with whatever the desktop sent before it.
      QTimer::singleShot(0, objeto, std::move(accion_));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> accion_;
};

void AlExponerse(QWindow* ventana, std::function<void()> accion) {
  if (ventana->isExposed()) {
    QTimer::singleShot(0, ventana, std::move(accion));
    return;
  }
  new TrasExponerse(ventana, std::move(accion));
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
  // Before the controls exist, which then measure their text in it from the start.
  const FamiliasVentana familias = FamiliasVentanaPrincipal(11);
  QFont fuente(familias.texto);
  fuente.setPixelSize(11);
  setFont(fuente);
  ui_->setupUi(this);
  Image1 = ui_->Image1;
  lbCompra = ui_->lbCompra;
  lbVenta = ui_->lbVenta;
  Memo1 = ui_->Memo1;
  ui_->lbTituloCompra->setText(Q(pr::kTituloCompra));
  ui_->lbTituloVenta->setText(Q(pr::kTituloVenta));

  setWindowTitle(QString::fromUtf8(CAMBIOLO_TITULO_SITIO));
  // A fixed dialog-like frame: system menu and minimise, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kTamano);
  for (QLabel* etiqueta : {ui_->lbTituloCompra, ui_->lbTituloVenta, lbCompra, lbVenta}) {
    QFont f = etiqueta->font();
    f.setFamilies({familias.precios});
    etiqueta->setFont(f);
  }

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
    sombra->setColor(Color(pr::kColorSombra));
    etiqueta->setGraphicsEffect(sombra);
  }

  BarraEstado = new QStatusBar(this);
  BarraEstado->setSizeGripEnabled(false);
  BarraEstado->setGeometry(0, 357 - 19, 352, 19);
  BarraEstado->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
  // The panes sit at 0, 145 and 245, flush with each other: placed by hand, since the
  // status bar's own layout puts margins and spacing around the widgets it is given.
  lbCredito = new QLabel(Q(pr::kCredito), BarraEstado);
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
  etiqueta->setText(QString::fromStdU16String(pr::TextoPrecio(valor)));
  AjustarAlAncho(etiqueta, kAltoPrecio, kMargenPrecio);
  SeguirCalculadora();
}

void TMain::MostrarDiario(const Diario& diario) {
  Memo1->Mostrar(diario);
  // The open history follows the journal: a new one is read again, a line is added.
  if (historial_) historial_->RecargarDe(diario.Bytes());
}

void TMain::AgregarAlDiario(const Diario& diario, std::u16string_view agregado) {
  Memo1->Agregado(diario);
  if (historial_) historial_->Agregar(agregado);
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
    if (const auto p = ciclo_.PosicionGuardada()) {
      // Not framed yet: the frame's widths count once it is (moveEvent).
      if (const auto lugar = pr::LugarDeLaVentana({p->x, p->y, width(), height()}, Pantallas())) {
        move(lugar->x, lugar->y);
        revisarLugar_ = true;
      }
    }
  }
  if (visible && enBandeja_) {
    enBandeja_ = false;
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }
  QWidget::setVisible(visible);
  // A first start with no page set: the preferences come up by themselves, once, over
  // the window. Not before the window is on the screen: until the desktop has placed it,
  // the dialog would be centred over a place the window is not at.
  if (visible && dep_.registro && windowHandle() && ciclo_.PedirPaginaUnaVez())
    AlExponerse(windowHandle(), [this] { AbrirPreferencias(); });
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

std::vector<pr::Rectangulo> TMain::Pantallas() {
  std::vector<pr::Rectangulo> pantallas;
  for (const QScreen* pantalla : QGuiApplication::screens()) {
    const QRect g = pantalla->availableGeometry();
    pantallas.push_back({g.x(), g.y(), g.width(), g.height()});
  }
  return pantallas;
}

// The kept place was checked with the window's own size, as the frame's widths are known
// only once the window manager has framed it: then the whole frame is brought inside,
// once. Later moves are the user's.
void TMain::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!revisarLugar_) return;
  const QRect marco = frameGeometry();
  if (marco.size() == size()) return;  // not framed yet
  revisarLugar_ = false;
  const auto lugar =
      pr::LugarDeLaVentana({marco.x(), marco.y(), marco.width(), marco.height()}, Pantallas());
  if (lugar && (lugar->x != marco.x() || lugar->y != marco.y())) move(lugar->x, lugar->y);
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

void TMain::OtroArranque() {
  if (pr::DecidirOtroArranque(enBandeja_) != pr::AnteOtroArranque::MostrarVentana) return;
  show();
  raise();
  activateWindow();
}

bool TMain::SigueEnBandeja(bool delUsuario) const {
  // Hidden with no tray to come back from, the program would run on out of reach.
  return pr::DecidirCierre(
             delUsuario, dep_.registro && cotizador::nucleo::LeerSeguirEnBandeja(*dep_.registro),
             Bandeja && QSystemTrayIcon::isSystemTrayAvailable()) == pr::AlCerrar::OcultarEnBandeja;
}

void TMain::closeEvent(QCloseEvent* e) {
  // Only the user's own close (the frame's button, Alt+F4) hides the window. The tray's
  // "Salir" and an orderly end close it from the program, and end it.
  if (SigueEnBandeja(e->spontaneous())) {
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
  if (cotizaciones_) cotizaciones_->close();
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
  // Its own font, not the window's inherited: a change of its style sheet (the warning's
  // red) would otherwise give it the application's, wider than the one it was measured in.
  lbConfirmado->setFont(font());
  lbConfirmado->setPalette(PaletaFija());
  // A grey that is still dark: the window's texts stay readable on its white.
  lbConfirmado->setStyleSheet(EstiloPropio(lbConfirmado, ReglaColor(pr::kColorLinea)));
  estiloPrecio_ = lbCompra->styleSheet();

  acActualizar = new QAction(Q(pr::TextoDe(pr::Accion::Actualizar)), this);
  connect(acActualizar, &QAction::triggered, this, &TMain::ActualizarAhora);
  acPreferencias = new QAction(Q(pr::TextoDe(pr::Accion::Preferencias)), this);
  acPreferencias->setEnabled(dep_.registro != nullptr);
  connect(acPreferencias, &QAction::triggered, this, &TMain::AbrirPreferencias);
  acHistorial = new QAction(Q(pr::TextoDe(pr::Accion::Historial)), this);
  connect(acHistorial, &QAction::triggered, this, &TMain::AbrirHistorial);
  acCalculadora = new QAction(Q(pr::TextoDe(pr::Accion::Calculadora)), this);
  connect(acCalculadora, &QAction::triggered, this, &TMain::AbrirCalculadora);
  acAcercaDe = new QAction(Q(pr::TextoDe(pr::Accion::AcercaDe)), this);
  connect(acAcercaDe, &QAction::triggered, this, &TMain::AcercaDe);
  acCotizaciones = new QAction(Q(pr::TextoDe(pr::Accion::Cotizaciones)), this);
  connect(acCotizaciones, &QAction::triggered, this, &TMain::AbrirCotizaciones);
  // Popups of their own, not children: they take the desktop's look, not the window's.
  menuContextual_ = std::make_unique<QMenu>();
  MenuContextual = menuContextual_.get();
  MenuContextual->setObjectName(QStringLiteral("MenuContextual"));

  if (dep_.bandeja)
    Bandeja = new TBandeja(*this, acActualizar, acPreferencias, acHistorial, acCotizaciones,
                           acCalculadora);
  ConstruirMenus();
}

void TMain::ConstruirMenus() {
  MenuContextual->clear();
  for (const pr::EntradaMenu& e : pr::MenuVentana(conCotizaciones_)) {
    if (e.accion == pr::Accion::Separador)
      MenuContextual->addSeparator();
    else
      MenuContextual->addAction(Accion(e.accion));
  }
  // The journal is 40 % of the window: its menu offers the program's actions too.
  QList<QAction*> acciones;
  for (const pr::EntradaMenu& e : pr::MenuVentana(conCotizaciones_))
    if (QAction* a = Accion(e.accion)) acciones.push_back(a);
  Memo1->FijarAccionesMenu(acciones);
  if (Bandeja) Bandeja->FijarMenu(conCotizaciones_);
}

void TMain::MostrarCotizaciones(const std::vector<cotizador::nucleo::EstadoCotizacion>& c) {
  if (!c.empty() != conCotizaciones_) {
    conCotizaciones_ = !c.empty();
    ConstruirMenus();
  }
  if (!cotizaciones_) return;
  if (c.empty())
    cotizaciones_->close();
  else
    cotizaciones_->Mostrar(c);
}

void TMain::AbrirCotizaciones() {
  if (ciclo_.Cotizaciones().empty()) return;
  if (!cotizaciones_) cotizaciones_ = std::make_unique<TVentanaCotizaciones>();
  cotizaciones_->Mostrar(ciclo_.Cotizaciones());
  cotizaciones_->setWindowState(cotizaciones_->windowState() & ~Qt::WindowMinimized);
  cotizaciones_->show();
  cotizaciones_->raise();
  cotizaciones_->activateWindow();
}

void TMain::contextMenuEvent(QContextMenuEvent* e) {
  MenuContextual->popup(e->globalPos());
  e->accept();
}

void TMain::MostrarFrescura(const TextosFrescura& t) {
  frescura_ = t;
  SeguirCalculadora();
  confirmado_ = QString::fromStdU16String(t.confirmado);
  movimiento_ = QString::fromStdU16String(t.movimiento);
  motivoBreve_ = QString::fromStdU16String(t.motivoBreve);
  MostrarConfirmado();
  if (vencidoMostrado_ != t.vencidos) {
    vencidoMostrado_ = t.vencidos;
    QString estilo = estiloPrecio_;
    if (t.vencidos)
      estilo.replace(QStringLiteral("color: black;"), ReglaColor(pr::kColorPrecioVencido));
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
  const int ancho = lbConfirmado->contentsRect().width();
  const QFontMetrics medida = lbConfirmado->fontMetrics();
  const pr::Linea linea = pr::ComponerLinea(
      {confirmado_.toStdU16String(), movimiento_.toStdU16String(), pendientes_.toStdU16String(),
       ciclo_.Registro().ArchivoDiario(), motivoBreve_.toStdU16String()},
      [&](std::u16string_view texto) { return medida.horizontalAdvance(Q(texto)) <= ancho; });
  lbConfirmado->setText(Q(linea.texto));
  CambiarEstilo(lbConfirmado, EstiloPropio(lbConfirmado, ReglaColor(linea.color)));
  CambiarTooltip(lbConfirmado, Q(linea.tooltip));
}

void TMain::ActualizarAhora() {
  ciclo_.ActualizarAhora();
}

void TMain::ReiniciarTic() {
  if (Timer1 && Timer1->isActive()) Timer1->start();
}

void TMain::AbrirPreferencias() {
  if (!dep_.registro) return;
  OpcionesPreferencias opciones;
  opciones.hayBandeja = Bandeja && QSystemTrayIcon::isSystemTrayAvailable();
  opciones.inicio = InicioDeCambiolo();
  // "Probar" fetches as a refresh does.
  opciones.obtener = dep_.obtener;
  TPreferencias dialogo(*dep_.registro, this, std::move(opciones));
  if (dialogo.exec() == QDialog::Accepted) AplicarPreferencias();
}

void TMain::AplicarPreferencias() {
  ciclo_.AplicarPreferencias();
}

void TMain::AbrirHistorial() {
  if (!historial_) {
    // A window of its own, not a child: it may stay open beside the fixed main window.
    historial_ = std::make_unique<TVentanaHistorial>(ciclo_.Registro().ArchivoDiario(), dep_.reloj);
    // The journal this window holds, when the file is still that version: no second read.
    historial_->TomarBytesDe([this] { return ciclo_.Registro().BytesDelArchivoDiario(); });
  }
  // The other quotes as followed now, each with the journal its recording holds.
  std::vector<pr::DiarioCotizacion> otras;
  for (const auto& o : ciclo_.OtrasCotizaciones())
    if (const auto* r = ciclo_.RegistroDe(o.nombre))
      otras.push_back({o.nombre, r->ArchivoDiario(), [this, nombre = o.nombre] {
                         const auto* registro = ciclo_.RegistroDe(nombre);
                         return registro ? registro->BytesDelArchivoDiario() : std::nullopt;
                       }});
  historial_->FijarOtras(std::move(otras));
  historial_->Recargar();
  historial_->setWindowState(historial_->windowState() & ~Qt::WindowMinimized);
  historial_->show();
  historial_->raise();
  historial_->activateWindow();
}

void TMain::AbrirCalculadora() {
  // The window's child, so that it never keeps the program running on its own.
  if (!calculadora_) calculadora_ = std::make_unique<TCalculadora>(this);
  SeguirCalculadora();
  calculadora_->setWindowState(calculadora_->windowState() & ~Qt::WindowMinimized);
  calculadora_->show();
  calculadora_->raise();
  calculadora_->activateWindow();
}

void TMain::SeguirCalculadora() {
  if (!calculadora_) return;
  const auto& r = ciclo_.Registro();
  calculadora_->FijarPrecios(r.Compra(), r.Venta(), frescura_);
}

void TMain::AcercaDe() {
  const pr::TextosAcercaDe t =
      pr::AcercaDe(u"" CAMBIOLO_VERSION, dep_.carpetaDatos, ciclo_.Direccion());
  QMessageBox::about(this, Q(t.titulo),
                     QStringLiteral("<b>%1</b> %2<p>%3</p><p>%4</p><p>%5<br>%6</p>")
                         .arg(Q(t.nombre).toHtmlEscaped(), Q(t.version).toHtmlEscaped(),
                              Q(t.descripcion).toHtmlEscaped(), Q(t.credito).toHtmlEscaped(),
                              Q(t.datos).toHtmlEscaped(), Q(t.pagina).toHtmlEscaped()));
}

QAction* TMain::Accion(pr::Accion accion) const {
  switch (accion) {
    case pr::Accion::Actualizar:
      return acActualizar;
    case pr::Accion::Preferencias:
      return acPreferencias;
    case pr::Accion::Historial:
      return acHistorial;
    case pr::Accion::Cotizaciones:
      return acCotizaciones;
    case pr::Accion::Calculadora:
      return acCalculadora;
    case pr::Accion::AcercaDe:
      return acAcercaDe;
    default:
      return nullptr;
  }
}

// ---- Keyboard and assistive technologies ----

void TMain::PrepararAcceso() {
  InstalarAccesibilidad();
  const pr::NombresAcceso& n = pr::kNombres;
  setAccessibleName(Q(n.ventana));
  setAccessibleDescription(Q(n.descripcion));
  Image1->setAccessibleName(Q(n.logo));
  ui_->Panel1->setAccessibleName(Q(n.panelCompra));
  ui_->Panel2->setAccessibleName(Q(n.panelVenta));
  NombrarValor(lbCompra, Q(n.precioCompra));
  NombrarValor(lbVenta, Q(n.precioVenta));
  NombrarValor(lbConfirmado, Q(n.confirmacion));
  NombrarValor(lbStatus, Q(n.estado));
  Memo1->setAccessibleName(Q(n.diario));
  Memo1->setAccessibleDescription(Q(n.descripcionDiario));
  BarraEstado->setAccessibleName(Q(n.barra));
  pb->setAccessibleName(Q(n.progreso));

  // F5 and the menus' "Actualizar ahora" are one action; the shortcut shows in them.
  acActualizar->setShortcut(QKeySequence(Qt::Key_F5));
  addAction(acActualizar);
  // The menu key opens a context menu through the toolkit; Shift+F10, its other key on
  // most desktops, does not by itself.
  auto* menu = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  connect(menu, &QShortcut::activated, this, &TMain::MenuDesdeTeclado);
}

void TMain::MenuDesdeTeclado() {
  QWidget* destino = focusWidget() ? focusWidget() : this;
  const QPoint dentro = destino->rect().center();
  QContextMenuEvent e(QContextMenuEvent::Keyboard, dentro, destino->mapToGlobal(dentro));
  // Not taken there, it goes up to the window, whose menu then opens.
  QApplication::sendEvent(destino, &e);
}
