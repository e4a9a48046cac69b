/*
 * Loads a quote's journal, or the gap between two, as steps in time, and derives from them the
 * range, the points to draw, the cursor's reading, the descriptions and the exports. Loading,
 * appending and changing the range or the size all end in Recalcular, which refreshes desde_,
 * hasta_ and the points; the other methods read what it left. A gap is kept in historial_.venta
 * with compra empty, so the same code serves both kinds of chart. The series must stay sorted by
 * minute, as they are searched by halves.
 */
#include "cotizador/nucleo/presentacion/ModeloHistorial.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <tuple>

#include "cotizador/nucleo/LineaDiario.h"
#include "cotizador/nucleo/Brecha.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "cotizador/nucleo/presentacion/ModeloCotizaciones.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

// Room for the price labels on the left and the latest values on the right.
constexpr int kMargenIzquierdo = 58;
constexpr int kMargenDerecho = 62;
constexpr int kMargenSuperior = 22;
constexpr int kMargenInferior = 24;

std::u16string Dos(int v) {
  std::u16string r = plataforma::Numero(v);
  if (r.size() < 2) r.insert(0, 2 - r.size(), u'0');
  return r;
}

// The first step after `minuto`.
Serie::const_iterator Despues(const Serie& s, int64_t minuto) {
  // A step exactly at `minuto` is passed over, which is what callers rely on to avoid counting or
  // revisiting it.
  return std::upper_bound(s.begin(), s.end(), minuto,
                          [](int64_t m, const Escalon& e) { return m < e.minuto; });
}

// One price over the range in words: its first value (the one in force at the start,
// else its first step), its last, its lowest and its highest, each with when it began.
template <typename Valor>
std::u16string DescribirSerie(std::u16string_view nombre, const Serie& serie, int64_t desde,
                              int64_t hasta, Valor texto) {
  // Over the series in place: a copy of a long journal's steps would cost megabytes.
  std::optional<Escalon> primero, ultimo, menor, mayor;
  // Steps must come in time order. With 1000, 1020, 1020 and 990, the lowest is 990 and the
  // highest is the second 1020, since a tie replaces the highest but not the lowest.
  auto tomar = [&](const Escalon& e) {
    if (!primero) primero = menor = mayor = e;
    if (e.valor < menor->valor) menor = e;   // the first of the lowest
    if (e.valor >= mayor->valor) mayor = e;  // the last of the highest
    ultimo = e;
  };
  // The value already in force enters as a step dated at the start of the range, not at its real
  // change. The loop then begins strictly after that minute, so a step right on it is not taken
  // twice.
  if (const auto inicial = ValorEn(serie, desde)) tomar({desde, *inicial});
  for (auto it = Despues(serie, desde); it != serie.end() && it->minuto <= hasta; ++it) tomar(*it);
  std::u16string r(nombre);
  if (!primero) return r + u": sin datos.";
  auto valor = [&](const Escalon& e) {
    return texto(e.valor) + u" el " + TextoFechaHora(e.minuto);
  };
  return r + u": primero " + valor(*primero) + u", último " + valor(*ultimo) + u", mínimo " +
         valor(*menor) + u", máximo " + valor(*mayor) + u".";
}

}  // namespace

std::u16string TextoFechaHora(int64_t minuto) {
  const auto f = FechaDeMinuto(minuto);
  return Dos(f.dia) + u"/" + Dos(f.mes) + u"/" + plataforma::Numero(f.anio) + u" " + Dos(f.hora) +
         u":" + Dos(f.minuto);
}

std::u16string EtiquetaTiempo(int64_t minuto, int64_t desde, int64_t hasta) {
  const auto f = FechaDeMinuto(minuto);
  // Up to a day (1440 minutes) the hour is enough; beyond that the date is shown, with the year
  // only when the ends fall in different years, as in a week from 28/12 to 04/01.
  if (hasta - desde <= 1440) return Dos(f.hora) + u":" + Dos(f.minuto);
  if (FechaDeMinuto(desde).anio == FechaDeMinuto(hasta).anio) return Dos(f.dia) + u"/" + Dos(f.mes);
  return Dos(f.dia) + u"/" + Dos(f.mes) + u"/" + plataforma::Numero(f.anio);
}

