// The settings module's store, built on the registry keys alone, so it is the same on
// every system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/registro.h"

namespace plataforma {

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
  // Several whole numbers under one sub-path, written together (ClaveRegistro::EscribirVarios).
  void EscribirEnteros(std::u16string_view subruta,
                       const std::vector<std::pair<std::u16string, int32_t>>& valores);
  // Values of any type under one sub-path, written together.
  void EscribirValores(std::u16string_view subruta,
                       const std::vector<std::pair<std::u16string, ValorRegistro>>& valores);

  // The names of the keys right below the sub-path (SubclavesDe); none when it cannot
  // be read.
  std::vector<std::u16string> Subclaves(std::u16string_view subruta) const;
  // Removes the key at the sub-path and all below it; false when it was not there or
  // could not be removed. Never the root itself.
  bool BorrarSubclave(std::u16string_view subruta);

 private:
  std::u16string RutaCompleta(std::u16string_view subruta) const;
  std::u16string raiz_;
};

}  // namespace plataforma
