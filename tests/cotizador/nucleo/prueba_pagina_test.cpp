// The probe's reading of a page: what a refresh would take of each price, and, for a
// price it would not take, which part of the markup is missing. The fetch itself is
// tried against real servers in the page fetch's tests.
#include "cotizador/nucleo/PruebaPagina.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

using cotizador::nucleo::ExtraerPrecio;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorVenta;
using cotizador::nucleo::LeerPaginaProbada;
using cotizador::nucleo::ResultadoPrueba;

namespace {

const std::u16string kCompra(kMarcadorCompra);
const std::u16string kVenta(kMarcadorVenta);
const std::string kCompraU8 = plataforma::Utf8(kCompra);
const std::string kVentaU8 = plataforma::Utf8(kVenta);

struct CasoLectura {
  const char* nombre;
  std::u16string pagina;
  std::vector<std::string> lineas;
  int codigo;
};

void PrintTo(const CasoLectura& c, std::ostream* os) {
  *os << c.nombre;
}

class LecturaProbada : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(LecturaProbada, CadaPrecioComoLoTomaUnaActualizacionOLoQueFalta) {
  const CasoLectura& c = GetParam();
  const ResultadoPrueba r = LeerPaginaProbada(c.pagina);
  std::vector<std::string> lineas;
  for (const auto& l : r.Lineas()) lineas.push_back(plataforma::Utf8(l));
  EXPECT_EQ(lineas, c.lineas);
  EXPECT_EQ(r.Codigo(), c.codigo);
  // A price is found exactly when a refresh would take it.
  for (auto [marcador, precio] :
       {std::pair{kMarcadorCompra, &r.compra}, std::pair{kMarcadorVenta, &r.venta}}) {
    const auto texto = ExtraerPrecio(c.pagina, marcador);
    EXPECT_EQ(precio->valor, texto ? plataforma::EnteroEstricto(*texto) : std::nullopt);
  }
}

const CasoLectura kCasos[] = {
    {"ambos",
     u"<html>" + kCompra + u"1020</div></div>" + kVenta + u"1060</div></div></html>",
     {"COMPRA $1020", "VENTA $1060"},
     0},
    {"sinCompra",
     u"<html>" + kVenta + u"1060</div></div></html>",
     {"COMPRA: la página no tiene la marca " + kCompraU8, "VENTA $1060"},
     1},
    {"sinVenta",
     u"<html>" + kCompra + u"1020</div></div></html>",
     {"COMPRA $1020", "VENTA: la página no tiene la marca " + kVentaU8},
     1},
    {"ninguna",
     u"<html><div class=\"precio\">1020</div></html>",
     {"COMPRA: la página no tiene la marca " + kCompraU8,
      "VENTA: la página no tiene la marca " + kVentaU8},
     1},
    {"sinFinTrasLaMarca",
     kVenta + u"1060</div>" + kCompra + u"1020",
     {"COMPRA: falta </div> después de la marca", "VENTA $1060"},
     1},
    {"marcaSinPrecio",
     kCompra + u"</div>" + kVenta + u"1060</div>",
     {"COMPRA: la marca está, pero sin precio después", "VENTA $1060"},
     1},
    // The page's own text, quoted: no control character reaches the terminal, and a
    // long one is cut.
    {"textoQueNoEsNumero",
     kCompra + u"mil\x1b[2J</div>" + kVenta + std::u16string(200, u'9') + u"</div>",
     {"COMPRA: «mil\xEF\xBF\xBD[2J» no es un precio",
      "VENTA: «" + std::string(40, '9') + "…» no es un precio"},
     1},
    {"vacia",
     u"",
     {"COMPRA: la página no tiene la marca " + kCompraU8,
      "VENTA: la página no tiene la marca " + kVentaU8},
     1},
};

INSTANTIATE_TEST_SUITE_P(Casos, LecturaProbada, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// The build's stand-in address is no page to fetch; an address that is none is refused
// before any fetch, with the exit code that tells it apart.
TEST(ProbarPagina, LaDeMuestraYLaQueNoEsDireccionNoSeTraen) {
  int pedidas = 0;
  const cotizador::nucleo::FuncionObtener contar = [&](const cotizador::nucleo::PedidoPagina&) {
    ++pedidas;
    return std::unique_ptr<cotizador::nucleo::ObtencionPagina>();
  };
  ASSERT_TRUE(cotizador::nucleo::DireccionDeMuestra(cotizador::nucleo::DireccionDeFabrica()))
      << "this build is meant to carry the stand-in address";
  ResultadoPrueba r =
      cotizador::nucleo::ProbarPagina(contar, cotizador::nucleo::DireccionDeFabrica());
  EXPECT_EQ(r.fin, ResultadoPrueba::Fin::Fallo);
  EXPECT_EQ(r.Codigo(), 1);
  EXPECT_EQ(plataforma::Utf8(r.motivo).rfind("Todavía no hay página de la cotización", 0), 0u)
      << plataforma::Utf8(r.motivo);
  for (const char16_t* d : {u"ftp://ejemplo.com/", u"ejemplo.com", u"https://", u"https://a b/"}) {
    r = cotizador::nucleo::ProbarPagina(contar, d);
    EXPECT_EQ(r.fin, ResultadoPrueba::Fin::DireccionInvalida) << plataforma::Utf8(d);
    EXPECT_EQ(r.Codigo(), 2);
  }
  EXPECT_EQ(pedidas, 0);
}

}  // namespace
