// Draws the program's pictures: the window logo, the module's 34 image-list pictures,
// the dialog pictures and the application icon. Run by recursos/dibujar.sh; the
// output is committed so a build needs no drawing step.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>

namespace {

QImage Lienzo(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

void Guardar(const QImage& img, const QString& ruta) {
  if (!img.save(ruta, "PNG")) std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(ruta));
}

// A green disc with a white dollar sign: the program's mark.
void Marca(QPainter& p, QRectF r) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 90, 0), r.width() / 16.0));
  p.setBrush(QColor(114, 151, 0));
  p.drawEllipse(r.adjusted(r.width() / 32, r.width() / 32, -r.width() / 32, -r.width() / 32));
  QFont f("DejaVu Sans", 10, QFont::Bold);
  f.setPixelSize(static_cast<int>(r.height() * 0.72));
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, "$");
}

// The logo at 1x and, for screens at twice the density, at 2x: the same drawing at
// twice the pixels, so that it is sharp there instead of a 1x picture blown up.
void Logo(const QString& dir) {
  for (const int escala : {1, 2}) {
    QImage img = Lienzo(211 * escala, 40 * escala);
    QPainter p(&img);
    p.scale(escala, escala);
    Marca(p, QRectF(2, 2, 36, 36));
    QFont f("DejaVu Sans", 10, QFont::Bold);
    f.setPixelSize(26);
    p.setFont(f);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(46, 0, 165, 40), Qt::AlignVCenter | Qt::AlignLeft, "Cambiolo");
    p.end();
    Guardar(img, dir + (escala == 1 ? "/logo.png" : "/logo@2x.png"));
  }
}

// Flag-like pictures: stripes and a disc in colours taken from the index.
void Banderas(const QString& dir) {
  const QColor paleta[] = {{116, 172, 223}, Qt::white,    {246, 180, 14}, {206, 17, 38},
                           {0, 122, 61},    {0, 56, 168}, Qt::black,      {255, 206, 0}};
  for (int i = 0; i < 34; ++i) {
    QImage img(65, 55, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor a = paleta[i % 8], b = paleta[(i / 8 + i + 1) % 8], c = paleta[(i * 3 + 2) % 8];
    if (i % 2 == 0) {
      p.fillRect(0, 0, 65, 18, a);
      p.fillRect(0, 18, 65, 19, b);
      p.fillRect(0, 37, 65, 18, a);
    } else {
      p.fillRect(0, 0, 22, 55, a);
      p.fillRect(22, 0, 21, 55, b);
      p.fillRect(43, 0, 22, 55, c);
    }
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(32.5, 27.5), 7 + i % 4, 7 + i % 4);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 64, 54);
    p.end();
    Guardar(img, QString("%1/rptLogo%2.png").arg(dir).arg(i));
  }
}

void Dialogos(const QString& dir) {
  {  // 24 x 24 blue check mark
    QImage img = Lienzo(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 90, 200), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{4, 13}, {10, 19}, {20, 5}}));
    p.end();
    Guardar(img, dir + "/si.png");
  }
  {  // 24 x 24 red circle with a white cross
    QImage img = Lienzo(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 20, 20));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
    p.end();
    Guardar(img, dir + "/no.png");
  }
  {  // 48 x 48 yellow warning triangle with an exclamation mark
    QImage img = Lienzo(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath t;
    t.moveTo(24, 3);
    t.lineTo(46, 44);
    t.lineTo(2, 44);
    t.closeSubpath();
    p.setPen(QPen(QColor(60, 40, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(t);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 16), QPointF(24, 30));
    p.drawPoint(QPointF(24, 38));
    p.end();
    Guardar(img, dir + "/advertencia.png");
  }
  {  // 48 x 48 red square with a white cross
    QImage img = Lienzo(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 0, 0), 2));
    p.setBrush(QColor(210, 20, 20));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 5, 5);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(33, 33));
    p.drawLine(QPointF(33, 15), QPointF(15, 33));
    p.end();
    Guardar(img, dir + "/error.png");
  }
}

// The sizes of the hicolor theme up to 256; cambiolo.svg beside the desktop entry is
// the scalable one.
void Iconos(const QString& dir) {
  for (int lado : {16, 24, 32, 48, 64, 128, 256}) {
    QImage img = Lienzo(lado, lado);
    QPainter p(&img);
    Marca(p, QRectF(0, 0, lado, lado));
    p.end();
    Guardar(img, QString("%1/cambiolo-%2.png").arg(dir).arg(lado));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? argv[1] : ".";
  QDir().mkpath(dir);
  Logo(dir);
  Banderas(dir);
  Dialogos(dir);
  Iconos(dir);
  return 0;
}
