#include "Diario.h"

#include <cstring>
#include <optional>

#include "texto.h"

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

std::u16string TextoDiarioDesdeBytes(std::string_view bytes) {
  return NormalizarSaltos(plataforma::DesdeAnsi(bytes));
}

std::u16string AgregadoAlDiario(std::u16string_view texto, std::u16string_view linea) {
  std::u16string r;
  if (texto.empty() || texto.back() == u'\n' || texto.back() == u'\r') {
    r = linea;
    r += u"\r\n";
  } else {
    r = u"\r\n";
    r += linea;
  }
  return r;
}

namespace {

// The number of line feeds when every CR is followed by LF and every LF follows a CR;
// nothing otherwise.
std::optional<size_t> SaltosSiSoloCrLf(std::string_view b) {
  const char* fin = b.data() + b.size();
  size_t cr = 0, lf = 0;
  for (const char* p = b.data(); (p = static_cast<const char*>(std::memchr(p, '\r', fin - p)));
       ++p) {
    if (p + 1 == fin || p[1] != '\n') return std::nullopt;
    ++cr;
  }
  for (const char* p = b.data(); (p = static_cast<const char*>(std::memchr(p, '\n', fin - p))); ++p)
    ++lf;
  if (cr != lf) return std::nullopt;
  return lf;
}

}  // namespace

void Diario::Cargar(std::string bytes) {
  // The breaks are found in the bytes, without decoding: in every code page a C
  // library locale can have (single-byte ones, UTF-8, the East Asian multibyte ones),
  // the bytes of CR and LF stand for those characters alone, never for part of another.
  const auto saltos = SaltosSiSoloCrLf(bytes);
  igualAlCargado_ = saltos.has_value();
  size_t lineas = saltos.value_or(0) + 1;
  if (igualAlCargado_) {
    bytes_ = std::move(bytes);
  } else {
    std::string r;
    r.reserve(bytes.capacity() + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' || bytes[i] == '\n') {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        r += "\r\n";
        ++lineas;
      } else {
        r += bytes[i];
      }
    }
    bytes_ = std::move(r);
  }
  inicios_.clear();
  // Room for a quarter more lines, as the bytes have, so that the next ones added do
  // not move either.
  inicios_.reserve(lineas + lineas / 4 + 64);
  inicios_.push_back(0);
  Indexar(0);
}

void Diario::Indexar(size_t desde) {
  const char* base = bytes_.data();
  const char* fin = base + bytes_.size();
  for (const char* p = base + desde; (p = static_cast<const char*>(std::memchr(p, '\n', fin - p)));
       ++p)
    inicios_.push_back(static_cast<uint64_t>(p + 1 - base));
}

std::u16string Diario::Agregar(std::u16string_view linea) {
  // A break inside the line (a separator of the regional settings can hold anything)
  // is made CR LF as well, as loading would make it.
  std::u16string agregado = NormalizarSaltos(linea);
  if (bytes_.empty() || bytes_.back() == '\n')
    agregado += u"\r\n";
  else
    agregado.insert(0, u"\r\n");
  const size_t desde = bytes_.size();
  bytes_ += plataforma::AAnsi(agregado);
  Indexar(desde);
  return agregado;
}

std::string_view Diario::Linea(size_t i) const {
  const size_t desde = inicios_[i];
  const size_t hasta = i + 1 < inicios_.size() ? inicios_[i + 1] - 2 : bytes_.size();
  return std::string_view(bytes_).substr(desde, hasta - desde);
}

std::u16string Diario::Texto() const {
  return plataforma::DesdeAnsi(bytes_);
}
