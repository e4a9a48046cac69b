#include "marco/qt/KVVentanaDialogo.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr const marco::nucleo::GeometriaDialogo& kGeo = marco::nucleo::kGeometriaDialogo;
constexpr int kLadoImagenBoton = kGeo.ladoImagenBoton;
constexpr int kImagenTituloXY = kGeo.imagenTituloXY, kLadoImagenTitulo = kGeo.ladoImagenTitulo;
constexpr int kReservaTitulo = kGeo.reservaTitulo;
constexpr int kAnchoMaximoMensaje = kGeo.anchoMaximoMensaje,
              kAnchoMinimoContenido = kGeo.anchoMinimoContenido, kAnchoMaximo = kGeo.anchoMaximo;
constexpr int kSeparacionBotones = kGeo.separacionBotones,
              kSeparacionMensaje = kGeo.separacionMensaje;
constexpr int kOpacidadCuerpo = kGeo.opacidadCuerpo, kOpacidadBorde = kGeo.opacidadBorde,
              kAnchoBorde = kGeo.anchoBorde;
constexpr int kOpacidadBandaArriba = kGeo.opacidadBandaArriba;

QColor ConOpacidad(QColor c, int alfa) {
  c.setAlpha(alfa);
  return c;
}

}  // namespace

// ---- Button ----

TKVBotonVentana::TKVBotonVentana(const BotonDialogo& datos, const QFont& fuente,
                                 const QColor& colorTexto, QWidget* parent)
    : QPushButton(datos.titulo, parent), datos_(datos), colorTexto_(colorTexto) {
  setFont(fuente);
  setAttribute(Qt::WA_Hover);  // repaint on entering and leaving
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(true);
  if (!datos_.apariencia.imagen.isEmpty()) setIcon(QPixmap(datos_.apariencia.imagen));
}

QColor TKVBotonVentana::Relleno() const {
  const AparienciaBoton& a = datos_.apariencia;
  QColor c = underMouse() ? a.colorSobre : hasFocus() ? a.colorEnfocado : a.color;
  if (isDown()) c = c.darker(115);
  return ConOpacidad(c, a.opacidad);
}

QSize TKVBotonVentana::sizeHint() const {
  const QFontMetrics fm(font());
  const int imagen = icon().isNull() ? 0 : kLadoImagenBoton + datos_.apariencia.espaciado;
  const int ancho = std::max(kGeo.anchoMinimoBoton,
                             fm.horizontalAdvance(text()) + imagen + kGeo.holguraAnchoBoton);
  const int alto = std::max(kLadoImagenBoton, fm.height()) + kGeo.holguraAltoBoton;
  return {ancho, alto};
}

