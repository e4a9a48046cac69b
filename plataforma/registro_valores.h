// What a registry key holds, and the failure of a hive that cannot be read: the types
// that the registry's keys, the hive in memory and its text format all speak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/errores.h"

namespace plataforma {

enum class TipoValor { Texto, TextoExpandible, Dword, Qword, Binario, ListaTextos };

struct ValorRegistro {
  TipoValor tipo = TipoValor::Texto;
  std::u16string texto;               // Texto, TextoExpandible
  uint64_t numero = 0;                // Dword (low 32 bits), Qword
  std::string binario;                // Binario
  std::vector<std::u16string> lista;  // ListaTextos

  // A text value as programs read it: up to its first zero character.
  std::u16string TextoHastaCero() const { return texto.substr(0, texto.find(u'\0')); }

  bool operator==(const ValorRegistro&) const = default;
};

// A hive that is there but cannot be read or understood. It is never replaced, since
// that would lose what it holds (often a hand edit gone wrong), so the user has to
// mend it: the error names the file and, when one line is at fault, that line.
class ErrorColmena : public ErrorRegistro {
 public:
  // `archivo` is empty while the text is read apart from any file.
  ErrorColmena(std::u16string archivo, size_t linea, std::u16string textoLinea, std::string motivo);

  const std::u16string& Archivo() const { return archivo_; }
  // From 1; 0 when no one line is at fault (the file cannot be opened, its encoding
  // is broken as a whole).
  size_t Linea() const { return linea_; }
  // The line as it stands in the file, without its line break.
  const std::u16string& TextoLinea() const { return textoLinea_; }
  const std::string& Motivo() const { return motivo_; }
  const char* Clase() const noexcept override { return "ErrorColmena"; }

 private:
  std::u16string archivo_;
  size_t linea_;
  std::u16string textoLinea_;
  std::string motivo_;
};

}  // namespace plataforma
