// The history chart as laid out for a front: legend, round prices, time marks kept
// inside, step bars, end labels apart, and the cursor's dots, with a font measured as a
// fixed width per character.
#include "cotizador/nucleo/presentacion/DibujoHistorial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "historial_prueba.h"
#include "plataforma/texto.h"

using cotizador::nucleo::presentacion::DibujarHistorial;
using cotizador::nucleo::presentacion::DibujoHistorial;
using cotizador::nucleo::presentacion::EtiquetaTiempo;
using cotizador::nucleo::presentacion::kColorCompra;
using cotizador::nucleo::presentacion::kColorVenta;
using cotizador::nucleo::presentacion::MedidaTexto;
using cotizador::nucleo::presentacion::ModeloHistorial;
using cotizador::nucleo::presentacion::Rango;
using cotizador::nucleo::presentacion::Rectangulo;
using cotizador::nucleo::presentacion::TextoEnCaja;

namespace {

MedidaTexto Fija(int porCaracter) {
  return {[porCaracter](std::u16string_view t) { return porCaracter * static_cast<int>(t.size()); },
          14, 11};
}

using DibujoHistorialPrueba = HistorialPrueba;

TEST_F(DibujoHistorialPrueba, SinValoresSoloLeyendaAvisoYMarco) {
  diario.clear();
  const auto m = Abrir();
  const DibujoHistorial d = DibujarHistorial(*m, Fija(7));
  const Rectangulo area{58, 22, 600, 254};
  ASSERT_EQ(m->Area(), area);
  ASSERT_EQ(d.leyendas.size(), 2u);
  // Each name after its sample, the next 16 pixels after the name.
  EXPECT_EQ(d.leyendas[0].muestra, (Rectangulo{58, 8, 14, 3}));
  EXPECT_EQ(d.leyendas[0].color, kColorCompra);
  EXPECT_EQ(d.leyendas[0].nombre.texto, u"COMPRA");
  EXPECT_EQ(d.leyendas[0].nombre.base.x, 76);
  EXPECT_EQ(d.leyendas[0].nombre.base.y, 4 + 11);
  EXPECT_EQ(d.leyendas[1].muestra.x, 76 + 6 * 7 + 16);
  EXPECT_EQ(d.leyendas[1].color, kColorVenta);
  EXPECT_EQ(d.leyendas[1].nombre.texto, u"VENTA");
  ASSERT_TRUE(d.sinDatos);
  EXPECT_EQ(d.sinDatos->texto, u"Sin cambios en este período");
  EXPECT_EQ(d.sinDatos->caja, area);
  EXPECT_EQ(d.sinDatos->alineacion, TextoEnCaja::Alineacion::Centro);
  EXPECT_EQ(d.marco, (Rectangulo{58, 22, 599, 253})) << "a frame inside the area";
  EXPECT_TRUE(d.guias.empty());
  EXPECT_TRUE(d.marcas.empty());
  EXPECT_TRUE(d.trazos.empty());
  // Nothing to read a value from: the cursor is not drawn either.
  m->Mover(ModeloHistorial::Tecla::Fin);
  EXPECT_FALSE(DibujarHistorial(*m, Fija(7)).cursor);
}

// The grid's prices are round (1, 2 or 5 times a power of ten apart) and span the values
// on show with a little room; each label sits left of the plot, on its line's height.
TEST_F(DibujoHistorialPrueba, LaEscalaVaEnPreciosRedondos) {
  const struct {
    const char* nombre;
    const char* diario;
    std::vector<std::u16string> precios;
  } casos[] = {
      {"ambos precios", kDiario, {u"$1000", u"$1020", u"$1040", u"$1060"}},
      {"un solo valor", "14/03 09:00 COMPRA 0 -> 1000\r\n", {u"$999", u"$1000", u"$1001"}},
      {"un salto grande",
       "14/03 09:00 COMPRA 0 -> 900\r\n14/03 09:30 COMPRA 900 -> 1900\r\n",
       {u"$1000", u"$1200", u"$1400", u"$1600", u"$1800"}},
      {"precios chicos",
       "14/03 09:00 VENTA 0 -> 10\r\n14/03 09:30 VENTA 10 -> 90\r\n",
       {u"$20", u"$40", u"$60", u"$80"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    diario = c.diario;
    const auto m = Abrir();
    const Rectangulo a = m->Area();
    const DibujoHistorial d = DibujarHistorial(*m, Fija(7));
    EXPECT_FALSE(d.sinDatos);
    std::vector<std::u16string> precios;
    int yPrevia = a.Abajo() + 1;
    for (const auto& g : d.guias) {
      precios.push_back(g.precio.texto);
      EXPECT_EQ(g.linea.y1, g.linea.y2) << "level";
      EXPECT_EQ(g.linea.x1, a.x);
      EXPECT_EQ(g.linea.x2, a.Derecha());
      EXPECT_LT(g.linea.y1, yPrevia) << "higher prices higher up";
      EXPECT_GE(g.linea.y1, a.y - 1) << "the scale's top falls on the row above the plot";
      yPrevia = g.linea.y1;
      EXPECT_EQ(g.precio.caja.x + g.precio.caja.ancho, a.x - 6) << "left of the plot";
      EXPECT_EQ(g.precio.caja.y + g.precio.caja.alto / 2, g.linea.y1);
      EXPECT_EQ(g.precio.alineacion, TextoEnCaja::Alineacion::DerechaCentradoEnAlto);
    }
    EXPECT_EQ(precios, c.precios);
  }
}

// Within a day and over the whole journal, five marks from the range's start to its
// end; over 7 and 30 days, marks at midnights, the last midnight always among them and
// as many days apart as a label's width needs. Each is labelled by EtiquetaTiempo under
// the plot, and a label wider than the room at either end is moved inside the chart.
TEST_F(DibujoHistorialPrueba, LasMarcasDeTiempo) {
  const int64_t diaAntes = M(2025, 3, 14, 0, 0);  // the last midnight before now
  const struct {
    const char* nombre;
    Rango rango;
    int porCaracter, ancho;
    int dias;  // between marks at midnights; 0: five across
  } casos[] = {
      {"hoy", Rango::Hoy, 7, 720, 0},
      {"todo", Rango::Todo, 7, 720, 0},
      {"7 días, un día cada uno", Rango::Semana, 7, 720, 1},
      {"7 días en un gráfico angosto", Rango::Semana, 7, 320, 2},
      {"30 días", Rango::Mes, 7, 720, 7},
      {"30 días en un gráfico más ancho", Rango::Mes, 7, 1000, 2},
      {"30 días en un gráfico muy ancho", Rango::Mes, 7, 1500, 1},
      {"30 días con etiquetas enormes", Rango::Mes, 100, 720, 30},
      {"7 días con etiquetas enormes", Rango::Semana, 100, 720, 7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto m = Abrir(c.rango);
    m->FijarTamano(c.ancho, 300);
    const Rectangulo a = m->Area();
    const DibujoHistorial d = DibujarHistorial(*m, Fija(c.porCaracter));
    std::vector<int64_t> esperados;
    if (c.dias == 0) {
      for (int i = 0; i <= 4; ++i)
        esperados.push_back(m->Desde() + (m->Hasta() - m->Desde()) * i / 4);
    } else {
      for (int64_t k = diaAntes; k >= m->Desde(); k -= c.dias * 1440)
        esperados.insert(esperados.begin(), k);
    }
    ASSERT_EQ(d.marcas.size(), esperados.size());
    for (size_t i = 0; i < esperados.size(); ++i) {
      const auto& k = d.marcas[i];
      EXPECT_EQ(k.hora.texto, EtiquetaTiempo(esperados[i], m->Desde(), m->Hasta()));
      EXPECT_EQ(k.linea.x1,
                static_cast<int>(a.x + (esperados[i] - m->Desde()) * a.ancho /
                                           static_cast<double>(m->Hasta() - m->Desde())));
      EXPECT_EQ(k.linea.x1, k.linea.x2) << "upright";
      EXPECT_EQ(k.linea.y1, a.y);
      EXPECT_EQ(k.linea.y2, a.Abajo());
      EXPECT_EQ(k.hora.base.y, a.Abajo() + 4 + 11);
      const int w = c.porCaracter * static_cast<int>(k.hora.texto.size());
      EXPECT_GE(k.hora.base.x, 0);
      EXPECT_LE(k.hora.base.x + w, c.ancho);
      if (c.porCaracter == 7) {
        EXPECT_EQ(k.hora.base.x, k.linea.x1 - w / 2) << "centred on its mark";
      }
      if (c.dias != 0 && i > 0 && c.porCaracter == 7) {
        EXPECT_GE(k.hora.base.x, d.marcas[i - 1].hora.base.x + w) << "labels apart";
      }
    }
    if (c.dias == 0 && c.porCaracter == 7) {
      EXPECT_EQ(d.marcas.front().linea.x1, a.x);
      EXPECT_EQ(d.marcas.back().linea.x1, a.x + a.ancho);
    }
  }
  // Labels wider than the room at the ends are moved inside.
  const DibujoHistorial d = DibujarHistorial(*Abrir(Rango::Hoy), Fija(100));
  EXPECT_EQ(d.marcas.front().hora.base.x, 0);
  EXPECT_EQ(d.marcas.back().hora.base.x, 720 - 500);
}

// Each price as two-pixel bars along its steps, from the range's start to now, where a
// dot and the latest value end it; the two values' labels apart although the prices are
// close.
TEST_F(DibujoHistorialPrueba, CadaPrecioEnEscalonesHastaAhora) {
  diario =
      "14/03 09:00 COMPRA 0 -> 900\r\n14/03 09:00 VENTA 0 -> 1001\r\n"
      "14/03 09:30 COMPRA 900 -> 1000\r\n";
  const auto m = Abrir();
  const Rectangulo a = m->Area();
  const DibujoHistorial d = DibujarHistorial(*m, Fija(7));
  ASSERT_EQ(d.trazos.size(), 2u);
  const auto& compra = d.trazos[0];
  const auto& venta = d.trazos[1];
  EXPECT_EQ(compra.color, kColorCompra);
  EXPECT_EQ(venta.color, kColorVenta);
  // Compra: level from 09:00 to 09:30, up, level to now. Venta: level only.
  ASSERT_EQ(compra.barras.size(), 3u);
  ASSERT_EQ(venta.barras.size(), 1u);
  for (const auto* t : {&compra, &venta})
    for (const auto& b : t->barras) {
      const double ancho = b.derecha - b.izquierda, alto = b.abajo - b.arriba;
      EXPECT_TRUE(ancho == 2 || alto == 2) << ancho << "x" << alto;
    }
  auto x = [&](int64_t minuto) {
    return a.x + (minuto - m->Desde()) * a.ancho / static_cast<double>(m->Hasta() - m->Desde());
  };
  EXPECT_DOUBLE_EQ(compra.barras[0].izquierda, x(M(2025, 3, 14, 9, 0)) - 1);
  EXPECT_DOUBLE_EQ(compra.barras[0].derecha, x(M(2025, 3, 14, 9, 30)) + 1);
  EXPECT_DOUBLE_EQ(compra.barras[1].izquierda, x(M(2025, 3, 14, 9, 30)) - 1);
  EXPECT_LT(compra.barras[1].arriba, compra.barras[0].arriba) << "up to the higher price";
  EXPECT_DOUBLE_EQ(compra.barras[2].derecha, a.x + a.ancho + 1) << "carried to now";
  for (const auto* t : {&compra, &venta}) {
    EXPECT_DOUBLE_EQ(t->fin.x, a.x + a.ancho);
    EXPECT_EQ(t->ultimo.base.x, t->fin.x + 8);
    EXPECT_EQ(t->ultimo.color, t->color);
  }
  EXPECT_EQ(compra.ultimo.texto, u"$1000");
  EXPECT_EQ(venta.ultimo.texto, u"$1001");
  EXPECT_LT(venta.fin.y, compra.fin.y) << "the higher price higher up";
  EXPECT_LT(compra.fin.y - venta.fin.y, 14) << "closer than a line: the labels must move";
  EXPECT_GE(compra.ultimo.base.y - venta.ultimo.base.y, 14 - 1e-9);
}

// The minute read out: a dashed line across the plot and a dot on each price known then,
// at that price's height.
TEST_F(DibujoHistorialPrueba, ElCursorMarcaLosPreciosDeEseMinuto) {
  diario = "14/03 09:00 COMPRA 0 -> 1000\r\n14/03 10:00 VENTA 0 -> 1040\r\n";
  const auto m = Abrir();
  const Rectangulo a = m->Area();
  EXPECT_FALSE(DibujarHistorial(*m, Fija(7)).cursor) << "nothing read out";
  const struct {
    int64_t minuto;
    std::vector<uint32_t> colores;
  } casos[] = {
      {M(2025, 3, 14, 8, 0), {}},
      {M(2025, 3, 14, 9, 30), {kColorCompra}},
      {M(2025, 3, 14, 10, 10), {kColorCompra, kColorVenta}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.minuto);
    m->FijarCursor(c.minuto);
    const DibujoHistorial d = DibujarHistorial(*m, Fija(7));
    ASSERT_TRUE(d.cursor);
    EXPECT_DOUBLE_EQ(d.cursor->x, a.x + (c.minuto - m->Desde()) * a.ancho /
                                            static_cast<double>(m->Hasta() - m->Desde()));
    EXPECT_EQ(d.cursor->arriba, a.y);
    EXPECT_EQ(d.cursor->abajo, a.Abajo());
    std::vector<uint32_t> colores;
    for (const auto& v : d.cursor->valores) {
      colores.push_back(v.color);
      EXPECT_EQ(v.centro.x, d.cursor->x);
      // On its price's step: the same height as the last point drawn for it.
      const auto& trazo = d.trazos[v.color == kColorCompra ? 0 : 1];
      EXPECT_DOUBLE_EQ(v.centro.y, trazo.fin.y);
    }
    EXPECT_EQ(colores, c.colores);
  }
}

}  // namespace
