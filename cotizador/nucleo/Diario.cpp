#include "cotizador/nucleo/Diario.h"

#include <algorithm>

#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

// The breaks are found in the bytes, without decoding: in every code page a C library
// locale can have (single-byte ones, UTF-8, the East Asian multibyte ones), the bytes
// of CR and LF stand for those characters alone, never for part of another.
bool EsSalto(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::u16string NormalizarSaltos(std::u16string_view t) {
  std::u16string r;
  r.reserve(t.size() + t.size() / 32);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r') {
      if (i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      r += u"\r\n";
    } else if (t[i] == u'\n') {
      r += u"\r\n";
    } else {
      r += t[i];
    }
  }
  return r;
}

void Diario::Cargar(plataforma::BytesArchivo&& bytes) {
  bytes_ = std::move(bytes);
  atras_.clear();
  adelante_.clear();
  // Only the last line is found: the rest waits until it is asked for.
  size_t inicio = bytes_.size();
  while (inicio > 0 && !EsSalto(bytes_[inicio - 1])) --inicio;
  adelante_.push_back(inicio);
}

size_t Diario::ConocerAntes(size_t n) const {
  const std::string_view b = Bytes();
  uint64_t inicio = Primera();
  size_t halladas = 0;
  for (; halladas < n && inicio > 0; ++halladas) {
    // The break before the line: CR LF, or a lone CR or LF.
    uint64_t fin = inicio - 1;
    if (b[fin] == '\n' && fin > 0 && b[fin - 1] == '\r') --fin;
    inicio = fin;
    while (inicio > 0 && !EsSalto(b[inicio - 1])) --inicio;
    atras_.push_back(inicio);
  }
  return halladas;
}

uint64_t Diario::Inicio(size_t i) const {
  return i < atras_.size() ? atras_[atras_.size() - 1 - i] : adelante_[i - atras_.size()];
}

std::string_view Diario::LineaConocida(size_t i) const {
  const uint64_t desde = Inicio(i);
  uint64_t hasta = bytes_.size();
  if (i + 1 < LineasConocidas()) {
    // The next line starts after this one's break.
    hasta = Inicio(i + 1) - 1;
    if (Bytes()[hasta] == '\n' && hasta > desde && Bytes()[hasta - 1] == '\r') --hasta;
  }
  return Bytes().substr(desde, hasta - desde);
}

std::optional<std::string_view> Diario::LineaDesdeElFinal(size_t k) const {
  // Going back further than known, the index doubles, so that a walk back over the
  // whole journal indexes it once.
  if (k >= LineasConocidas()) ConocerAntes(std::max(k + 1 - LineasConocidas(), LineasConocidas()));
  if (k >= LineasConocidas()) return std::nullopt;
  return LineaConocida(LineasConocidas() - 1 - k);
}

size_t Diario::Lineas() const {
  while (!Entero()) ConocerAntes(std::max<size_t>(LineasConocidas(), 4096));
  return LineasConocidas();
}

std::string_view Diario::Linea(size_t i) const {
  Lineas();
  return LineaConocida(i);
}

void Diario::Indexar(size_t desde) {
  const std::string_view b = Bytes();
  for (size_t i = desde; i < b.size(); ++i) {
    if (!EsSalto(b[i])) continue;
    if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
    adelante_.push_back(i + 1);
  }
}

std::u16string Diario::Agregar(std::u16string_view linea) {
  // A break inside the line (a separator of the regional settings can hold anything)
  // is made CR LF as well.
  std::u16string agregado = NormalizarSaltos(linea);
  if (bytes_.empty() || EsSalto(bytes_.back()))
    agregado += u"\r\n";
  else
    agregado.insert(0, u"\r\n");
  const size_t desde = bytes_.size();
  bytes_.Agregar(plataforma::AAnsi(agregado));
  Indexar(desde);
  return agregado;
}

std::u16string Diario::Texto() const {
  return NormalizarSaltos(plataforma::DesdeAnsi(Bytes()));
}

}  // namespace cotizador::nucleo
