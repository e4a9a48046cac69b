// "Calculadora…": an amount in dollars or in pesos converted at the prices the window
// shows, dollars bought at the selling price and sold at the buying price, following
// each refresh and greyed with the prices when they are stale. Its texts, the reading of
// what is typed and the arithmetic are here; a window builds its controls from these
// texts, writes each edit to the model and shows what Calcular() answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/CicloRefresco.h"

namespace cotizador::nucleo::presentacion {

enum class Moneda { Dolares, Pesos };

// Hundredths of a typed amount: digits with at most one decimal comma or point and at
// most two decimals after it, blanks at either end, at most 12 whole digits. Nothing
// for anything else: a sign, a letter, "1.000" (three decimals: a thousands point that
// must not be read as a decimal one).
std::optional<int64_t> CentesimosDesdeTexto(std::u16string_view texto);
// "106 000,00": the hundredths with a decimal comma, the thousands set apart by a
// no-break space from five whole digits on (four stay together, as the prices do).
std::u16string TextoCentesimos(int64_t centesimos);

// The window's texts and the names a screen reader gives its controls.
struct TextosCalculadora {
  std::u16string_view titulo = u"Calculadora";
  std::u16string_view importe = u"Importe:";
  std::u16string_view indicacionImporte = u"por ejemplo 100 o 1500,50";
  std::u16string_view nombreImporte = u"Importe a convertir";
  std::u16string_view descripcionImporte = u"Con coma o punto decimal, hasta dos decimales";
  std::u16string_view moneda = u"En:";
  std::u16string_view nombreMoneda = u"Moneda del importe";
  std::u16string_view dolares = u"dólares (US$)";
  std::u16string_view pesos = u"pesos ($)";
  std::u16string_view comprando = u"Comprando dólares:";
  std::u16string_view nombreComprando = u"Comprando dólares, al precio de venta";
  std::u16string_view vendiendo = u"Vendiendo dólares:";
  std::u16string_view nombreVendiendo = u"Vendiendo dólares, al precio de compra";
  std::u16string_view nombrePrecios = u"Precios de la conversión";
  std::u16string_view cerrar = u"Cerrar";
};
inline constexpr TextosCalculadora kTextosCalculadora{};

// What the window shows for the amount and the prices.
struct ResultadoCalculadora {
  std::u16string comprando;  // "US$100,00 cuestan $106 000,00"; "—" when it cannot be said
  std::u16string vendiendo;  // "US$100,00 dan $102 000,00"
  std::u16string error;      // why the amount cannot be taken; empty: it can, or is empty
  std::u16string precios;    // the prices converted at, then how current they are
  bool vencidos = false;     // greyed with the window's prices
  bool operator==(const ResultadoCalculadora&) const = default;
};

class ModeloCalculadora {
 public:
  // What the fields hold; the window writes each edit here.
  std::u16string importe;
  Moneda moneda = Moneda::Dolares;

  // The prices the window shows (none, or 0 before any: not known) and what it says of
  // how current they are.
  void FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                    const VistaCiclo::TextosFrescura& frescura);
  ResultadoCalculadora Calcular() const;

 private:
  std::optional<int32_t> compra_, venta_;
  VistaCiclo::TextosFrescura frescura_;
};

}  // namespace cotizador::nucleo::presentacion
