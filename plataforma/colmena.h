// A hive in memory: keys as sections in file order, each with its typed values, and
// the rules by which key and value names match. What the registry stands in with where
// the system has none, and what the text format reads into and writes from.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plataforma/registro_valores.h"

namespace plataforma {

// Names and paths match without regard to case of a-z and of the Latin-1 letters, as
// the registry matches them (so not only ASCII: "Ñ" matches "ñ").
bool IgualSinCasoLatin1(std::u16string_view a, std::u16string_view b);

// A key path as ClaveRegistro takes it, "Software\korvex" or "\Software\korvex", without
// its leading "\"; nothing when a part is empty ("a\\b", "a\"), which no [key] line can
// hold either. Every system's keys take paths by this one rule.
std::optional<std::u16string> NormalizarRutaClave(std::u16string_view ruta);

// The texts of a list value's characters (REG_MULTI_SZ): each text ends with a zero
// character, and an empty text ends the list.
std::vector<std::u16string> TextosDeLista(std::u16string_view todo);

struct ValorConNombre {
  std::u16string nombre;  // empty for the key's default value ("@")
  ValorRegistro valor;
};

// One key's section. Its values stay in file order, so that writing the hive again
// keeps them where the user put them; an index finds a name at once, since a key may
// hold many thousands of values.
class SeccionColmena {
 public:
  explicit SeccionColmena(std::u16string_view ruta) : ruta_(ruta) {}

  // Full path as spelled in the file, root included: "HKEY_CURRENT_USER\Software\korvex".
  const std::u16string& Ruta() const { return ruta_; }
  const std::vector<ValorConNombre>& Valores() const { return valores_; }

  const ValorConNombre* Buscar(std::u16string_view nombre) const;
  // Replaces the value of that name (keeping its first spelling) or appends it.
  void Poner(std::u16string_view nombre, ValorRegistro valor);
  bool Quitar(std::u16string_view nombre);

 private:
  std::u16string ruta_;
  std::vector<ValorConNombre> valores_;
  std::unordered_map<std::u16string, size_t> posiciones_;  // folded name -> index in valores_
};

// The hive's sections in file order, with an index by path.
class ContenidoColmena {
 public:
  const std::vector<SeccionColmena>& Secciones() const { return secciones_; }

  SeccionColmena* Buscar(std::u16string_view ruta);
  const SeccionColmena* Buscar(std::u16string_view ruta) const;
  // A key exists when it has its own section or when a section lies below it, since
  // a section creates its parents as well.
  bool Existe(std::u16string_view ruta) const;
  // The key's section, appended empty when missing. The reference holds until the
  // next section is appended.
  SeccionColmena& Crear(std::u16string_view ruta);
  // The names of the keys right below `ruta`, each once, spelled as their first section
  // spells them, in file order.
  std::vector<std::u16string> Subclaves(std::u16string_view ruta) const;
  // Takes out the key's section and those of every key below it; false when there was
  // none.
  bool QuitarConDescendientes(std::u16string_view ruta);

 private:
  // Orders by the bytes of the text, which memcmp compares far faster than code unit by
  // code unit; the paths that begin with a path still follow it.
  struct OrdenPorBytes {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };

  std::vector<SeccionColmena> secciones_;
  // Folded path -> index in secciones_. Ordered, so that the paths below a key follow
  // it and Existe needs one look-up.
  std::map<std::u16string, size_t, OrdenPorBytes> posiciones_;
};

}  // namespace plataforma
