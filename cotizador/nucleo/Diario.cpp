#include "cotizador/nucleo/Diario.h"

#include <cstring>

#include "plataforma/texto.h"

namespace nucleo {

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

void Diario::Cargar(plataforma::BytesGrandes&& bytes) {
  // The breaks are found in the bytes, without decoding: in every code page a C
  // library locale can have (single-byte ones, UTF-8, the East Asian multibyte ones),
  // the bytes of CR and LF stand for those characters alone, never for part of another.
  bytes_ = std::move(bytes);
  inicios_.clear();
  inicios_.push_back(0);
  igualAlCargado_ = Indexar(0);
  if (igualAlCargado_) return;
  plataforma::BytesGrandes r;
  r.reserve(bytes_.capacity() + bytes_.size() / 32);
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\r' || bytes_[i] == '\n') {
      if (bytes_[i] == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') ++i;
      r += "\r\n";
    } else {
      r += bytes_[i];
    }
  }
  bytes_ = std::move(r);
  inicios_.clear();
  inicios_.push_back(0);
  Indexar(0);
}

bool Diario::Indexar(size_t desde) {
  const char* base = bytes_.data();
  const char* fin = base + bytes_.size();
  // Every line feed must follow a CR, and no CR may stand anywhere else.
  bool crLf = true;
  const char* linea = base + desde;
  for (const char* p = linea; (p = static_cast<const char*>(std::memchr(p, '\n', fin - p))); ++p) {
    crLf = crLf && p > linea && p[-1] == '\r' && !std::memchr(linea, '\r', p - 1 - linea);
    linea = p + 1;
    inicios_.push_back(static_cast<uint64_t>(linea - base));
  }
  return crLf && !std::memchr(linea, '\r', fin - linea);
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
  return Bytes().substr(desde, hasta - desde);
}

std::u16string Diario::Texto() const {
  return plataforma::DesdeAnsi(Bytes());
}

}  // namespace nucleo
