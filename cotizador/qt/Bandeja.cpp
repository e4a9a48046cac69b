#include "cotizador/qt/Bandeja.h"

#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "cotizador/nucleo/presentacion/IconoBandeja.h"
#include "recursos/qt/recursos.h"

using cotizador::nucleo::Sentido;

namespace {

namespace pr = cotizador::nucleo::presentacion;

QColor Color(pr::Rgb c) {
  return QColor(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

QRectF Rect(const pr::RectanguloReal& r) {
  return QRectF(r.x, r.y, r.ancho, r.alto);
}

// ▲, ▼ or = filling `r`, drawn as shapes: no font needs to carry the glyphs.
void DibujarSigno(QPainter& p, const QRectF& r, Sentido s, const QColor& color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  if (s == Sentido::Igual) {
    const double barra = std::max(1.0, r.height() * 0.3);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), barra));
    p.drawRect(QRectF(r.left(), r.bottom() - barra, r.width(), barra));
    return;
  }
  const bool sube = s == Sentido::Sube;
  const QPointF punta(r.center().x(), sube ? r.top() : r.bottom());
  const double base = sube ? r.bottom() : r.top();
  p.drawPolygon(QPolygonF({QPointF(r.left(), base), QPointF(r.right(), base), punta}));
}

QFont FuenteDigitos() {
  QFont f(QStringLiteral("DejaVu Sans Condensed"));
  f.setStyleHint(QFont::SansSerif);
  f.setStretch(QFont::Condensed);
  f.setBold(true);
  return f;
}

// How the digits' font draws them at 100 pixels, for the model's layout.
pr::MedidaCifras MedirCifras() {
  QFont fuente = FuenteDigitos();
  fuente.setPixelSize(100);
  const QFontMetricsF medida(fuente);
  pr::MedidaCifras m;
  QRectF tinta;
  for (char c = '0'; c <= '9'; ++c) {
    const QString cifra(QLatin1Char{c});
    const QRectF caja = medida.tightBoundingRect(cifra);
    m.avance = std::max(m.avance, medida.horizontalAdvance(cifra));
    m.anchoTinta = std::max(m.anchoTinta, caja.width());
    tinta = tinta.isNull() ? caja : tinta.united(caja);
  }
  m.arribaTinta = -tinta.top();
  m.altoTinta = tinta.height();
  return m;
}

// The price's digits under the sign, or nothing when they would be too small to read.
// Each figure is drawn as its outline, placed and narrowed as the model lays it out,
// its own ink centred on its place: at these sizes a glyph drawn whole at a whole pixel
// would land a fraction off.
std::optional<QImage> ConDigitos(int lado, int32_t venta, Sentido s) {
  const QString digitos = QString::fromStdU16String(pr::DigitosIcono(venta));
  static const pr::MedidaCifras medida = MedirCifras();
  const auto cifras = pr::DisponerCifras(lado, static_cast<size_t>(digitos.size()), medida);
  if (!cifras) return std::nullopt;
  QFont fuente = FuenteDigitos();
  fuente.setPixelSize(cifras->tamano);
  const pr::GeometriaDigitos g = pr::GeometriaConDigitos(lado);

  QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
  imagen.fill(Qt::transparent);
  QPainter p(&imagen);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Color(pr::FondoIcono(s)));
  p.drawRoundedRect(QRectF(0, 0, lado, lado), g.radio, g.radio);
  const QColor blanco = Color(pr::kColorSignoYDigitos);
  DibujarSigno(p, Rect(g.signo), s, blanco);

  p.setBrush(blanco);
  for (qsizetype i = 0; i < digitos.size(); ++i) {
    QPainterPath figura;
    figura.addText(0, 0, fuente, QString(digitos[i]));
    const double centro = figura.boundingRect().center().x();
    QTransform t;
    t.translate(cifras->centros[static_cast<size_t>(i)], cifras->base);
    t.scale(cifras->escala, 1);
    t.translate(-centro, 0);
    p.drawPath(t.map(figura));
  }
  p.end();
  return imagen;
}

