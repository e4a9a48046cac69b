// Draws every state of the tray icon at every size a panel asks for, each four times
// larger, into one picture for a person to look at.
// Usage: hoja_iconos_bandeja <file.png>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <optional>

#include "cotizador/qt/Bandeja.h"

using cotizador::nucleo::Sentido;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: hoja_iconos_bandeja <archivo.png>\n");
    return 2;
  }
  QApplication app(argc, argv);
  const int lados[] = {16, 22, 24, 32, 48, 64};
  const struct {
    std::optional<int32_t> venta;
    Sentido sentido;
    bool vencido;
  } estados[] = {{std::nullopt, Sentido::Igual, false}, {1075, Sentido::Sube, false},
                 {1060, Sentido::Baja, false},          {1065, Sentido::Igual, false},
                 {1075, Sentido::Sube, true},           {12345, Sentido::Baja, false}};
  QImage hoja(4 * (16 + 22 + 24 + 32 + 48 + 64 + 6 * 4), 4 * 6 * 68, QImage::Format_ARGB32);
  hoja.fill(QColor(0xd0, 0xd0, 0xd0));
  QPainter p(&hoja);
  int y = 0;
  for (const auto& e : estados) {
    int x = 0;
    for (int lado : lados) {
      const QImage i =
          IconoBandeja(e.venta, e.sentido, e.vencido).pixmap(QSize(lado, lado)).toImage();
      p.drawImage(QRect(x, y, 4 * lado, 4 * lado), i);
      x += 4 * (lado + 4);
    }
    y += 4 * 68;
  }
  p.end();
  if (!hoja.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "hoja_iconos_bandeja: no se pudo guardar %s\n", argv[1]);
    return 1;
  }
  return 0;
}
