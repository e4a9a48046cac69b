// Reading the two prices out of a page and handing them to the window in order.
#include <QLabel>

#include "plataforma/errores.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorVenta;

namespace {

using std::nullopt;
using std::optional;
using std::u16string;

const u16string kCompra(kMarcadorCompra);
const u16string kVenta(kMarcadorVenta);

struct CasoExtraccion {
  const char* nombre;
  u16string pagina;
  bool falla;
  const char* etiquetaCompra;  // "" while the label was never set
  const char* etiquetaVenta;
};

void PrintTo(const CasoExtraccion& c, std::ostream* os) {
  *os << c.nombre;
}

class Extraccion : public VentanaPrueba, public ::testing::WithParamInterface<CasoExtraccion> {};

TEST_P(Extraccion, RegistraLoQueLeeYSeDetieneEnElPrimerFallo) {
  const auto& c = GetParam();
  auto w = Crear();
  bool fallo = false;
  try {
    w->Ciclo().LeerPrecios(c.pagina);
  } catch (const plataforma::Error&) {
    fallo = true;
  }
  EXPECT_EQ(fallo, c.falla);
  EXPECT_EQ(w->lbCompra->text().toStdString(), c.etiquetaCompra);
  EXPECT_EQ(w->lbVenta->text().toStdString(), c.etiquetaVenta);
}

const CasoExtraccion kCasos[] = {
    {"ambos", Pagina(u"1020", u"1060"), false, "$1020", "$1060"},
    {"espacioTrasElPeso", Pagina(u" 1020", u"1060"), false, "$1020", "$1060"},
    {"espacioAntesDelFin", Pagina(u"1020 ", u"1060"), true, "", ""},
    {"puntoDeMiles", Pagina(u"1.020", u"1060"), true, "", ""},
    {"comaDecimal", Pagina(u"1020,50", u"1060"), true, "", ""},
    {"tabulador", Pagina(u"\t1020", u"1060"), true, "", ""},
    {"saltoDeLinea", Pagina(u"\n1020", u"1060"), true, "", ""},
    {"letra", Pagina(u"10a0", u"1060"), true, "", ""},
    {"soloSigno", Pagina(u"-", u"1060"), true, "", ""},
    {"hexadecimal0x", Pagina(u"0x3FC", u"1060"), true, "", ""},
    {"hexadecimalPesos", Pagina(u"$3FC", u"1060"), true, "", ""},
    {"fueraDeRango", Pagina(u"9999999999", u"1060"), true, "", ""},
    {"justoFueraDeRango", Pagina(u"2147483648", u"1060"), true, "", ""},
    {"maximo", Pagina(u"2147483647", u"-2147483648"), false, "$2147483647", "$-2147483648"},
    {"negativo", Pagina(u"-5", u"+7"), false, "$-5", "$7"},
    {"compraBuenaVentaMala", Pagina(u"1020", u"1 060"), true, "$1020", ""},
    {"paginaVacia", u"", false, "", ""},
    {"sinMarcadorDeCompra", Pagina(nullopt, u"1060"), false, "", "$1060"},
    {"sinMarcadores", u"<html>Compra 1020 Venta 1060</html>", false, "", ""},
    {"numeroVacio", Pagina(u"", u"1060"), false, "", "$1060"},
    {"sinFinTrasLaVenta", kCompra + u"1020</div>" + kVenta + u"1060", false, "$1020", ""},
    {"marcadorAlFinal", kCompra, false, "", ""},
    {"compraRepetida", Pagina(u"1020", u"1060") + kCompra + u"999</div>", false, "$1020", "$1060"},
    {"otrasMayusculas",
     u"<div class=\"compra\"><div class=\"label\">COMPRA</div><div class=\"val\">$1020</div>" +
         Pagina(nullopt, u"1060"),
     false, "", "$1060"},
    {"otroEspaciado",
     u"<div class=\"compra\"> <div class=\"label\">Compra</div><div class=\"val\">$1020</div>",
     false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Casos, Extraccion, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(VentanaPrueba, LaCompraSeRegistraAntesQueLaVenta) {
  auto w = Crear();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  const std::string diario = Diario();
  const auto compra = diario.find("COMPRA 0 -> 1020");
  const auto venta = diario.find("VENTA 0 -> 1060");
  ASSERT_NE(compra, std::string::npos);
  ASSERT_NE(venta, std::string::npos);
  EXPECT_LT(compra, venta);
}

}  // namespace
