// The journal: memo.txt's bytes as the journal box holds them, and how a new line is
// added to them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/memoria.h"

namespace nucleo {

// Every line break (CR LF, a lone CR, a lone LF) becomes CR LF.
std::u16string NormalizarSaltos(std::u16string_view texto);

// The journal kept as the bytes memo.txt holds (the system's code page, CR LF line
// breaks) and where each line starts: a few bytes a line beyond the file's own, and no
// decoding until a line is shown. Its text is the file's bytes decoded from the
// system's code page, every line break made CR LF.
class Diario {
 public:
  // Takes memo.txt's bytes: every lone CR or LF becomes CR LF, and nothing else
  // changes (every byte the code page cannot decode is kept as it is).
  void Cargar(plataforma::BytesGrandes&& bytes);
  void Cargar(std::string_view bytes) { Cargar(plataforma::BytesGrandes(bytes)); }
  // True when loading changed nothing: the file holds these very bytes.
  bool IgualAlCargado() const { return igualAlCargado_; }

  // Adds a line (any break in it made CR LF): after a journal that is empty or ends
  // with a break, the line and CR LF; otherwise CR LF and the line. Gives what was
  // added.
  std::u16string Agregar(std::u16string_view linea);

  std::string_view Bytes() const { return bytes_; }
  // The lines as a text box counts them: the text split at each CR LF, so a text that
  // ends with a break has an empty last line, and an empty text one empty line.
  size_t Lineas() const { return inicios_.size(); }
  // A line's bytes, without its break.
  std::string_view Linea(size_t i) const;
  // The whole journal text (CR LF line breaks).
  std::u16string Texto() const;

 private:
  // Indexes the lines that start after `desde`; false when a break there is not CR LF.
  bool Indexar(size_t desde);

  plataforma::BytesGrandes bytes_;
  std::vector<uint64_t, plataforma::AsignadorGrande<uint64_t>> inicios_{0};
  bool igualAlCargado_ = true;
};

}  // namespace nucleo
