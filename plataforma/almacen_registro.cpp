#include "plataforma/almacen_registro.h"

#include <initializer_list>

#include "plataforma/texto.h"

namespace plataforma {

namespace {

// The words are plain ASCII, so upper-casing a to z is all that "without regard to
// case" needs here.
bool EsPalabra(std::u16string_view texto, std::initializer_list<std::u16string_view> lista) {
  // Only the text is folded, so the words in the list must be given in upper case or they never
  // match.
  const std::u16string mayusculas = MayusculasAscii(texto);
  for (auto p : lista)
    if (mayusculas == p) return true;
  return false;
}

// The stored value, or nothing when it cannot be read for any reason: readers of the
// store fall back to their default.
std::optional<ValorRegistro> LeerDelAlmacen(const std::u16string& ruta,
                                            std::u16string_view nombre) {
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, false);
  if (!clave) return std::nullopt;
  try {
    return clave->Leer(nombre);
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

ClaveRegistro AbrirParaEscribir(const std::u16string& ruta) {
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, true);
  if (!clave) throw ErrorRegistro("Failed to create key " + Utf8(ruta));
  return *clave;
}

}  // namespace

// Backslashes are trimmed only where the two parts meet: "Software\App\" and "\Main" give
// "Software\App\Main". If either part is empty after trimming, the other is returned without a
// separator.
std::u16string AlmacenRegistro::RutaCompleta(std::u16string_view subruta) const {
  std::u16string_view raiz = raiz_;
  while (!raiz.empty() && raiz.back() == u'\\') raiz.remove_suffix(1);
  while (!subruta.empty() && subruta.front() == u'\\') subruta.remove_prefix(1);
  if (subruta.empty()) return std::u16string(raiz);
  if (raiz.empty()) return std::u16string(subruta);
  return std::u16string(raiz) + u"\\" + std::u16string(subruta);
}

int32_t AlmacenRegistro::LeerEntero(std::u16string_view subruta, std::u16string_view nombre,
                                    int32_t defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v || v->tipo != TipoValor::Dword) return defecto;
  // Going through uint32_t keeps the 32-bit pattern, so a stored 4294967295 reads back as -1,
  // mirroring the cast in EscribirEnteros.
  return static_cast<int32_t>(static_cast<uint32_t>(v->numero));
}

std::u16string AlmacenRegistro::LeerTexto(std::u16string_view subruta, std::u16string_view nombre,
                                          std::u16string_view defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v || (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible))
    return std::u16string(defecto);
  return v->TextoHastaCero();
}

bool AlmacenRegistro::LeerBooleano(std::u16string_view subruta, std::u16string_view nombre,
                                   bool defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v) return defecto;
  // A Qword counts here too, whereas LeerEntero accepts only a Dword.
  if (v->tipo == TipoValor::Dword || v->tipo == TipoValor::Qword) return v->numero != 0;
  if (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible) return defecto;
  const std::u16string texto = v->TextoHastaCero();
  if (EsPalabra(texto, {u"TRUE", u"YES", u"Y"})) return true;
  if (EsPalabra(texto, {u"FALSE", u"NO", u"N"})) return false;
  // Text outside both lists, such as "1" or an empty one, gives the default.
  return defecto;
}

void AlmacenRegistro::EscribirEntero(std::u16string_view subruta, std::u16string_view nombre,
                                     int32_t valor) {
  EscribirEnteros(subruta, {{std::u16string(nombre), valor}});
}

void AlmacenRegistro::EscribirEnteros(
    std::u16string_view subruta, const std::vector<std::pair<std::u16string, int32_t>>& valores) {
  std::vector<std::pair<std::u16string, ValorRegistro>> v;
  for (const auto& [nombre, numero] : valores) {
    ValorRegistro dword;
    dword.tipo = TipoValor::Dword;
    dword.numero = static_cast<uint32_t>(numero);
    v.emplace_back(nombre, std::move(dword));
  }
  // The key is opened for writing even when the list is empty.
  AbrirParaEscribir(RutaCompleta(subruta)).EscribirVarios(v);
}

void AlmacenRegistro::EscribirValores(
    std::u16string_view subruta,
    const std::vector<std::pair<std::u16string, ValorRegistro>>& valores) {
  AbrirParaEscribir(RutaCompleta(subruta)).EscribirVarios(valores);
}

std::vector<std::u16string> AlmacenRegistro::Subclaves(std::u16string_view subruta) const {
  try {
    return SubclavesDe(Colmena::UsuarioActual, RutaCompleta(subruta));
  } catch (const ErrorRegistro&) {
    return {};
  }
}

bool AlmacenRegistro::BorrarSubclave(std::u16string_view subruta) {
  while (!subruta.empty() && subruta.front() == u'\\') subruta.remove_prefix(1);
  if (subruta.empty()) return false;
  return BorrarClave(Colmena::UsuarioActual, RutaCompleta(subruta));
}

void AlmacenRegistro::EscribirTexto(std::u16string_view subruta, std::u16string_view nombre,
                                    std::u16string_view valor) {
  AbrirParaEscribir(RutaCompleta(subruta)).EscribirTexto(nombre, valor);
}

void AlmacenRegistro::EscribirBooleano(std::u16string_view subruta, std::u16string_view nombre,
                                       bool valor) {
  EscribirTexto(subruta, nombre, valor ? u"TRUE" : u"FALSE");
}

}  // namespace plataforma
