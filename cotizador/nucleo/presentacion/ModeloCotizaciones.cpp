/*
 * Builds the table's rows from the quotes' states, one row per state and in the same order, next
 * to the fixed list of columns. Cells are matched to columns by position alone, so the two lists
 * have to change together. Nothing is kept between calls but the columns.
 */
#include "cotizador/nucleo/presentacion/ModeloCotizaciones.h"

#include "cotizador/nucleo/Brecha.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "plataforma/cadenas.h"

namespace cotizador::nucleo::presentacion {

namespace {

// "Sin confirmar desde 14:32" out of "Sin confirmar desde 14:32. La página …": what the
// cell has room for; the whole sentence is the row's tooltip.
std::u16string PrimeraOracion(const std::u16string& t) {
  // Looking for the space too keeps a point inside a figure, such as 1.000, from ending the
  // sentence; a text with no such break is returned whole.
  const size_t punto = t.find(u". ");
  return punto == std::u16string::npos ? t : t.substr(0, punto);
}

std::u16string Minusculas(std::u16string t) {
  if (!t.empty() && t[0] >= u'A' && t[0] <= u'Z') t[0] = static_cast<char16_t>(t[0] - u'A' + u'a');
  return t;
}

}  // namespace

const std::vector<ColumnaCotizaciones>& ColumnasCotizaciones() {
  static const std::vector<ColumnaCotizaciones> columnas = {
      {u"Cotización", 96, false},  {u"COMPRA", 64, true},         {u"VENTA", 64, true},
      {u"Movimiento", 156, false}, {u"Confirmación", 176, false}, {u"Brecha", 70, true},
  };
  return columnas;
}

std::vector<FilaCotizaciones> FilasCotizaciones(const std::vector<EstadoCotizacion>& estados) {
  std::vector<FilaCotizaciones> filas;
  for (const EstadoCotizacion& e : estados) {
    // An empty name is what marks the main quote.
    const bool principal = e.nombre.empty();
    FilaCotizaciones f;
    const std::u16string nombre =
        principal ? std::u16string(TextosCotizaciones::kPrincipal) : e.nombre;
    const std::u16string confirmacion = e.vencidos ? PrimeraOracion(e.motivo) : e.confirmado;
    // The main quote's cell stays blank when it has no gap, while another quote whose gap is
    // unknown shows a dash.
    const std::u16string brecha = e.brecha    ? TextoDecimasPorcentaje(*e.brecha)
                                  : principal ? std::u16string()
                                              : std::u16string(u"\u2014");
    f.celdas = {nombre,       TextoPrecio(e.compra), TextoPrecio(e.venta),
                e.movimiento, confirmacion,          brecha};
    f.vencida = e.vencidos;
    f.color = e.vencidos ? kColorPrecioVencido : kColorTexto;
    f.tooltip = e.motivo;
    if (e.pendientes > 0) {
      const std::u16string aviso = e.pendientes == 1
                                       ? u"1 línea sin escribir en el diario"
                                       : plataforma::Numero(static_cast<int64_t>(e.pendientes)) +
                                             u" líneas sin escribir en el diario";
      // The line break goes in only after a reason, so a notice on its own does not start with an
      // empty line.
      f.tooltip += (f.tooltip.empty() ? u"" : u"\n") + aviso;
    }
    f.nombreAccesible =
        nombre + u": compra " + TextoPrecio(e.compra) + u", venta " + TextoPrecio(e.venta);
    // Parts with no text are skipped, so a screen reader meets no stray commas.
    if (!e.movimiento.empty()) f.nombreAccesible += u", " + e.movimiento;
    if (e.brecha) f.nombreAccesible += u", " + TextoBrecha(*e.brecha);
    if (!confirmacion.empty()) f.nombreAccesible += u", " + Minusculas(confirmacion);
    filas.push_back(std::move(f));
  }
  return filas;
}

}  // namespace cotizador::nucleo::presentacion