// The logo with the sign on a round badge in its lower right corner.
QImage ConSigno(const QIcon& logo, int lado, std::optional<Sentido> s) {
  QImage imagen =
      logo.pixmap(QSize(lado, lado)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (imagen.size() != QSize(lado, lado))
    imagen = imagen.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (!s) return imagen;
  const pr::GeometriaInsignia g = pr::GeometriaConSigno(lado);
  QPainter p(&imagen);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Color(pr::kColorSignoYDigitos), g.borde));
  p.setBrush(Color(pr::FondoIcono(*s)));
  p.drawEllipse(Rect(g.circulo).adjusted(0.5, 0.5, -0.5, -0.5));
  DibujarSigno(p, Rect(g.signo), *s, Color(pr::kColorSignoYDigitos));
  p.end();
  return imagen;
}

// Stale: every pixel grey, lighter, its transparency kept.
QImage Gris(QImage imagen) {
  imagen = imagen.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < imagen.height(); ++y) {
    auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < imagen.width(); ++x) {
      const int g = pr::GrisVencido(qGray(fila[x]));
      fila[x] = qRgba(g, g, g, qAlpha(fila[x]));
    }
  }
  return imagen;
}

QImage Dibujar(int lado, std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  std::optional<QImage> imagen;
  if (venta) imagen = ConDigitos(lado, *venta, sentido);
  if (!imagen)
    imagen =
        ConSigno(IconoPrograma(), lado, venta ? std::optional<Sentido>(sentido) : std::nullopt);
  return vencido ? Gris(*imagen) : *imagen;
}

// The icon of one state, each of its sizes drawn when first asked for: a desktop with no
// tray asks for none, and an embedded tray for the one it shows. Drawn all at once, the
// digits took a font engine per size, and the condensed face, at every change of price.
// The sizes are chosen as the toolkit chooses among pixmaps added to an icon: the
// smallest that covers the request, else the largest, scaled down to fit.
class MotorIconoBandeja : public QIconEngine {
 public:
  MotorIconoBandeja(std::optional<int32_t> venta, Sentido sentido, bool vencido)
      : venta_(venta), sentido_(sentido), vencido_(vencido) {}