void TKVBotonVentana::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(ConOpacidad(Qt::black, hasFocus() ? 200 : 90), hasFocus() ? 1.5 : 1.0));
  p.setBrush(Relleno());
  p.drawRoundedRect(caja, 3, 3);

  const QFontMetrics fm(font());
  const int anchoTexto = fm.horizontalAdvance(text());
  const bool conImagen = !icon().isNull();
  const int anchoTotal =
      anchoTexto + (conImagen ? kLadoImagenBoton + datos_.apariencia.espaciado : 0);
  int x = (width() - anchoTotal) / 2;
  if (conImagen) {
    const QRect zona(x, (height() - kLadoImagenBoton) / 2, kLadoImagenBoton, kLadoImagenBoton);
    icon().paint(&p, zona);
    x += kLadoImagenBoton + datos_.apariencia.espaciado;
  }
  p.setPen(colorTexto_);
  p.drawText(QRect(x, 0, anchoTexto, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- Window ----

TKVVentanaDialogo::TKVVentanaDialogo(const AparienciaDialogo& apariencia, const QString& titulo,
                                     const QString& mensaje,
                                     const std::vector<BotonDialogo>& botones, int predeterminado,
                                     QWidget* sobre)
    : QDialog(sobre ? sobre->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      apariencia_(apariencia),
      titulo_(titulo),
      predeterminado_(predeterminado) {
  setAttribute(Qt::WA_TranslucentBackground);  // the rounded corners show what is behind
  setWindowTitle(titulo);
  setModal(true);

  // The message is rich text in a read-only area of its own, so that a message taller
  // than the screen scrolls inside the dialog instead of pushing the buttons off it.
  auto* area = new QTextEdit(this);
  area->setObjectName(QStringLiteral("mensaje"));
  area->setReadOnly(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // Enter, space and Tab belong to the buttons
  area->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setFont(apariencia.fuenteMensaje);
  QPalette paleta = area->palette();
  paleta.setColor(QPalette::WindowText, apariencia.colorMensaje);
  paleta.setColor(QPalette::Text, apariencia.colorMensaje);
  paleta.setColor(QPalette::Base, Qt::transparent);  // the body shows through
  area->setPalette(paleta);
  area->viewport()->setAutoFillBackground(false);
  area->document()->setDocumentMargin(0);
  // Qt resolves a link's colour when it reads the markup, not from the palette.
  area->setHtml(QStringLiteral("<style>a { color: #ffffff; }</style>") + mensaje);
  // Centred; and a word longer than a line breaks where the line ends rather than
  // running out of sight, as there is no sideways scrolling.
  QTextOption opcion = area->document()->defaultTextOption();
  opcion.setAlignment(Qt::AlignHCenter);
  opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  area->document()->setDefaultTextOption(opcion);

  auto* fila = new QHBoxLayout;
  fila->setSpacing(kSeparacionBotones);
  fila->addStretch();
  int anchoFila = -kSeparacionBotones;
  for (const BotonDialogo& datos : botones) {
    auto* boton = new TKVBotonVentana(datos, apariencia.fuenteBoton, apariencia.colorBoton, this);
    connect(boton, &QPushButton::clicked, this, [this, boton] { Pulsar(boton); });
    fila->addWidget(boton);
    botones_.append(boton);
    anchoFila += boton->sizeHint().width() + kSeparacionBotones;
  }
  fila->addStretch();

  // The message wraps at a comfortable width; the content is as wide as the widest of
  // message, button row and caption, and the dialog no wider than the screen.
  const QRect disponible = AreaLibre(sobre);
  const int anchoMaximo =
      disponible.isValid() ? std::min(kAnchoMaximo, disponible.width()) : kAnchoMaximo;
  QTextDocument medida;
  medida.setDefaultFont(apariencia.fuenteMensaje);
  medida.setHtml(mensaje);
  const int anchoMensaje =
      std::min(kAnchoMaximoMensaje, static_cast<int>(std::ceil(medida.idealWidth())));
  // A pixel or two to spare so that rounding never elides a caption that fits.
  const int anchoTitulo = static_cast<int>(std::ceil(
                              QFontMetricsF(apariencia.fuenteTitulo).horizontalAdvance(titulo))) +
                          2 + kReservaTitulo - 2 * kMargen;
  const int anchoContenido =
      std::min(anchoMaximo - 2 * kMargen,
               std::max({kAnchoMinimoContenido, anchoMensaje, anchoFila, anchoTitulo}));

  // As high as the message, unless the dialog would then outgrow the screen: the area
  // then takes the height left and scrolls.
  // Measured on a copy: the area lays its own document out at its present width.
  const std::unique_ptr<QTextDocument> copia(area->document()->clone());
  copia->setTextWidth(anchoContenido);
  int altoMensaje = static_cast<int>(std::ceil(copia->size().height()));
  int altoFila = 0;
  for (const TKVBotonVentana* b : botones_) altoFila = std::max(altoFila, b->sizeHint().height());
  if (disponible.isValid()) {
    const int altoLibre =
        disponible.height() - (kAltoBanda + 2 * kMargen + kSeparacionMensaje + altoFila);
    const int altoMinimo = 2 * QFontMetrics(apariencia.fuenteMensaje).lineSpacing();
    if (altoMensaje > altoLibre) altoMensaje = std::max(altoLibre, altoMinimo);
  }
  area->setFixedSize(anchoContenido, altoMensaje);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(kMargen, kAltoBanda + kMargen, kMargen, kMargen);
  raiz->setSpacing(kSeparacionMensaje);
  raiz->setSizeConstraint(QLayout::SetFixedSize);
  raiz->addWidget(area);
  raiz->addLayout(fila);
  raiz->activate();

  // A screen reader names the dialog by its caption and reads the message with it.
  setAccessibleName(titulo);
  setAccessibleDescription(QTextDocumentFragment::fromHtml(mensaje).toPlainText());
  area->setAccessibleName(QStringLiteral("Mensaje"));

  if (TKVBotonVentana* b = BotonPredeterminado()) {
    b->setDefault(true);
    b->setFocus(Qt::OtherFocusReason);
  }
  Centrar(sobre);
}

void TKVVentanaDialogo::Pulsar(const TKVBotonVentana* boton) {
  pulsado_ = true;
  identificador_ = boton->Datos().identificador;
  done(boton->Datos().resultado);
}

QRect TKVVentanaDialogo::AreaLibre(QWidget* sobre) {
  QScreen* pantalla = sobre ? sobre->window()->screen() : QGuiApplication::primaryScreen();
  return pantalla ? pantalla->availableGeometry() : QRect();
}

void TKVVentanaDialogo::Centrar(QWidget* sobre) {
  const QRect disponible = AreaLibre(sobre);
  const QRect zona = sobre ? sobre->window()->frameGeometry() : disponible;
  QRect g(QPoint(), size());
  g.moveCenter(zona.center());
  // Keep the dialog on the screen when the window it centres on is partly off it.
  if (disponible.isValid()) {
    g.moveLeft(std::clamp(g.left(), disponible.left(),
                          std::max(disponible.left(), disponible.right() - g.width() + 1)));
    g.moveTop(std::clamp(g.top(), disponible.top(),
                         std::max(disponible.top(), disponible.bottom() - g.height() + 1)));
  }
  move(g.topLeft());
}

void TKVVentanaDialogo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (TKVBotonVentana* b = BotonPredeterminado()) b->setFocus(Qt::OtherFocusReason);
}

void TKVVentanaDialogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  const qreal medio = kAnchoBorde / 2.0;
  const QRectF cuerpo = QRectF(rect()).adjusted(medio, medio, -medio, -medio);
  QPainterPath forma;
  forma.addRoundedRect(cuerpo, kRadio, kRadio);

  QLinearGradient fondo(cuerpo.topLeft(), cuerpo.bottomLeft());
  fondo.setColorAt(0, ConOpacidad(apariencia_.cuerpoDesde, kOpacidadCuerpo));
  fondo.setColorAt(1, ConOpacidad(apariencia_.cuerpoHasta, kOpacidadCuerpo));
  p.fillPath(forma, fondo);

  // The band takes the body's rounded top corners and fades out downwards.
  QPainterPath franja;
  franja.addRect(QRectF(0, 0, width(), kAltoBanda));
  QLinearGradient brillo(0, 0, 0, kAltoBanda);
  brillo.setColorAt(0, ConOpacidad(Qt::white, kOpacidadBandaArriba));
  brillo.setColorAt(1, ConOpacidad(Qt::white, 0));
  p.fillPath(forma.intersected(franja), brillo);

  p.strokePath(forma, QPen(ConOpacidad(Qt::black, kOpacidadBorde), kAnchoBorde));

  const QPixmap imagen(apariencia_.imagenTitulo);
  if (!imagen.isNull())
    p.drawPixmap(QRect(kImagenTituloXY, kImagenTituloXY, kLadoImagenTitulo, kLadoImagenTitulo),
                 imagen);

  const QFontMetrics fm(apariencia_.fuenteTitulo);
  p.setFont(apariencia_.fuenteTitulo);
  p.setPen(apariencia_.colorTitulo);
  p.drawText(QRect(0, 0, width(), kAltoBanda), Qt::AlignCenter,
             fm.elidedText(titulo_, Qt::ElideRight, width() - kReservaTitulo));
}
