#include "cotizador/nucleo/presentacion/IndiceDiario.h"

#include <algorithm>
#include <iterator>

#include "cotizador/nucleo/Diario.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

bool Alta(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool Baja(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
// Whether a cut before `i` would part a surrogate pair.
bool PartePar(std::u16string_view t, size_t i) {
  return i > 0 && i < t.size() && Alta(t[i - 1]) && Baja(t[i]);
}

// Where a piece of a decoded line ends: never between the two halves of a surrogate
// pair, so that both pieces around it draw whole characters.
size_t Corte(std::u16string_view t, size_t i) {
  if (PartePar(t, i)) return i + 1;
  return std::min(i, t.size());
}

bool EsBlanco(char16_t c) {
  return c == u' ' || c == u'\t';
}

}  // namespace

void IndiceDiario::Mostrar(const Diario& diario) {
  diario_ = &diario;
  largas_.clear();
  lineasMedidas_ = 0;
  lineaDecodificada_ = kNinguna;
  textoDecodificado_.clear();
  OlvidarFilas();
  ancla_.reset();
  extremo_.reset();
  if (diario.LineasConocidas() < kLineasDeUnaVez)
    diario.ConocerAntes(kLineasDeUnaVez - diario.LineasConocidas());
  MedirLargas();
}

void IndiceDiario::Agregado(const Diario& diario) {
  if (diario_ != &diario) return Mostrar(diario);
  // When the text ended with a break, the new line went into the empty line after it:
  // what was measured of that line goes.
  const size_t cambio = lineasMedidas_ == 0 ? 0 : lineasMedidas_ - 1;
  filasExtra_.erase(filasExtra_.lower_bound(PrimerTramo(cambio)), filasExtra_.end());
  totalExtra_ = 0;
  for (const auto& [tramo, extra] : filasExtra_) totalExtra_ += extra;
  sumasAlDia_ = false;
  while (!largas_.empty() && largas_.back().linea >= cambio) largas_.pop_back();
  lineasMedidas_ = cambio;
  if (lineaDecodificada_ != kNinguna && lineaDecodificada_ >= cambio) lineaDecodificada_ = kNinguna;
  MedirLargas();
}

size_t IndiceDiario::ConocerMas(bool todas) {
  if (!diario_) return 0;
  const size_t antes = diario_->LineasConocidas();
  const size_t tramosAntes = Tramos();
  if (todas)
    diario_->Lineas();
  else
    diario_->ConocerAntes(std::max(antes, kLineasDeUnaVez));
  const size_t nuevas = diario_->LineasConocidas() - antes;
  if (nuevas == 0) return 0;
  // Every line known before is now `nuevas` further on, and every piece as many pieces
  // further as the new lines take; rows counted and lines selected move with them.
  largas_.clear();
  lineasMedidas_ = 0;
  MedirLargas();
  const size_t nuevosTramos = Tramos() - tramosAntes;
  std::map<size_t, size_t> movidas;
  for (const auto& [tramo, extra] : filasExtra_) movidas.emplace(tramo + nuevosTramos, extra);
  filasExtra_ = std::move(movidas);
  sumasAlDia_ = false;
  if (lineaDecodificada_ != kNinguna) lineaDecodificada_ += nuevas;
  if (ancla_) *ancla_ += nuevas;
  if (extremo_) *extremo_ += nuevas;
  return nuevosTramos;
}

bool IndiceDiario::Entero() const {
  return !diario_ || diario_->Entero();
}

size_t IndiceDiario::Lineas() const {
  return diario_ ? diario_->LineasConocidas() : 0;
}

// ---- Pieces ----

void IndiceDiario::MedirLargas() {
  const size_t total = Lineas();
  for (size_t l = lineasMedidas_; l < total; ++l) {
    // A line has at most as many characters as bytes: only a longer one can need more
    // than one piece, and only that one is decoded to know.
    if (diario_->LineaConocida(l).size() <= kTramo) continue;
    const size_t largo = plataforma::DesdeAnsi(diario_->LineaConocida(l)).size();
    const size_t tramos = std::max<size_t>(1, (largo + kTramo - 1) / kTramo);
    if (tramos == 1) continue;
    const size_t antes =
        largas_.empty() ? 0 : largas_.back().extraAntes + largas_.back().tramos - 1;
    largas_.push_back({l, tramos, antes});
  }
  lineasMedidas_ = total;
}

size_t IndiceDiario::Tramos() const {
  const size_t extra = largas_.empty() ? 0 : largas_.back().extraAntes + largas_.back().tramos - 1;
  return Lineas() + extra;
}

size_t IndiceDiario::PrimerTramo(size_t linea) const {
  auto it = std::lower_bound(largas_.begin(), largas_.end(), linea,
                             [](const Larga& l, size_t n) { return l.linea < n; });
  if (it == largas_.begin()) return linea;
  --it;
  return linea + it->extraAntes + it->tramos - 1;
}

IndiceDiario::Lugar IndiceDiario::LineaDeTramo(size_t tramo) const {
  // The last long line that starts at or before the piece.
  auto it = std::upper_bound(largas_.begin(), largas_.end(), tramo,
                             [](size_t t, const Larga& l) { return t < l.linea + l.extraAntes; });
  if (it == largas_.begin()) return {tramo, 0};
  --it;
  const size_t primero = it->linea + it->extraAntes;
  if (tramo < primero + it->tramos) return {it->linea, tramo - primero};
  return {it->linea + 1 + (tramo - primero - it->tramos), 0};
}

std::u16string IndiceDiario::TextoLinea(size_t linea) const {
  return plataforma::DesdeAnsi(diario_->LineaConocida(linea));
}

std::u16string IndiceDiario::TextoTramo(size_t tramo) {
  const auto [linea, parte] = LineaDeTramo(tramo);
  if (diario_->LineaConocida(linea).size() <= kTramo) return TextoLinea(linea);
  if (lineaDecodificada_ != linea) {
    textoDecodificado_ = TextoLinea(linea);
    lineaDecodificada_ = linea;
  }
  const size_t desde = Corte(textoDecodificado_, parte * kTramo);
  const size_t hasta = Corte(textoDecodificado_, (parte + 1) * kTramo);
  return textoDecodificado_.substr(desde, hasta - desde);
}

// ---- Rows ----

bool IndiceDiario::AnotarFilas(size_t tramo, size_t filas) {
  filas = std::max<size_t>(1, filas);
  const auto it = filasExtra_.find(tramo);
  const size_t antes = it == filasExtra_.end() ? 0 : it->second;
  if (antes == filas - 1) return false;
  totalExtra_ = totalExtra_ - antes + (filas - 1);
  if (filas > 1)
    filasExtra_[tramo] = filas - 1;
  else
    filasExtra_.erase(it);
  sumasAlDia_ = false;
  return true;
}

void IndiceDiario::OlvidarFilas() {
  filasExtra_.clear();
  totalExtra_ = 0;
  sumasAlDia_ = false;
}

size_t IndiceDiario::ExtraAntes(size_t tramo) const {
  if (!sumasAlDia_) {
    sumas_.clear();
    size_t suma = 0;
    for (const auto& [t, extra] : filasExtra_) sumas_.emplace_back(t, suma += extra);
    sumasAlDia_ = true;
  }
  auto it = std::lower_bound(sumas_.begin(), sumas_.end(), tramo,
                             [](const auto& s, size_t t) { return s.first < t; });
  return it == sumas_.begin() ? 0 : std::prev(it)->second;
}

size_t IndiceDiario::PrimeraFila(size_t tramo) const {
  return tramo + ExtraAntes(tramo);
}

size_t IndiceDiario::Filas() const {
  return Tramos() + totalExtra_;
}

IndiceDiario::Ubicacion IndiceDiario::Ubicar(size_t fila) const {
  // The last piece whose first row is at or before the row.
  size_t bajo = 0, alto = Tramos();
  while (alto - bajo > 1) {
    const size_t medio = bajo + (alto - bajo) / 2;
    if (PrimeraFila(medio) <= fila)
      bajo = medio;
    else
      alto = medio;
  }
  return {bajo, fila - std::min(fila, PrimeraFila(bajo))};
}

size_t IndiceDiario::LineaEnFila(size_t fila) const {
  if (Filas() == 0) return 0;
  return LineaDeTramo(Ubicar(std::min(fila, Filas() - 1)).tramo).linea;
}

size_t IndiceDiario::UltimaPosicion(size_t filasEnVista) const {
  return Filas() - std::min(Filas(), filasEnVista);
}

// ---- Selection and texts ----

void IndiceDiario::Elegir(size_t linea) {
  ancla_ = extremo_ = std::min(linea, Lineas() == 0 ? 0 : Lineas() - 1);
}

void IndiceDiario::Extender(size_t linea) {
  if (!ancla_) return Elegir(linea);
  extremo_ = std::min(linea, Lineas() == 0 ? 0 : Lineas() - 1);
}

void IndiceDiario::SeleccionarTodo() {
  if (!diario_) return;
  ConocerMas(true);
  ancla_ = 0;
  extremo_ = Lineas() - 1;
}

bool IndiceDiario::Elegida(size_t linea) const {
  return ancla_ && linea >= std::min(*ancla_, *extremo_) && linea <= std::max(*ancla_, *extremo_);
}

std::u16string IndiceDiario::TextoSeleccionado(std::u16string_view salto) const {
  if (!diario_ || !ancla_) return {};
  const size_t desde = std::min(*ancla_, *extremo_), hasta = std::max(*ancla_, *extremo_);
  std::u16string r;
  for (size_t l = desde; l <= hasta && l < Lineas(); ++l) {
    if (l > desde) r += salto;
    r += TextoLinea(l);
  }
  return r;
}

std::u16string IndiceDiario::TextoEntero(std::u16string_view salto) const {
  if (!diario_) return {};
  // The journal's text has every break as CR LF.
  const std::u16string texto = diario_->Texto();
  if (salto == u"\r\n") return texto;
  std::u16string r;
  r.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
      r += salto;
      ++i;
    } else {
      r += texto[i];
    }
  }
  return r;
}

// ---- Wrapping ----

std::vector<size_t> PartirEnFilas(std::u16string_view t,
                                  const std::function<size_t(size_t)>& caben) {
  std::vector<size_t> filas{0};
  size_t i = 0;
  while (i < t.size()) {
    const size_t n = std::min(caben(i), t.size() - i);
    if (i + n >= t.size()) break;
    size_t fin = i + n;
    if (EsBlanco(t[fin])) {
      // Blanks past the edge hang there; the next row starts after them.
      while (fin < t.size() && EsBlanco(t[fin])) ++fin;
      if (fin == t.size()) break;
    } else {
      size_t blanco = fin;
      while (blanco > i && !EsBlanco(t[blanco - 1])) --blanco;
      if (blanco > i) {
        fin = blanco;
      } else {
        // A word wider than the row: cut where it stops fitting, a whole character at
        // least.
        if (fin == i) fin = i + 1;
        if (PartePar(t, fin)) fin = fin - 1 > i ? fin - 1 : fin + 1;
      }
    }
    if (fin >= t.size()) break;
    filas.push_back(fin);
    i = fin;
  }
  return filas;
}

}  // namespace cotizador::nucleo::presentacion
