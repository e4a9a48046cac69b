// The history's choice of another quote or of the gap between the main quote and
// another: the series read from both journals, its readout, notes, export and chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cotizador/nucleo/presentacion/DibujoHistorial.h"
#include "cotizador/nucleo/presentacion/ModeloHistorial.h"
#include "historial_prueba.h"
#include "plataforma/texto.h"

namespace pr = cotizador::nucleo::presentacion;

namespace {

std::string U8(const std::u16string& t) {
  return plataforma::Utf8(t);
}

// The history offers the main quote, each other one and each gap; the gap's chart is
// one series in percent, read from both journals, and so are its readout, its notes and
// its export.
class HistorialConOtras : public HistorialPrueba {
 protected:
  std::string oficial =
      "28/02 09:00 VENTA 0 -> 1000\r\n"
      "14/03 09:00 VENTA 1000 -> 950\r\n";
};

TEST_F(HistorialConOtras, LaBrechaEntreLaPrincipalYOtra) {
  auto m = Abrir(pr::Rango::Todo);
  EXPECT_EQ(m->Opciones().size(), 1u) << "no other quote: nothing to choose";
  m->FijarOtras({{u"Oficial", (entorno.Raiz() / "sin-oficial.txt").u16string(),
                  [this]() -> std::optional<std::string_view> { return oficial; }}});
  EXPECT_EQ(m->Opciones(),
            (std::vector<pr::OpcionHistorial>{{u"Principal", u"", false},
                                              {u"Oficial", u"Oficial", false},
                                              {u"Brecha con Oficial", u"Oficial", true}}));
  EXPECT_EQ(m->Eleccion(), 0u);
  EXPECT_EQ(m->Titulo(), u"Historial — Principal");

  m->Elegir(1);
  EXPECT_FALSE(m->MuestraBrecha());
  EXPECT_TRUE(m->Datos().compra.empty());
  EXPECT_EQ(m->Datos().venta.back().valor, 950);

  m->Elegir(2);
  ASSERT_TRUE(m->MuestraBrecha());
  // 1040/1000, 1050/1000 on the 10th, 1050/950 at 9:00 on the 14th, 1060/950 at 10:05.
  EXPECT_EQ(m->Datos().venta, (cotizador::nucleo::Serie{{M(2025, 2, 28, 9, 0), 40},
                                                        {M(2025, 3, 10, 12, 30), 50},
                                                        {M(2025, 3, 14, 9, 0), 105},
                                                        {M(2025, 3, 14, 10, 5), 116}}));
  EXPECT_EQ(U8(m->TextoEn(M(2025, 3, 14, 10, 10))), "14/03/2025 10:10   BRECHA +11,6 %");
  EXPECT_EQ(m->TextoValor(-25), u"\u22122,5 %");
  EXPECT_EQ(m->ExportacionDe(pr::FormatoExportacion::Csv).nombre, u"brecha-Oficial-20250314.csv");
  const auto csv = entorno.Raiz() / "brecha.csv";
  ASSERT_TRUE(m->ExportarCsv(csv.u16string()));
  EXPECT_EQ(LeerTodo(csv).substr(0, 36), "FechaHora,BRECHA\r\n2025-02-28 09:00,4");

  const pr::MedidaTexto medida{[](std::u16string_view t) { return int(t.size()) * 6; }, 13, 10};
  const pr::DibujoHistorial d = pr::DibujarHistorial(*m, medida);
  ASSERT_EQ(d.leyendas.size(), 1u);
  EXPECT_EQ(d.leyendas[0].nombre.texto, u"BRECHA");
  ASSERT_EQ(d.trazos.size(), 1u);
  EXPECT_EQ(d.trazos[0].color, pr::kColorBrecha);
  EXPECT_EQ(d.trazos[0].ultimo.texto, u"+11,6 %");
  for (const auto& g : d.guias) EXPECT_NE(g.precio.texto.find(u" %"), std::u16string::npos);

  // The list again without that quote: back to the main one.
  m->FijarOtras({});
  EXPECT_EQ(m->Eleccion(), 0u);
  EXPECT_EQ(m->Titulo(), u"Historial") << "no choice: the caption of always";
  m->Recargar();
  EXPECT_FALSE(m->MuestraBrecha());
  EXPECT_EQ(m->Datos().compra.back().valor, 1020);
}

}  // namespace
