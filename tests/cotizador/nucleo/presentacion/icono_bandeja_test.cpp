// The tray icon's model: what goes where at each size the tray asks for.
#include "cotizador/nucleo/presentacion/IconoBandeja.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plataforma/texto.h"

namespace pr = cotizador::nucleo::presentacion;

namespace {

bool Dentro(const pr::RectanguloReal& r, double lado) {
  return r.x >= 0 && r.y >= 0 && r.x + r.ancho <= lado + 1e-9 && r.y + r.alto <= lado + 1e-9;
}

// At every size: the sign above the digits' zone, both inside the icon, the badge in
// the lower right corner.
TEST(IconoBandeja, CadaParteDentroDelIconoYEnSuLugar) {
  for (int lado : pr::LadosIconoBandeja()) {
    SCOPED_TRACE(lado);
    const pr::GeometriaDigitos d = pr::GeometriaConDigitos(lado);
    EXPECT_TRUE(Dentro(d.signo, lado));
    EXPECT_TRUE(Dentro(d.zonaDigitos, lado));
    EXPECT_LE(d.signo.y + d.signo.alto, d.zonaDigitos.y) << "the sign stands above the digits";
    EXPECT_NEAR(d.signo.x + d.signo.ancho / 2, lado / 2.0, 1e-9) << "centred";
    const pr::GeometriaInsignia i = pr::GeometriaConSigno(lado);
    EXPECT_TRUE(Dentro(i.circulo, lado));
    EXPECT_DOUBLE_EQ(i.circulo.x + i.circulo.ancho, lado);
    EXPECT_DOUBLE_EQ(i.circulo.y + i.circulo.alto, lado);
    EXPECT_TRUE(Dentro(i.signo, lado));
  }
}

// The digits' size fills the zone without leaving it, and is refused below the height
// that can be read.
TEST(IconoBandeja, LosDigitosLlenanSuZonaOSeOmitenSiNoSeLeen) {
  // Ink of four and five condensed bold digits at 100 pixels, and a degenerate one.
  const struct { double ancho, alto; } tintas[] = {{230, 73}, {290, 73}, {60, 73}};
  for (int lado : pr::LadosIconoBandeja())
    for (const auto& t : tintas) {
      SCOPED_TRACE(std::to_string(lado) + " " + std::to_string(t.ancho));
      const pr::GeometriaDigitos g = pr::GeometriaConDigitos(lado);
      const auto tamano = pr::TamanoDigitos(lado, t.ancho, t.alto);
      const double ancho = tamano ? t.ancho * *tamano / 100 : 0;
      const double alto = tamano ? t.alto * *tamano / 100 : 0;
      if (!tamano) {
        // Refused only where the largest size that fits would be too short to read.
        const double escala = std::min(g.zonaDigitos.ancho / t.ancho, g.zonaDigitos.alto / t.alto);
        EXPECT_LT(t.alto * std::floor(100 * escala) / 100, pr::kAltoMinimoDigitos);
        continue;
      }
      EXPECT_LE(ancho, g.zonaDigitos.ancho + 1e-9);
      EXPECT_LE(alto, g.zonaDigitos.alto + 1e-9);
      EXPECT_GE(alto, pr::kAltoMinimoDigitos);
      // One pixel more would leave the zone.
      const double mas = (*tamano + 1) / 100.0;
      EXPECT_TRUE(t.ancho * mas > g.zonaDigitos.ancho || t.alto * mas > g.zonaDigitos.alto);
    }
  EXPECT_FALSE(pr::TamanoDigitos(32, 0, 73)) << "nothing measured, nothing drawn";
}

TEST(IconoBandeja, FondosYGris) {
  EXPECT_NE(pr::FondoIcono(cotizador::nucleo::Sentido::Sube),
            pr::FondoIcono(cotizador::nucleo::Sentido::Baja));
  EXPECT_NE(pr::FondoIcono(cotizador::nucleo::Sentido::Igual),
            pr::FondoIcono(cotizador::nucleo::Sentido::Sube));
  // Grey keeps the order of light and dark and never reaches black or white.
  EXPECT_EQ(pr::GrisVencido(0), 60);
  EXPECT_EQ(pr::GrisVencido(255), 240);
  EXPECT_LT(pr::GrisVencido(100), pr::GrisVencido(200));
  EXPECT_EQ(plataforma::Utf8(pr::DigitosIcono(12345)), "12345");
}

}  // namespace