// Labels closer than `alto` are spread evenly about their middle and given back in the caller's
// order. For 100 and 104 with a height of 16 they become 94 and 110; if the top is 98, both move
// down to 98 and 114. Labels already far enough apart are returned untouched, without a check
// against the edges.
std::pair<double, double> SepararEtiquetas(double y1, double y2, double alto, double arriba,
                                           double abajo) {
  const bool primeroArriba = y1 <= y2;
  double a = std::min(y1, y2), b = std::max(y1, y2);
  if (b - a < alto) {
    const double centro = (a + b) / 2;
    a = centro - alto / 2;
    b = centro + alto / 2;
    // Kept inside: moved together, never closer.
    if (a < arriba) {
      b += arriba - a;
      a = arriba;
    }
    // Tested last, so the bottom edge wins when the space cannot hold both labels, and the upper
    // one then goes past the top.
    if (b > abajo) {
      a -= b - abajo;
      b = abajo;
    }
  }
  return primeroArriba ? std::pair{a, b} : std::pair{b, a};
}

ModeloHistorial::ModeloHistorial(std::u16string rutaDiario,
                                 std::shared_ptr<plataforma::Reloj> reloj)
    : rutaDiario_(std::move(rutaDiario)), reloj_(std::move(reloj)) {}

void ModeloHistorial::FijarOtras(std::vector<DiarioCotizacion> otras) {
  // The choice is remembered by name and kind because its index can move: with one other quote its
  // gap is option 2, and with a second quote added it is option 3. If it is gone, the main quote
  // is chosen. The chart's data is not reloaded here.
  const OpcionHistorial antes = Opciones().at(std::min(eleccion_, Opciones().size() - 1));
  otras_ = std::move(otras);
  eleccion_ = 0;
  const auto opciones = Opciones();
  for (size_t i = 0; i < opciones.size(); ++i)
    if (opciones[i].nombre == antes.nombre && opciones[i].brecha == antes.brecha) eleccion_ = i;
}

std::vector<OpcionHistorial> ModeloHistorial::Opciones() const {
  // eleccion_ is an index into this order: the main quote, then each other quote, then each gap.
  // Only the first entry is meant to have an empty name, which the loading code tests for.
  std::vector<OpcionHistorial> r = {
      {std::u16string(TextosCotizaciones::kPrincipal), std::u16string(), false}};
  for (const DiarioCotizacion& d : otras_) r.push_back({d.nombre, d.nombre, false});
  for (const DiarioCotizacion& d : otras_) r.push_back({u"Brecha con " + d.nombre, d.nombre, true});
  return r;
}

void ModeloHistorial::Elegir(size_t indice) {
  // Choosing the current option again returns early, so the cursor survives and nothing is read.
  if (indice >= Opciones().size() || indice == eleccion_) return;
  eleccion_ = indice;
  cursor_.reset();
  Recargar();
}

std::u16string ModeloHistorial::Titulo() const {
  const auto opciones = Opciones();
  const std::u16string titulo(TextosHistorial::kTitulo);
  // With no other quotes there is nothing to tell apart, so the title stands alone.
  return opciones.size() > 1 ? titulo + u" \u2014 " + opciones.at(eleccion_).texto : titulo;
}

bool ModeloHistorial::MuestraBrecha() const {
  return Opciones().at(eleccion_).brecha;
}

std::u16string ModeloHistorial::TextoValor(int64_t valor) const {
  return MuestraBrecha() ? TextoDecimasPorcentaje(static_cast<int32_t>(valor)) : TextoPrecio(valor);
}

void ModeloHistorial::Recargar() {
  Cargar(bytesDiario_);
}

void ModeloHistorial::RecargarDe(std::string_view diario) {
  // The view is captured, not copied, so the caller's bytes must stay valid for the whole call.
  Cargar([diario]() -> std::optional<std::string_view> { return diario; });
}

