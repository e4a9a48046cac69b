// The journal: memo.txt's bytes as the journal box holds them, and how a new line is
// added to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/mapeo.h"
#include "plataforma/memoria.h"

namespace cotizador::nucleo {

// Every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string NormalizarSaltos(std::u16string_view texto);

// The journal kept as the bytes memo.txt holds (the system's code page), mapped rather
// than copied, and where its lines start, found from the end back as far as they are
// asked for: a start over a journal of any size reads and indexes only its last lines.
// Lines end at CR LF, a lone CR or a lone LF, as the file has them; added lines end
// with CR LF. Its text is the bytes decoded from the system's code page, every line
// break made CR LF.
class Diario {
 public:
  void Cargar(plataforma::BytesArchivo&& bytes);
  void Cargar(std::string_view bytes) { Cargar(plataforma::BytesArchivo(bytes)); }

  // Adds a line (any break in it made CR LF): after a journal that is empty or ends
  // with a break, the line and CR LF; otherwise CR LF and the line. Gives what was
  // added.
  std::u16string Agregar(std::u16string_view linea);

  std::string_view Bytes() const { return bytes_; }

  // The lines as a text box counts them: the text split at each break, so a text that
  // ends with a break has an empty last line, and an empty text one empty line. Asking
  // for the count, or for a line by its place from the start, indexes every line.
  size_t Lineas() const;
  // A line's bytes, without its break.
  std::string_view Linea(size_t i) const;

  // The k-th line from the end (0: the last), indexing back only as far as that;
  // nothing past the first line.
  std::optional<std::string_view> LineaDesdeElFinal(size_t k) const;
  // The lines indexed so far: the journal's last ones, all of them once Entero().
  size_t LineasConocidas() const { return atras_.size() + adelante_.size(); }
  bool Entero() const { return Primera() == 0; }
  // A known line by its place among the known ones (0: the earliest known).
  std::string_view LineaConocida(size_t i) const;
  // Indexes up to `n` more lines before the earliest known; gives how many it found.
  size_t ConocerAntes(size_t n) const;

  // The whole journal text (CR LF line breaks).
  std::u16string Texto() const;

 private:
  uint64_t Primera() const { return atras_.empty() ? adelante_.front() : atras_.back(); }
  uint64_t Inicio(size_t i) const;
  // Indexes the lines that start in the bytes from `desde` on.
  void Indexar(size_t desde);

  plataforma::BytesArchivo bytes_;
  // Where the known lines start: before the last line that loading found, going back
  // (the earliest last); from it on, going forward.
  mutable std::vector<uint64_t, plataforma::AsignadorGrande<uint64_t>> atras_;
  std::vector<uint64_t, plataforma::AsignadorGrande<uint64_t>> adelante_{0};
};

}  // namespace cotizador::nucleo
