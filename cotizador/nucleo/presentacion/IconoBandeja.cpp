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

std::optional<int> TamanoDigitos(int lado, double anchoTinta100, double altoTinta100) {
  if (anchoTinta100 <= 0 || altoTinta100 <= 0) return std::nullopt;
  const Medidas m = MedidasDigitos(lado);
  const double escala = std::min(m.ancho / anchoTinta100, m.alto / altoTinta100);
  const int tamano = static_cast<int>(std::floor(100 * escala));
  if (altoTinta100 * tamano / 100.0 < kAltoMinimoDigitos) return std::nullopt;
  return tamano;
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
