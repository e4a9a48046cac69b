#include "cotizador/Bandeja.h"

#include <QAction>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "recursos/recursos.h"

using nucleo::Sentido;

namespace {

// The sizes a tray asks for: 16 and 22 to 24 on most panels, 32 and up on large ones or
// at a higher scale.
constexpr int kLados[] = {16, 22, 24, 32, 48, 64};

// The digits are drawn only where they stand at least this tall: below it a tray shows
// a smudge, and the sign on the logo says more.
constexpr double kAltoMinimoDigitos = 6.0;

// Dark enough under white digits at any size; the sign, not the colour, tells the way.
QColor Fondo(Sentido s) {
  switch (s) {
    case Sentido::Sube:
      return QColor(0x1b, 0x6e, 0x3a);
    case Sentido::Baja:
      return QColor(0xb0, 0x1e, 0x1e);
    case Sentido::Igual:
      break;
  }
  return QColor(0x2b, 0x4a, 0x6f);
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

// The price's digits under the sign, or nothing when they would be too small to read.
std::optional<QImage> ConDigitos(int lado, int32_t venta, Sentido s) {
  const QString digitos = QString::number(venta);
  const double margen = std::max(1.0, lado / 16.0);
  const double altoSigno = std::round(lado * 0.24);
  const double separacion = std::max(1.0, lado / 20.0);
  const double ancho = lado - 2 * margen;
  const double alto = lado - 2 * margen - altoSigno - separacion;

  QFont fuente = FuenteDigitos();
  fuente.setPixelSize(100);
  const QFontMetricsF m100(fuente);
  const QRectF caja = m100.tightBoundingRect(digitos);
  if (caja.width() <= 0 || caja.height() <= 0) return std::nullopt;
  const double escala = std::min(ancho / caja.width(), alto / caja.height());
  const int tamano = static_cast<int>(std::floor(100 * escala));
  if (caja.height() * tamano / 100.0 < kAltoMinimoDigitos) return std::nullopt;
  fuente.setPixelSize(tamano);

  QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
  imagen.fill(Qt::transparent);
  QPainter p(&imagen);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Fondo(s));
  const double radio = lado / 5.0;
  p.drawRoundedRect(QRectF(0, 0, lado, lado), radio, radio);

  const double anchoSigno = altoSigno * 1.3;
  DibujarSigno(p, QRectF((lado - anchoSigno) / 2, margen, anchoSigno, altoSigno), s, Qt::white);

  // The digits' own ink centred in what is left, not their line box: at these sizes a
  // pixel of the font's leading would push them off.
  const QFontMetricsF m(fuente);
  const QRectF tinta = m.tightBoundingRect(digitos);
  const QRectF zona(margen, margen + altoSigno + separacion, ancho, alto);
  const QPointF origen(zona.center().x() - tinta.width() / 2 - tinta.left(),
                       zona.center().y() - tinta.height() / 2 - tinta.top());
  p.setFont(fuente);
  p.setPen(Qt::white);
  p.drawText(QPointF(std::round(origen.x()), std::round(origen.y())), digitos);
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
  QPainter p(&imagen);
  p.setRenderHint(QPainter::Antialiasing);
  const double diametro = lado * 0.66;
  const QRectF insignia(lado - diametro, lado - diametro, diametro, diametro);
  p.setPen(QPen(Qt::white, std::max(1.0, lado / 16.0)));
  p.setBrush(Fondo(*s));
  p.drawEllipse(insignia.adjusted(0.5, 0.5, -0.5, -0.5));
  const double signo = diametro * 0.56;
  DibujarSigno(p,
               QRectF(insignia.center().x() - signo / 2, insignia.center().y() - signo / 2, signo,
                      signo * 0.85),
               *s, Qt::white);
  p.end();
  return imagen;
}

// Stale: every pixel grey, lighter, its transparency kept.
QImage Gris(QImage imagen) {
  imagen = imagen.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < imagen.height(); ++y) {
    auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < imagen.width(); ++x) {
      const int g = 60 + qGray(fila[x]) * 180 / 255;
      fila[x] = qRgba(g, g, g, qAlpha(fila[x]));
    }
  }
  return imagen;
}

}  // namespace

QIcon IconoBandeja(std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  const QIcon logo = IconoPrograma();
  QIcon icono;
  for (int lado : kLados) {
    std::optional<QImage> imagen;
    if (venta) imagen = ConDigitos(lado, *venta, sentido);
    if (!imagen)
      imagen = ConSigno(logo, lado, venta ? std::optional<Sentido>(sentido) : std::nullopt);
    if (vencido) imagen = Gris(*imagen);
    icono.addPixmap(QPixmap::fromImage(*imagen));
  }
  return icono;
}

TBandeja::TBandeja(QWidget& ventana, QAction* actualizar, QAction* preferencias, QAction* historial)
    : QObject(&ventana), ventana_(ventana) {
  // Not the window's child: the menu takes the desktop's look, not the window's.
  menu_ = std::make_unique<QMenu>();
  menu_->setObjectName(QStringLiteral("MenuBandeja"));
  connect(menu_->addAction(QStringLiteral("Mostrar")), &QAction::triggered, this,
          &TBandeja::Mostrar);
  menu_->addAction(actualizar);
  menu_->addAction(preferencias);
  if (historial) menu_->addAction(historial);
  menu_->addSeparator();
  connect(menu_->addAction(QStringLiteral("Salir")), &QAction::triggered, &ventana_,
          &QWidget::close);

  // Shown even when no tray is there yet: the toolkit adds the icon once one appears.
  icono_ = new QSystemTrayIcon(IconoBandeja(std::nullopt, Sentido::Igual, false), this);
  icono_->setContextMenu(menu_.get());
  icono_->setToolTip(QStringLiteral("Cambiolo"));
  connect(icono_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) Mostrar();
  });
  icono_->show();
}

TBandeja::~TBandeja() {
  icono_->hide();
  delete icono_;  // before the menu it refers to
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

void TBandeja::Mostrar() {
  ventana_.setWindowState(ventana_.windowState() & ~Qt::WindowMinimized);
  ventana_.show();
  ventana_.raise();
  ventana_.activateWindow();
}
