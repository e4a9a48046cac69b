// The user's registry, kept in hive files in the text format of registry exports
// ("Windows Registry Editor Version 5.00", [key] sections, typed "name"=value lines),
// so that it can be read and edited by hand. Every open reads the hive afresh and
// every write re-reads it and replaces it atomically, holding the hive's lock from the
// read to the replace, so changes made by another process or by hand in the meantime
// are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errores.h"

namespace plataforma {

enum class Colmena {
  UsuarioActual,       // HKEY_CURRENT_USER
  UsuariosPorDefecto,  // HKEY_USERS\.DEFAULT: stands in for the system default locale
};

// The hive file: $XDG_CONFIG_HOME (else $HOME/.config) + "/korvex/registry/" +
// "HKEY_CURRENT_USER.reg" or "HKEY_USERS.DEFAULT.reg".
std::u16string RutaColmena(Colmena colmena);

enum class TipoValor { Texto, TextoExpandible, Dword, Qword, Binario, ListaTextos };

struct ValorRegistro {
  TipoValor tipo = TipoValor::Texto;
  std::u16string texto;               // Texto, TextoExpandible
  uint64_t numero = 0;                // Dword (low 32 bits), Qword
  std::string binario;                // Binario
  std::vector<std::u16string> lista;  // ListaTextos

  bool operator==(const ValorRegistro&) const = default;
};

// A hive file that is there but cannot be read or understood. It is never replaced,
// since that would lose what it holds (often a hand edit gone wrong), so the user has
// to mend it: the error names the file and, when one line is at fault, that line.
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

// One key, named by its path below the hive's root ("Software\korvex"; a leading
// "\" is allowed). Key and value names match without regard to case.
class ClaveRegistro {
 public:
  // Nothing when the key is missing and `crear` is false, or when it can be neither
  // read nor created (for example the hive's folder cannot be written).
  static std::optional<ClaveRegistro> Abrir(Colmena colmena, std::u16string_view ruta, bool crear);
  // The key, created when missing. Throws ErrorColmena when the hive file cannot be
  // read (it is left as it is), ErrorRegistro when the path is malformed or the hive
  // cannot be written.
  static ClaveRegistro Crear(Colmena colmena, std::u16string_view ruta);

  const std::u16string& Ruta() const { return ruta_; }

  // The value as stored at the moment of the call; nothing when missing. Throws
  // ErrorRegistro when the hive has become unreadable since the key was opened.
  std::optional<ValorRegistro> Leer(std::u16string_view nombre) const;
  // A text value (Texto, or TextoExpandible unexpanded) up to its first zero character;
  // the empty text when missing. Any other type throws ErrorRegistro with the message
  // "Invalid data type for '<nombre>'".
  std::u16string LeerTexto(std::u16string_view nombre) const;

  // Throws ErrorRegistro when the hive cannot be written.
  void Escribir(std::u16string_view nombre, const ValorRegistro& valor);
  void EscribirTexto(std::u16string_view nombre, std::u16string_view texto);
  // False when the value did not exist or the hive cannot be written.
  bool Borrar(std::u16string_view nombre);

 private:
  ClaveRegistro(Colmena colmena, std::u16string ruta) : colmena_(colmena), ruta_(std::move(ruta)) {}
  Colmena colmena_;
  std::u16string ruta_;
};

// Every value of the key as stored at the moment of the call, in the file's order;
// none when the key or the hive file is missing. Throws ErrorColmena when the hive
// cannot be read.
std::vector<std::pair<std::u16string, ValorRegistro>> ValoresDeClave(Colmena colmena,
                                                                     std::u16string_view ruta);

// The application store of the settings module: values under a root key of the
// current user's hive, reached by a sub-path below that root (the position of the
// main window lives under "<root>\Main").
class AlmacenRegistro {
 public:
  void FijarRaiz(std::u16string raiz) { raiz_ = std::move(raiz); }
  const std::u16string& Raiz() const { return raiz_; }

  // Readers give `defecto` when the key or the value is missing or of another type.
  int32_t LeerEntero(std::u16string_view subruta, std::u16string_view nombre,
                     int32_t defecto) const;
  std::u16string LeerTexto(std::u16string_view subruta, std::u16string_view nombre,
                           std::u16string_view defecto) const;
  // Text values "TRUE", "YES", "Y" read as true and "FALSE", "NO", "N" as false,
  // without regard to case; a number reads as true when it is not 0.
  bool LeerBooleano(std::u16string_view subruta, std::u16string_view nombre, bool defecto) const;

  // Writers create the key when missing; they throw ErrorRegistro on failure.
  void EscribirEntero(std::u16string_view subruta, std::u16string_view nombre, int32_t valor);
  void EscribirTexto(std::u16string_view subruta, std::u16string_view nombre,
                     std::u16string_view valor);
  void EscribirBooleano(std::u16string_view subruta, std::u16string_view nombre, bool valor);

 private:
  std::u16string RutaCompleta(std::u16string_view subruta) const;
  std::u16string raiz_;
};

}  // namespace plataforma
