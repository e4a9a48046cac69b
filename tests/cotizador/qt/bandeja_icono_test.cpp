// The tray icon drawn from the state: the selling price where it can be read, the sign
// of the move, the logo below that size, and grey for stale prices.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <cmath>
#include <string>
#include <tuple>

#include "cotizador/nucleo/presentacion/IconoBandeja.h"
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
  // A price too long for 16 pixels gives the logo with the sign there, and still shows
  // its digits from 22 up.
  const QIcon largo = IconoBandeja(1234567, Sentido::Baja, false);
  EXPECT_EQ(Imagen(largo, 16), Imagen(IconoBandeja(7654321, Sentido::Baja, false), 16));
  EXPECT_NE(Imagen(largo, 16), Imagen(IconoBandeja(1234567, Sentido::Sube, false), 16));
  EXPECT_NE(Imagen(largo, 22), Imagen(IconoBandeja(7654321, Sentido::Baja, false), 22));
}

// Four and five digits keep their figures down to 16 pixels, narrowed and set closer:
// another price draws another icon, and a figure of its own changes only the icon's
// columns where the model places that figure.
TEST(IconoBandeja, CincoCifrasSeLeenHasta16Pixeles) {
  for (int lado : {16, 22, 24}) {
    for (const auto& [precio, otro, ultima] :
         {std::tuple{1075, 1076, 3}, std::tuple{12345, 12349, 4}, std::tuple{12345, 92345, 0}}) {
      SCOPED_TRACE(std::to_string(lado) + " px, " + std::to_string(precio) + " / " +
                   std::to_string(otro));
      const QImage a = Imagen(IconoBandeja(precio, Sentido::Sube, false), lado);
      const QImage b = Imagen(IconoBandeja(otro, Sentido::Sube, false), lado);
      ASSERT_NE(a, b) << "no digits: the logo";
      EXPECT_GT(Blancos(a), lado * lado / 12);
      // Where the two differ: within the figure that differs, and below the sign.
      const int cifras = static_cast<int>(std::to_string(precio).size());
      const auto g = cotizador::nucleo::presentacion::GeometriaConDigitos(lado);
      const double paso = g.zonaDigitos.ancho / cifras;
      const double desde = g.zonaDigitos.x + ultima * paso - paso / 2;
      const double hasta = g.zonaDigitos.x + (ultima + 1) * paso + paso / 2;
      for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
          if (a.pixel(x, y) != b.pixel(x, y)) {
            EXPECT_GE(x, std::floor(desde)) << x << "," << y;
            EXPECT_LE(x, std::ceil(hasta)) << x << "," << y;
            EXPECT_GE(y, std::floor(g.signo.y + g.signo.alto)) << x << "," << y;
          }
    }
  }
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
