// The tray icon drawn from the state: the selling price where it can be read, the sign
// of the move, the logo below that size, and grey for stale prices.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "cotizador/qt/Bandeja.h"

using cotizador::nucleo::Sentido;

namespace {

QImage Imagen(const QIcon& icono, int lado) {
  return icono.pixmap(QSize(lado, lado)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Visible pixels whose red, green and blue are not all the same.
int Coloreados(const QImage& imagen) {
  int n = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb p = imagen.pixel(x, y);
      if (qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))) ++n;
    }
  return n;
}

// Opaque near-white pixels: the digits and the sign on the coloured background.
int Blancos(const QImage& imagen) {
  int n = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb p = imagen.pixel(x, y);
      if (qAlpha(p) == 255 && qGray(p) > 200) ++n;
    }
  return n;
}

TEST(IconoBandeja, ElPrecioSeDibujaDondeSeLeeYElSignoDondeNo) {
  const QIcon logo = IconoBandeja(std::nullopt, Sentido::Igual, false);
  for (int lado : {22, 32, 64}) {
    SCOPED_TRACE(lado);
    const QImage sube = Imagen(IconoBandeja(1075, Sentido::Sube, false), lado);
    ASSERT_EQ(sube.size(), QSize(lado, lado));
    EXPECT_NE(sube, Imagen(logo, lado)) << "still the fixed logo";
    EXPECT_NE(sube, Imagen(IconoBandeja(1080, Sentido::Sube, false), lado))
        << "another price draws the same icon: no digits in it";
    EXPECT_NE(sube, Imagen(IconoBandeja(1075, Sentido::Baja, false), lado))
        << "the sign does not tell the way";
    EXPECT_NE(sube, Imagen(IconoBandeja(1075, Sentido::Igual, false), lado));
    // Digits and sign in white over most of a coloured background.
    EXPECT_GT(Blancos(sube), lado * lado / 12);
    EXPECT_GT(Coloreados(sube), lado * lado / 3);
  }
  // Four digits at 16 pixels would be a smudge: the logo carries the sign instead.
  const QImage chico = Imagen(IconoBandeja(1075, Sentido::Sube, false), 16);
  EXPECT_NE(chico, Imagen(logo, 16));
  EXPECT_EQ(chico, Imagen(IconoBandeja(1080, Sentido::Sube, false), 16));
  EXPECT_NE(chico, Imagen(IconoBandeja(1075, Sentido::Baja, false), 16));
  // A price too long for 22 pixels falls back there too, and still shows at 64.
  const QIcon largo = IconoBandeja(1234567, Sentido::Baja, false);
  EXPECT_EQ(Imagen(largo, 22), Imagen(IconoBandeja(7654321, Sentido::Baja, false), 22));
  EXPECT_NE(Imagen(largo, 64), Imagen(IconoBandeja(7654321, Sentido::Baja, false), 64));
}

TEST(IconoBandeja, LosPreciosVencidosLoPonenGris) {
  for (int lado : {16, 22, 32, 64}) {
    SCOPED_TRACE(lado);
    const QImage vigente = Imagen(IconoBandeja(1075, Sentido::Sube, false), lado);
    const QImage vencido = Imagen(IconoBandeja(1075, Sentido::Sube, true), lado);
    EXPECT_NE(vencido, vigente);
    EXPECT_GT(Coloreados(vigente), 0);
    EXPECT_EQ(Coloreados(vencido), 0) << "a stale icon with colour in it";
    // Still a picture, not a blank: its shape (transparency) is the same.
    int iguales = 0;
    for (int y = 0; y < lado; ++y)
      for (int x = 0; x < lado; ++x)
        if (qAlpha(vigente.pixel(x, y)) == qAlpha(vencido.pixel(x, y))) ++iguales;
    EXPECT_EQ(iguales, lado * lado);
  }
}

}  // namespace
