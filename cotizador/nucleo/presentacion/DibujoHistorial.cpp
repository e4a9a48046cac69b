#include "cotizador/nucleo/presentacion/DibujoHistorial.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

#include "cotizador/nucleo/TextoPrecio.h"

namespace cotizador::nucleo::presentacion {

namespace {

constexpr uint32_t kNegro = 0x000000;
constexpr uint32_t kBlanco = 0xffffff;
constexpr uint32_t kGrisTexto = 0x5a5a5a;
constexpr uint32_t kGrisGuia = 0xe1e1e1;
constexpr uint32_t kGrisMarca = 0xebebeb;
constexpr uint32_t kGrisMarco = 0xc8c8c8;
constexpr uint32_t kGrisCursor = 0x505050;

// The price labels end this far left of the plot.
constexpr int kHolguraPrecios = 6;
// At least this much between two time labels.
constexpr int kHolguraMarcas = 8;

// Where the time marks stand. Over days, at midnights: each day where a label fits in a
// day's width, else every second or seventh day… counted back from the last midnight, so
// that today's is always marked and the marks keep their days as time passes. Within a
// day, or over the whole journal, five times across.
std::vector<int64_t> MinutosMarcas(const ModeloHistorial& modelo, const MedidaTexto& medida) {
  const int64_t desde = modelo.Desde(), hasta = modelo.Hasta();
  std::vector<int64_t> r;
  const Rango rango = modelo.RangoElegido();
  if (rango != Rango::Semana && rango != Rango::Mes) {
    for (int i = 0; i <= 4; ++i) r.push_back(desde + (hasta - desde) * i / 4);
    return r;
  }
  const int64_t ultima = hasta - ((hasta % 1440) + 1440) % 1440;
  const double pixelesPorDia =
      static_cast<double>(modelo.Area().ancho) * 1440 / std::max<int64_t>(1, hasta - desde);
  const int ancho = medida.ancho(EtiquetaTiempo(ultima, desde, hasta)) + kHolguraMarcas;
  int paso = 30;
  for (const int dias : {1, 2, 7, 14})
    if (dias * pixelesPorDia >= ancho) {
      paso = dias;
      break;
    }
  for (int64_t m = ultima; m >= desde; m -= int64_t{paso} * 1440) r.push_back(m);
  std::reverse(r.begin(), r.end());
  return r;
}

}  // namespace

DibujoHistorial DibujarHistorial(const ModeloHistorial& modelo, const MedidaTexto& medida) {
  DibujoHistorial d;
  d.fondo = kBlanco;
  const Rectangulo a = modelo.Area();
  const int64_t desde = modelo.Desde(), hasta = modelo.Hasta();
  const Serie& compra = modelo.PuntosCompra();
  const Serie& venta = modelo.PuntosVenta();

  // The gap is one series, drawn where the selling price would be, in a colour of its own.
  const bool brecha = modelo.MuestraBrecha();
  const uint32_t colorVenta = brecha ? kColorBrecha : kColorVenta;
  std::vector<std::pair<const char16_t*, uint32_t>> nombres = {{u"COMPRA", kColorCompra},
                                                               {u"VENTA", kColorVenta}};
  if (brecha) nombres = {{u"BRECHA", kColorBrecha}};
  int xLeyenda = a.x;
  for (const auto& [nombre, color] : nombres) {
    d.leyendas.push_back({{xLeyenda, 8, 14, 3},
                          color,
                          {nombre, {double(xLeyenda + 18), double(4 + medida.ascenso)}, kNegro}});
    xLeyenda += 18 + medida.ancho(nombre) + 16;
  }
  d.marco = {a.x, a.y, a.ancho - 1, a.alto - 1};
  d.colorMarco = kGrisMarco;

  if (compra.empty() && venta.empty()) {
    d.sinDatos =
        TextoEnCaja{u"Sin cambios en este período", a, TextoEnCaja::Alineacion::Centro, kGrisTexto};
    return d;
  }

  // The scale: the values on show and a little room above and below them.
  int32_t menor = INT32_MAX, mayor = INT32_MIN;
  for (const Serie* s : {&compra, &venta})
    for (const auto& e : *s) {
      menor = std::min(menor, e.valor);
      mayor = std::max(mayor, e.valor);
    }
  double bajo = menor, alto = mayor;
  const double margen = std::max(1.0, (alto - bajo) * 0.08);
  bajo -= margen;
  alto += margen;
  const double ancho = static_cast<double>(std::max<int64_t>(1, hasta - desde));
  auto x = [&](int64_t m) { return a.x + (m - desde) * a.ancho / ancho; };
  auto y = [&](double v) { return a.Abajo() - (v - bajo) * a.alto / (alto - bajo); };

  // Round prices: 1, 2 or 5 times a power of ten apart, about four steps across.
  const double crudo = (alto - bajo) / 4;
  const double potencia = std::pow(10.0, std::floor(std::log10(crudo)));
  const double norma = crudo / potencia;
  const double paso = std::max(1.0, (norma < 1.5 ? 1
                                     : norma < 3 ? 2
                                     : norma < 7 ? 5
                                                 : 10) *
                                        potencia);
  for (double v = std::ceil(bajo / paso) * paso; v <= alto; v += paso) {
    const int yy = static_cast<int>(y(v));
    d.guias.push_back({{a.x, yy, a.Derecha(), yy, kGrisGuia},
                       {modelo.TextoValor(std::llround(v)),
                        {0, yy - medida.alto / 2, a.x - kHolguraPrecios, medida.alto},
                        TextoEnCaja::Alineacion::DerechaCentradoEnAlto,
                        kGrisTexto}});
  }
  for (const int64_t m : MinutosMarcas(modelo, medida)) {
    const int xx = static_cast<int>(x(m));
    std::u16string t = EtiquetaTiempo(m, desde, hasta);
    const int w = medida.ancho(t);
    // Kept inside the chart at both ends.
    const int xTexto = std::clamp(xx - w / 2, 0, modelo.Ancho() - w);
    d.marcas.push_back(
        {{xx, a.y, xx, a.Abajo(), kGrisMarca},
         {std::move(t), {double(xTexto), double(a.Abajo() + 4 + medida.ascenso)}, kGrisTexto}});
  }

  // The latest values' labels, apart even when the two prices are close.
  const auto [yFinCompra, yFinVenta] = SepararEtiquetas(
      compra.empty() ? 0.0 : y(compra.back().valor), venta.empty() ? 0.0 : y(venta.back().valor),
      compra.empty() || venta.empty() ? 0.0 : medida.alto, medida.alto / 2.0,
      modelo.Alto() - medida.alto / 2.0);

  for (const auto& [serie, color, yEtiqueta] :
       {std::tuple{&compra, kColorCompra, yFinCompra}, std::tuple{&venta, colorVenta, yFinVenta}}) {
    if (serie->empty()) continue;
    DibujoHistorial::Trazo& t = d.trazos.emplace_back();
    t.color = color;
    t.barras.reserve(2 * serie->size());
    auto barra = [&](Punto p, Punto q) {
      t.barras.push_back({std::min(p.x, q.x) - 1, std::min(p.y, q.y) - 1, std::max(p.x, q.x) + 1,
                          std::max(p.y, q.y) + 1});
    };
    Punto punto{x(serie->front().minuto), y(serie->front().valor)};
    for (size_t i = 1; i < serie->size(); ++i) {
      const Punto esquina{x((*serie)[i].minuto), punto.y};
      const Punto siguiente{esquina.x, y((*serie)[i].valor)};
      barra(punto, esquina);
      if (siguiente.y != esquina.y) barra(esquina, siguiente);
      punto = siguiente;
    }
    t.fin = {x(serie->back().minuto), y(serie->back().valor)};
    t.ultimo = {modelo.TextoValor(serie->back().valor),
                {t.fin.x + 8, yEtiqueta + medida.ascenso / 2.0 - 1},
                color};
  }

  if (const auto c = modelo.Cursor()) {
    // Assigned, not emplaced: clang takes a nested struct with member initialisers for
    // one not default-constructible inside the struct that nests it.
    d.cursor = DibujoHistorial::Cursor{};
    DibujoHistorial::Cursor& k = *d.cursor;
    k.x = x(*c);
    k.arriba = a.y;
    k.abajo = a.Abajo();
    k.color = kGrisCursor;
    k.relleno = kBlanco;
    // On the whole series: the thinned steps may have dropped the one in force there.
    for (const auto& [serie, color] : {std::pair{&modelo.Datos().compra, kColorCompra},
                                       std::pair{&modelo.Datos().venta, colorVenta}})
      if (const auto v = ValorEn(*serie, *c)) k.valores.push_back({{k.x, y(*v)}, color});
  }
  return d;
}

}  // namespace cotizador::nucleo::presentacion