// Replaces the chart's data from the journals the choice needs. A failure is not thrown on: it
// leaves an empty history and its reason in fallo_, and Recalcular runs either way, so no points
// of the earlier chart remain.
void ModeloHistorial::Cargar(const std::function<std::optional<std::string_view>()>& bytes) {
  fallo_.clear();
  try {
    const OpcionHistorial o = Opciones().at(eleccion_);
    const plataforma::FechaHora ahora = reloj_->Ahora();
    // The main journal is read for its own chart and for a gap, and skipped for another quote's
    // prices. Both readings of a gap share one clock time.
    const Historial principal =
        o.nombre.empty() || o.brecha
            ? CargarHistorial(rutaDiario_, ahora, bytes ? bytes() : std::nullopt)
            : Historial{};
    if (o.nombre.empty()) {
      historial_ = principal;
    } else {
      // The option was built from otras_ a moment ago, so the search finds its quote.
      const auto d = std::find_if(otras_.begin(), otras_.end(),
                                  [&](const DiarioCotizacion& x) { return x.nombre == o.nombre; });
      Historial suyo = CargarHistorial(d->ruta, ahora, d->bytes ? d->bytes() : std::nullopt);
      if (o.brecha) {
        // Clearing first empties compra, which a gap does not use; the skipped lines of both
        // journals are added up, 2 and 1 making 3.
        historial_ = {};
        historial_.venta = SerieBrecha(principal.venta, suyo.venta);
        historial_.omitidas = principal.omitidas + suyo.omitidas;
      } else {
        historial_ = std::move(suyo);
      }
    }
  } catch (const std::exception& ex) {
    historial_ = {};
    // The reader's words name the file: made fit to show in a line.
    fallo_ = plataforma::TextoVisible(plataforma::DesdeUtf8(ex.what()));
  }
  Recalcular();
}

void ModeloHistorial::Agregar(std::u16string_view agregado) {
  // Another quote's chart, or the gap, is read again whole: the gap moves with the main
  // quote's every change, and another quote's journal is not this one.
  if (!Opciones().at(eleccion_).nombre.empty()) {
    Recargar();
    return;
  }
  const plataforma::FechaHora ahora = reloj_->Ahora();
  // As the reading of the whole journal has it: never before the line before.
  int64_t previo = INT64_MIN;
  // The latest step of either series is the floor for the new lines' times.
  for (const Serie* s : {&historial_.compra, &historial_.venta})
    if (!s->empty()) previo = std::max(previo, s->back().minuto);
  while (!agregado.empty()) {
    // Either character ends a line, so "\r\n" leaves an empty piece between them; the blank test
    // drops it without counting it as skipped.
    const size_t fin = agregado.find_first_of(u"\r\n");
    const std::string texto = plataforma::Utf8(agregado.substr(0, fin));
    agregado.remove_prefix(fin == std::u16string_view::npos ? agregado.size() : fin + 1);
    if (texto.find_first_not_of(" \t") == std::string::npos) continue;
    const auto l = LeerLineaDiario(texto);
    if (!l) {
      ++historial_.omitidas;
      continue;
    }
    // A journal line carries no year. A month and day later than today's must be from last year:
    // read on 2 January 2025, a line of 31/12 is dated 2024. A later hour of today stays in this
    // year.
    const int anio =
        std::tie(l->mes, l->dia) > std::tie(ahora.mes, ahora.dia) ? ahora.anio - 1 : ahora.anio;
    // A line timed before the previous one is filed at the previous one's minute, 14:30 after
    // 14:32 becoming 14:32. This keeps both series sorted for the binary searches.
    previo = std::max(previo, MinutoDe({anio, l->mes, l->dia, l->hora, l->minuto, 0}));
    (l->precio == Precio::Compra ? historial_.compra : historial_.venta)
        .push_back({previo, l->ahora});
  }
  Recalcular();
}

void ModeloHistorial::FijarRango(Rango rango) {
  rango_ = rango;
  // The marked minute may lie outside the new range. A change of size keeps the cursor, as it is
  // held in minutes and not in pixels.
  cursor_.reset();
  Recalcular();
}

void ModeloHistorial::FijarTamano(int ancho, int alto) {
  ancho_ = ancho;
  alto_ = alto;
  Recalcular();
}

Rectangulo ModeloHistorial::Area() const {
  // The margins take 120 across and 46 down, so 600 by 300 leaves 480 by 254. A very small window
  // gives a negative size, which is why users of the width raise it to at least 1.
  return {kMargenIzquierdo, kMargenSuperior, ancho_ - kMargenIzquierdo - kMargenDerecho,
          alto_ - kMargenSuperior - kMargenInferior};
}

