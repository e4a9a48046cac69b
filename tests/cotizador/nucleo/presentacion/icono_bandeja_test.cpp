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

// The figures stand as tall as the zone allows while they can still be read: inside it,
// never narrower than kEstrechoMinimo of their width nor closer than the least gap (the
// font's own where that is less), as the font has them where they fit so; five digits
// down to 16 pixels. Where even that cannot stand kAltoMinimoDigitos tall, nothing.
TEST(IconoBandeja, LasCifrasCabenAngostasYJuntasHasta16Pixeles) {
  // A condensed bold font's digits at 100 pixels (DejaVu Sans Condensed Bold's, near
  // enough), a wide one's, and a degenerate measure.
  const pr::MedidaCifras condensada{57, 50, 73, 73};
  const pr::MedidaCifras ancha{70, 64, 73, 74};
  const struct {
    int lado;
    size_t cifras;
    pr::MedidaCifras medida;
    bool dibuja;
  } casos[] = {
      {16, 4, condensada, true},  {16, 5, condensada, true},  {22, 5, condensada, true},
      {24, 5, condensada, true},  {32, 5, condensada, true},  {64, 5, condensada, true},
      {64, 3, condensada, true},  {22, 4, ancha, true},       {16, 5, ancha, false},
      {16, 6, condensada, false}, {16, 7, condensada, false}, {22, 12, condensada, false},
      {32, 1, condensada, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.lado) + " px, " + std::to_string(c.cifras) + " digits, ink " +
                 std::to_string(c.medida.anchoTinta));
    const auto d = pr::DisponerCifras(c.lado, c.cifras, c.medida);
    ASSERT_EQ(d.has_value(), c.dibuja);
    if (!d) continue;
    const pr::RectanguloReal z = pr::GeometriaConDigitos(c.lado).zonaDigitos;
    const double k = d->tamano / 100.0;
    const double alto = c.medida.altoTinta * k;
    EXPECT_GE(alto, pr::kAltoMinimoDigitos);
    EXPECT_LE(alto, z.alto + 1e-9);
    // The ink's top and bottom inside the zone, centred in it.
    const double arriba = d->base - c.medida.arribaTinta * k;
    EXPECT_GE(arriba, z.y - 1e-9);
    EXPECT_LE(arriba + alto, z.y + z.alto + 1e-9);
    EXPECT_NEAR(arriba + alto / 2, z.y + z.alto / 2, 1e-9);
    // A pixel more of the font would not fit: too tall, or too wide however narrowed.
    const double k1 = (d->tamano + 1) / 100.0;
    if (c.medida.altoTinta * k1 <= z.alto) {
      const auto minimo = std::max(0.5, pr::kHuecoMinimo32 * c.lado / 32);
      const double menor =
          c.cifras * c.medida.anchoTinta * k1 * pr::kEstrechoMinimo +
          (c.cifras - 1) * std::min(minimo, (c.medida.avance - c.medida.anchoTinta) * k1);
      EXPECT_GT(menor, z.ancho) << "a pixel taller would have fitted";
    }
    // Narrowed only as far as allowed, the gap no wider than the font's own and no
    // narrower than the least one.
    EXPECT_GE(d->escala, pr::kEstrechoMinimo);
    EXPECT_LE(d->escala, 1.0);
    EXPECT_NEAR(d->anchoFigura, c.medida.anchoTinta * k * d->escala, 1e-9);
    const double propio = (c.medida.avance - c.medida.anchoTinta) * k;
    EXPECT_LE(d->hueco, propio + 1e-9);
    EXPECT_GE(d->hueco, std::min(propio, std::max(0.5, pr::kHuecoMinimo32 * c.lado / 32)) - 1e-9);
    if (d->escala < 1) {
      EXPECT_NEAR(d->hueco, std::min(propio, std::max(0.5, pr::kHuecoMinimo32 * c.lado / 32)), 1e-9)
          << "closer first, narrower only then";
    }
    // Every figure inside the zone, evenly apart, the row centred.
    ASSERT_EQ(d->centros.size(), c.cifras);
    EXPECT_GE(d->centros.front() - d->anchoFigura / 2, z.x - 1e-9);
    EXPECT_LE(d->centros.back() + d->anchoFigura / 2, z.x + z.ancho + 1e-9);
    EXPECT_NEAR(d->centros.front() + d->centros.back(), 2 * z.x + z.ancho, 1e-9);
    for (size_t i = 1; i < d->centros.size(); ++i)
      EXPECT_NEAR(d->centros[i] - d->centros[i - 1], d->anchoFigura + d->hueco, 1e-9);
  }
  EXPECT_FALSE(pr::DisponerCifras(32, 4, {57, 0, 73, 73})) << "nothing measured, nothing drawn";
  EXPECT_FALSE(pr::DisponerCifras(32, 0, {57, 50, 73, 73}));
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
