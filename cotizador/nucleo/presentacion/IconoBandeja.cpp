#include "cotizador/nucleo/presentacion/IconoBandeja.h"

#include <algorithm>
#include <cmath>

#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

const std::vector<int>& LadosIconoBandeja() {
  static const std::vector<int> lados = {16, 22, 24, 32, 48, 64};
  return lados;
}

Rgb FondoIcono(Sentido s) {
  switch (s) {
    case Sentido::Sube:
      return 0x1b6e3a;
    case Sentido::Baja:
      return 0xb01e1e;
    case Sentido::Igual:
      break;
  }
  return 0x2b4a6f;
}

namespace {

struct Medidas {
  double margen, altoSigno, separacion, ancho, alto;
};

Medidas MedidasDigitos(int lado) {
  Medidas m;
  m.margen = std::max(1.0, lado / 16.0);
  m.altoSigno = std::round(lado * 0.24);
  m.separacion = std::max(1.0, lado / 20.0);
  m.ancho = lado - 2 * m.margen;
  m.alto = lado - 2 * m.margen - m.altoSigno - m.separacion;
  return m;
}

}  // namespace

GeometriaDigitos GeometriaConDigitos(int lado) {
  const Medidas m = MedidasDigitos(lado);
  GeometriaDigitos g;
  g.radio = lado / 5.0;
  const double anchoSigno = m.altoSigno * 1.3;
  g.signo = {(lado - anchoSigno) / 2, m.margen, anchoSigno, m.altoSigno};
  g.zonaDigitos = {m.margen, m.margen + m.altoSigno + m.separacion, m.ancho, m.alto};
  return g;
}

std::optional<CifrasIcono> DisponerCifras(int lado, size_t cifras, const MedidaCifras& m) {
  if (cifras == 0 || m.anchoTinta <= 0 || m.altoTinta <= 0 || m.avance < m.anchoTinta)
    return std::nullopt;
  const RectanguloReal zona = GeometriaConDigitos(lado).zonaDigitos;
  const double n = static_cast<double>(cifras);
  const double huecoMinimo = std::max(0.5, kHuecoMinimo32 * lado / 32.0);
  // At a font scale k (pixels per 100), the font's own gap, and the least width the
  // figures can take: narrowed as far as allowed, no further apart than the least gap
  // (nor than the font's own, where that is already less).
  auto huecoPropio = [&](double k) { return (m.avance - m.anchoTinta) * k; };
  auto menorAncho = [&](double k) {
    return n * m.anchoTinta * k * kEstrechoMinimo + (n - 1) * std::min(huecoMinimo, huecoPropio(k));
  };
  // The tallest that fits: the least width only grows with the scale.
  double k = zona.alto / m.altoTinta;
  if (menorAncho(k) > zona.ancho) {
    double bajo = 0, alto = k;
    for (int i = 0; i < 60; ++i) {
      const double medio = (bajo + alto) / 2;
      (menorAncho(medio) <= zona.ancho ? bajo : alto) = medio;
    }
    k = bajo;
  }
  CifrasIcono c;
  c.tamano = static_cast<int>(std::floor(100 * k + 1e-9));
  k = c.tamano / 100.0;
  if (m.altoTinta * k < kAltoMinimoDigitos) return std::nullopt;

  // As the font has them where they fit so; else closer first, then narrower.
  const double ancho = m.anchoTinta * k;
  c.hueco = huecoPropio(k);
  if (n * ancho + (n - 1) * c.hueco > zona.ancho) {
    c.hueco = std::min(huecoMinimo, huecoPropio(k));
    if (cifras > 1) c.hueco = std::max(c.hueco, (zona.ancho - n * ancho) / (n - 1));
    c.escala = std::clamp((zona.ancho - (n - 1) * c.hueco) / (n * ancho), kEstrechoMinimo, 1.0);
  }
  c.anchoFigura = ancho * c.escala;
  const double paso = c.anchoFigura + c.hueco;
  const double total = (n - 1) * paso + c.anchoFigura;
  const double x0 = zona.x + (zona.ancho - total) / 2;
  for (size_t i = 0; i < cifras; ++i) c.centros.push_back(x0 + c.anchoFigura / 2 + i * paso);
  // The ink centred in the zone's height.
  c.base = zona.y + zona.alto / 2 + (m.arribaTinta - m.altoTinta / 2) * k;
  return c;
}

GeometriaInsignia GeometriaConSigno(int lado) {
  GeometriaInsignia g;
  const double diametro = lado * 0.66;
  g.circulo = {lado - diametro, lado - diametro, diametro, diametro};
  g.borde = std::max(1.0, lado / 16.0);
  const double signo = diametro * 0.56;
  const double centroX = g.circulo.x + diametro / 2, centroY = g.circulo.y + diametro / 2;
  g.signo = {centroX - signo / 2, centroY - signo / 2, signo, signo * 0.85};
  return g;
}

std::u16string DigitosIcono(int64_t venta) {
  return plataforma::DesdeUtf8(std::to_string(venta));
}

}  // namespace cotizador::nucleo::presentacion