  QPixmap pixmap(const QSize& tamano, QIcon::Mode, QIcon::State) override {
    const int lado = Lado(tamano);
    auto dibujado = dibujados_.find(lado);
    if (dibujado == dibujados_.end())
      dibujado =
          dibujados_.emplace(lado, QPixmap::fromImage(Dibujar(lado, venta_, sentido_, vencido_)))
              .first;
    const QPixmap& p = dibujado->second;
    if (p.width() <= tamano.width() && p.height() <= tamano.height()) return p;
    return p.scaled(tamano, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  void paint(QPainter* pintor, const QRect& rect, QIcon::Mode modo, QIcon::State estado) override {
    pintor->drawPixmap(rect, pixmap(rect.size(), modo, estado));
  }
  QSize actualSize(const QSize& tamano, QIcon::Mode, QIcon::State) override {
    const int lado = Lado(tamano);
    return QSize(lado, lado).scaled(tamano.boundedTo(QSize(lado, lado)), Qt::KeepAspectRatio);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> r;
    for (int lado : pr::LadosIconoBandeja()) r.push_back(QSize(lado, lado));
    return r;
  }
  QIconEngine* clone() const override { return new MotorIconoBandeja(*this); }
  QString key() const override { return QStringLiteral("cambiolo-bandeja"); }

 private:
  static int Lado(const QSize& tamano) {
    const std::vector<int>& lados = pr::LadosIconoBandeja();
    for (int lado : lados)
      if (lado >= tamano.width() && lado >= tamano.height()) return lado;
    return lados.back();
  }

  std::optional<int32_t> venta_;
  Sentido sentido_;
  bool vencido_;
  std::map<int, QPixmap> dibujados_;
};

}  // namespace

QIcon IconoBandeja(std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  return QIcon(new MotorIconoBandeja(venta, sentido, vencido));
}

TBandeja::TBandeja(QWidget& ventana, QAction* actualizar, QAction* preferencias, QAction* historial,
                   QAction* cotizaciones, QAction* calculadora)
    : QObject(&ventana),
      ventana_(ventana),
      actualizar_(actualizar),
      preferencias_(preferencias),
      historial_(historial),
      cotizaciones_(cotizaciones),
      calculadora_(calculadora) {
  // Not the window's child: the menu takes the desktop's look, not the window's.
  menu_ = std::make_unique<QMenu>();
  menu_->setObjectName(QStringLiteral("MenuBandeja"));
  mostrar_ = new QAction(this);
  connect(mostrar_, &QAction::triggered, this, &TBandeja::Mostrar);
  salir_ = new QAction(this);
  connect(salir_, &QAction::triggered, &ventana_, &QWidget::close);
  FijarMenu(false);

  // Shown even when no tray is there yet: the toolkit adds the icon once one appears.
  icono_ = new QSystemTrayIcon(IconoBandeja(std::nullopt, Sentido::Igual, false), this);
  icono_->setContextMenu(menu_.get());
  icono_->setToolTip(QString::fromStdU16String(std::u16string(pr::kTooltipInicial)));
  connect(icono_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger)
      Pulsado();
    else if (r == QSystemTrayIcon::DoubleClick)
      Mostrar();
  });
  icono_->show();
}

TBandeja::~TBandeja() {
  icono_->hide();
  delete icono_;  // before the menu it refers to
}

void TBandeja::FijarMenu(bool conCotizaciones) {
  menu_->clear();
  for (const pr::EntradaMenu& e : pr::MenuBandeja(conCotizaciones)) {
    QAction* accion = nullptr;
    switch (e.accion) {
      case pr::Accion::Mostrar:
        accion = mostrar_;
        break;
      case pr::Accion::Salir:
        accion = salir_;
        break;
      case pr::Accion::Separador:
        menu_->addSeparator();
        break;
      case pr::Accion::Actualizar:
        accion = actualizar_;
        break;
      case pr::Accion::Preferencias:
        accion = preferencias_;
        break;
      case pr::Accion::Historial:
        accion = historial_;
        break;
      case pr::Accion::Cotizaciones:
        accion = cotizaciones_;
        break;
      case pr::Accion::Calculadora:
        accion = calculadora_;
        break;
      case pr::Accion::AcercaDe:
      case pr::Accion::Copiar:
      case pr::Accion::SeleccionarTodo:
        break;
    }
    if (!accion) continue;
    // The tray's own entries take their text here; the window's bring theirs.
    if (accion == mostrar_ || accion == salir_)
      accion->setText(QString::fromStdU16String(std::u16string(e.texto)));
    menu_->addAction(accion);
  }
}

void TBandeja::FijarTooltip(const QString& texto) {
  if (icono_->toolTip() != texto) icono_->setToolTip(texto);
}

void TBandeja::FijarEstado(std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  const Estado estado{venta, sentido, vencido};
  if (estado == estado_) return;
  estado_ = estado;
  icono_->setIcon(IconoBandeja(venta, sentido, vencido));
}

void TBandeja::Pulsado() {
  if (pr::DecidirPulsacionBandeja(ventana_.isVisible(), ventana_.isMinimized()) ==
      pr::AlPulsarBandeja::Ocultar)
    ventana_.hide();
  else
    Mostrar();
}

void TBandeja::Mostrar() {
  ventana_.setWindowState(ventana_.windowState() & ~Qt::WindowMinimized);
  ventana_.show();
  ventana_.raise();
  ventana_.activateWindow();
}
