// Error kinds shared by every layer. Failures travel as exceptions that carry a
// message; a few callers rewrite the message with the kind name of what they caught,
// so every kind names itself.
#pragma once

#include <stdexcept>
#include <string>

namespace plataforma {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // Kind name used when a caller rewrites a caught error as "<kind>: <message>".
  virtual const char* Clase() const noexcept { return "Error"; }
};

// A file that cannot be opened: "Cannot open file "<path>". <reason>".
class ErrorAbrirArchivo : public Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorAbrirArchivo"; }
};

// An input/output failure with the operating system's error code.
class ErrorES : public Error {
 public:
  ErrorES(const std::string& mensaje, int codigo) : Error(mensaje), codigo_(codigo) {}
  int Codigo() const noexcept { return codigo_; }
  const char* Clase() const noexcept override { return "ErrorES"; }

 private:
  int codigo_;
};

// Text that is not in the expected form (for example a number).
class ErrorConversion : public Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorConversion"; }
};

// Registry access: a value read as the wrong type, a key that cannot be written.
class ErrorRegistro : public Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorRegistro"; }
};

// The profile (INI) file could not be written.
class ErrorPerfil : public Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorPerfil"; }
};

}  // namespace plataforma
