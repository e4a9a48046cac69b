// What the registry's keys do alike on every system, over each system's Leer and
// Escribir.
#include "plataforma/registro.h"

#include <utility>

#include "plataforma/colmena.h"
#include "plataforma/texto.h"

namespace plataforma {

ClaveRegistro ClaveRegistro::Nombrada(Colmena colmena, std::u16string_view ruta) {
  // The path is checked before the object exists, so a key made here always carries the normalised
  // form.
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) throw ErrorRegistro("Malformed key path '" + Utf8(ruta) + "'");
  return ClaveRegistro(colmena, std::move(*relativa));
}

std::u16string ClaveRegistro::LeerTexto(std::u16string_view nombre) const {
  std::optional<ValorRegistro> v = Leer(nombre);
  if (!v) return u"";
  // Other types keep their data outside `texto`, so without this check a number or a list would
  // pass for an empty text.
  if (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible)
    throw ErrorRegistro("Invalid data type for '" + Utf8(nombre) + "'");
  // A stored text of `ab`, a zero character and `cd` comes back as `ab`.
  return v->TextoHastaCero();
}

void ClaveRegistro::EscribirTexto(std::u16string_view nombre, std::u16string_view texto) {
  ValorRegistro v;
  v.tipo = TipoValor::Texto;
  v.texto = texto;
  Escribir(nombre, v);
}

}  // namespace plataforma