void ModeloHistorial::Recalcular() {
  const plataforma::FechaHora ahora = reloj_->Ahora();
  hasta_ = MinutoDe(ahora);
  // A journal line later than the clock (the clock set back since) still shows.
  for (const Serie* s : {&historial_.compra, &historial_.venta})
    if (!s->empty()) hasta_ = std::max(hasta_, s->back().minuto);
  switch (rango_) {
    case Rango::Hoy:
      // The day since midnight, however little of it has passed.
      desde_ = MinutoDe({ahora.anio, ahora.mes, ahora.dia, 0, 0, 0});
      // At midnight itself the start and the end coincide; one minute more keeps the range from
      // being empty.
      hasta_ = std::max(hasta_, desde_ + 1);
      break;
    case Rango::Semana:
      desde_ = hasta_ - 7 * 1440;
      break;
    case Rango::Mes:
      desde_ = hasta_ - 30 * 1440;
      break;
    case Rango::Todo:
      // Starts from the end and moves back to the earliest step of either series. With no steps
      // the two stay equal until the one-hour minimum below parts them.
      desde_ = hasta_;
      for (const Serie* s : {&historial_.compra, &historial_.venta})
        if (!s->empty()) desde_ = std::min(desde_, s->front().minuto);
      break;
  }
  // At least an hour across, so that a single change still has a width.
  if (rango_ != Rango::Hoy) desde_ = std::min(desde_, hasta_ - 60);
  // The drawing gets one column per pixel of the plot's width, and at least one before any size is
  // set.
  const int columnas = std::max(1, Area().ancho);
  puntosCompra_ = PuntosVisibles(historial_.compra, desde_, hasta_, columnas);
  puntosVenta_ = PuntosVisibles(historial_.venta, desde_, hasta_, columnas);
}

bool ModeloHistorial::FijarCursor(std::optional<int64_t> minuto) {
  // The result says whether the cursor moved, so a front can skip repainting when it did not.
  if (cursor_ == minuto) return false;
  cursor_ = minuto;
  return true;
}

bool ModeloHistorial::PunteroEn(int x, int y) {
  if (!Area().Contiene(x, y)) return FijarCursor(std::nullopt);
  return FijarCursor(MinutoEnX(x));
}

bool ModeloHistorial::Mover(Tecla tecla) {
  std::optional<int64_t> destino;
  switch (tecla) {
    case Tecla::Derecha:
      // Without a cursor, Right begins at the start of the range and Left at its end. After the
      // last change Right goes on to the end of the range, and before the first one Left goes to
      // its start.
      destino = cursor_ ? CambioSiguiente(*cursor_).value_or(hasta_) : desde_;
      break;
    case Tecla::Izquierda:
      destino = cursor_ ? CambioAnterior(*cursor_).value_or(desde_) : hasta_;
      break;
    case Tecla::Inicio:
      destino = desde_;
      break;
    case Tecla::Fin:
      destino = hasta_;
      break;
  }
  return FijarCursor(destino);
}

int64_t ModeloHistorial::MinutoEnX(int x) const {
  const Rectangulo a = Area();
  const int ancho = std::max(1, a.ancho);
  const int64_t dx = std::clamp(x - a.x, 0, ancho);
  // Adding half the width rounds to the nearest minute: over 1000 minutes and 480 pixels, pixel
  // 200 gives (200000 + 240) / 480 = 417, where plain truncation would give 416.
  return desde_ + (dx * (hasta_ - desde_) + ancho / 2) / ancho;
}

std::optional<int64_t> ModeloHistorial::CambioSiguiente(int64_t minuto) const {
  std::optional<int64_t> r;
  for (const Serie* s : {&historial_.compra, &historial_.venta}) {
    const auto it = Despues(*s, minuto);
    // The nearer of the two series' next steps wins, so the cursor stops at changes of either
    // price in time order.
    if (it != s->end() && it->minuto <= hasta_ && (!r || it->minuto < *r)) r = it->minuto;
  }
  return r;
}

std::optional<int64_t> ModeloHistorial::CambioAnterior(int64_t minuto) const {
  std::optional<int64_t> r;
  for (const Serie* s : {&historial_.compra, &historial_.venta}) {
    // Finds the first step not before `minuto`, so the one preceding it is strictly earlier and a
    // cursor resting on a change moves off it. The test against begin() must come before
    // std::prev.
    auto it = std::lower_bound(s->begin(), s->end(), minuto,
                               [](const Escalon& e, int64_t m) { return e.minuto < m; });
    if (it != s->begin() && std::prev(it)->minuto >= desde_ && (!r || std::prev(it)->minuto > *r))
      r = std::prev(it)->minuto;
  }
  return r;
}

