// Cutting the price texts out of a page.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "cotizador/nucleo/Extraccion.h"
#include "plataforma/texto.h"

using cotizador::nucleo::ExtraerPrecio;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorFin;
using cotizador::nucleo::kMarcadorVenta;

namespace {

using std::nullopt;
using std::optional;
using std::u16string;

// Owned copies of the markers, because the tests join them to literals with + and keep pieces of
// them from substr.
const u16string kCompra(kMarcadorCompra);
const u16string kVenta(kMarcadorVenta);

TEST(ExtraerPrecio, TomaElTextoHastaElPrimerFinSinRecortar) {
  // The first end marker closes the text even with another right behind it, and both spaces around
  // 12 stay.
  EXPECT_EQ(ExtraerPrecio(kCompra + u" 12 </div></div>", kMarcadorCompra), u" 12 ");
  // A marker with nothing before its end marker gives no price, not an empty text.
  EXPECT_EQ(ExtraerPrecio(u"x" + kCompra + u"</div>", kMarcadorCompra), nullopt);
  EXPECT_EQ(ExtraerPrecio(kVenta + u"7</div>", kMarcadorCompra), nullopt);
}

// The same answer as a plain find of the marker, on pages made of marker pieces, cut
// markers, stray "$" and end markers in every order: the first whole marker wins.
TEST(ExtraerPrecio, HallaElPrimerMarcadorEnteroEntrePedazosYPesos) {
  // The search does not go on after a failed first marker: a page with the marker, "</div>", the
  // marker again and "7</div>" gives nullopt, since the first text is empty.
  auto referencia = [](std::u16string_view pagina,
                       std::u16string_view marcador) -> optional<u16string> {
    const auto p = pagina.find(marcador);
    if (p == std::u16string_view::npos) return nullopt;
    const auto resto = pagina.substr(p + marcador.size());
    const auto q = resto.find(kMarcadorFin);
    if (q == std::u16string_view::npos || q == 0) return nullopt;
    return u16string(resto.substr(0, q));
  };
  const u16string piezas[] = {
      kCompra,   kVenta,  kCompra.substr(1), kCompra.substr(0, 20), kVenta.substr(5), u"$", u"$$",
      u"</div>", u"1020", u"<div ",          u"\"val\">$7"};
  // A fixed seed makes the same pages on every run, so a failure can be repeated.
  std::mt19937 azar(20250314);
  int conCompra = 0;
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    u16string pagina;
    // From 0 to 11 pieces, so the empty page is tried too.
    const int n = static_cast<int>(azar() % 12);
    for (int i = 0; i < n; ++i) pagina += piezas[azar() % std::size(piezas)];
    for (auto marcador : {kMarcadorCompra, kMarcadorVenta}) {
      const auto esperado = referencia(pagina, marcador);
      ASSERT_EQ(ExtraerPrecio(pagina, marcador), esperado) << plataforma::Utf8(pagina);
      // Counted because two functions that find nothing would also agree.
      if (marcador == kMarcadorCompra && esperado) ++conCompra;
    }
  }
  EXPECT_GT(conCompra, 100) << "the pages must also hold prices to find";
}

TEST(ExtraerPrecio, MarcadorAlPrincipioYPaginaMasCortaQueElMarcador) {
  EXPECT_EQ(ExtraerPrecio(kCompra + u"5</div>", kMarcadorCompra), u"5");
  // A "$" just before the marker must not hide it, while one after it belongs to the text.
  EXPECT_EQ(ExtraerPrecio(u"$" + kCompra + u"$5</div>", kMarcadorCompra), u"$5");
  EXPECT_EQ(ExtraerPrecio(kCompra.substr(1), kMarcadorCompra), nullopt);
  EXPECT_EQ(ExtraerPrecio(u"$", kMarcadorCompra), nullopt);
}

}  // namespace
