// How a price reads wherever one is shown.
#include "cotizador/nucleo/TextoPrecio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "plataforma/texto.h"

using cotizador::nucleo::TextoPrecio;

// Zero is a price and reads "$0"; only an empty optional gives the dash. INT64_MIN has no positive
// counterpart in 64 bits, so formatting by negating first would overflow.
TEST(TextoPrecio, PesosConElNumeroEnteroORayaSinPrecio) {
  const struct {
    std::optional<int64_t> precio;
    const char* texto;
  } casos[] = {
      {std::nullopt, "—"},
      {0, "$0"},
      {1020, "$1020"},
      {-5, "$-5"},
      {INT32_MAX, "$2147483647"},
      {INT64_MIN, "$-9223372036854775808"},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::Utf8(TextoPrecio(c.precio)), c.texto);
}

TEST(TextoPrecio, ConSuNombreDelante) {
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::TextoPrecioNombrado(u"VENTA", 1060)),
            "VENTA $1060");
  // A missing price keeps its name, so the reader still sees which one is lacking.
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::TextoPrecioNombrado(u"COMPRA", std::nullopt)),
            "COMPRA —");
}