std::u16string ModeloHistorial::TextoEn(int64_t minuto) const {
  if (MuestraBrecha()) {
    const auto v = ValorEn(historial_.venta, minuto);
    return TextoFechaHora(minuto) + u"   BRECHA " +
           (v ? TextoDecimasPorcentaje(*v) : std::u16string(u"\u2014"));
  }
  return TextoFechaHora(minuto) + u"   COMPRA " + TextoPrecio(ValorEn(historial_.compra, minuto)) +
         u"   VENTA " + TextoPrecio(ValorEn(historial_.venta, minuto));
}

std::u16string ModeloHistorial::Lectura() const {
  return cursor_ ? TextoEn(*cursor_) : std::u16string();
}

std::u16string ModeloHistorial::Nota() const {
  // One message at most, the gravest first: a failed reading, then no steps at all, then skipped
  // lines. A journal made up only of skipped lines is thus reported as having no changes.
  if (!fallo_.empty()) return u"No se pudo leer el diario: " + fallo_;
  if (historial_.compra.empty() && historial_.venta.empty())
    return MuestraBrecha() ? u"Los diarios no tienen precios de venta de ambas cotizaciones."
                           : u"El diario no tiene cambios de precio anotados.";
  if (historial_.omitidas == 1)
    return u"Se omitió 1 línea del diario que no es un cambio de precio.";
  if (historial_.omitidas > 1)
    return u"Se omitieron " + plataforma::Numero(historial_.omitidas) +
           u" líneas del diario que no son cambios de precio.";
  return {};
}

std::u16string ModeloHistorial::Descripcion() const {
  // The reason is left to Nota. The series are tested as well because Agregar can add steps after
  // a failed reading, and those are then described.
  if (historial_.compra.empty() && historial_.venta.empty() && !fallo_.empty())
    return u"No se pudo leer el diario.";
  const std::u16string periodo =
      u"Del " + TextoFechaHora(desde_) + u" al " + TextoFechaHora(hasta_) + u". ";
  if (MuestraBrecha())
    return periodo + DescribirSerie(Opciones().at(eleccion_).texto, historial_.venta, desde_,
                                    hasta_, [](int32_t v) { return TextoDecimasPorcentaje(v); });
  auto precio = [](int32_t v) { return TextoPrecio(v); };
  return periodo + DescribirSerie(u"Compra", historial_.compra, desde_, hasta_, precio) + u" " +
         DescribirSerie(u"Venta", historial_.venta, desde_, hasta_, precio);
}

Exportacion ModeloHistorial::ExportacionDe(FormatoExportacion formato) const {
  const bool png = formato == FormatoExportacion::Png;
  // The name is dated by the end of the range shown, which can be later than today if a journal
  // line is. A range ending on 7 March 2025 gives "historial-20250307.csv" for the main quote.
  const auto f = FechaDeMinuto(hasta_);
  // Another quote's, or a gap's, named after it: a name of the quotes' rule fits a file.
  const OpcionHistorial o = Opciones().at(eleccion_);
  const std::u16string prefijo =
      o.nombre.empty() ? u"historial-" : (o.brecha ? u"brecha-" : u"historial-") + o.nombre + u"-";
  return {
      png ? u"Exportar PNG" : u"Exportar CSV",
      png ? u"Imagen PNG (*.png)" : u"Valores separados por comas (*.csv)",
      prefijo + plataforma::Numero(f.anio) + Dos(f.mes) + Dos(f.dia) + (png ? u".png" : u".csv")};
}

bool ModeloHistorial::ExportarCsv(const std::u16string& ruta) const {
  // A gap's values are in venta, so it has its own writer. The range on screen is passed to both,
  // and the result tells whether the file was replaced.
  return plataforma::ReemplazarArchivo(ruta, MuestraBrecha()
                                                 ? TextoCsvBrecha(historial_.venta, desde_, hasta_)
                                                 : TextoCsv(historial_, desde_, hasta_));
}

std::u16string ModeloHistorial::TextoFalloExportacion(std::u16string_view ruta) {
  return u"No se pudo escribir " + std::u16string(ruta) + u".";
}

}  // namespace cotizador::nucleo::presentacion
