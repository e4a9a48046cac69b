/*
 * Turns the extra quotes' list into registry keys and back, and holds the name rule that both
 * directions and the folder path depend on. Reading walks the subkeys in the store's order, puts
 * aside the ones it cannot use with a sentence for each, and sorts the rest by their stored
 * position. Writing checks the whole list before touching the store, then drops respelled keys,
 * writes the quotes and finally removes the ones that left the list. Name checks work on code
 * points, decoded from UTF-16 first, and comparison works on a lower-cased copy.
 */
#include "cotizador/nucleo/OtrasCotizaciones.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "cotizador/nucleo/LetrasUnicode.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/registro_valores.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

constexpr char16_t kValorDireccion[] = u"URL";
constexpr char16_t kValorOrden[] = u"Orden";
constexpr char16_t kValorAvisar[] = u"Avisar";

// The code points of UTF-16 text; nothing when a surrogate is unpaired.
std::optional<std::u32string> Codigos(std::u16string_view t) {
  std::u32string r;
  for (size_t i = 0; i < t.size(); ++i) {
    const char32_t c = t[i];
    // A valid pair is consumed whole by the branch below, so a low surrogate met here has no high
    // one before it.
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= t.size() || t[i + 1] < 0xDC00 || t[i + 1] > 0xDFFF) return std::nullopt;
      // Each half carries ten bits: D835 DC00 gives 0x10000 + (0x35 << 10) + 0 = 0x1D400.
      r += 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
      continue;
    }
    r += c;
  }
  return r;
}

// The names Windows keeps for its devices, in any case: a folder cannot take them.
bool NombreDeDispositivo(std::u16string_view nombre) {
  const std::u16string m = plataforma::MayusculasAscii(nombre);
  for (std::u16string_view d : {u"CON", u"PRN", u"AUX", u"NUL"})
    if (m == d) return true;
  // Digits 1 to 9 only, and the whole name must match: "com1" is refused, while "COM0", "COM10"
  // and "Console" pass.
  return m.size() == 4 && (m.starts_with(u"COM") || m.starts_with(u"LPT")) && m[3] >= u'1' &&
         m[3] <= u'9';
}

// The form in which names are compared: lower-cased one code point at a time, then encoded as
// UTF-16 again. Text with an unpaired surrogate comes back unchanged, so it equals only its exact
// self.
std::u16string Plegado(std::u16string_view nombre) {
  std::u16string r;
  const auto codigos = Codigos(nombre);
  if (!codigos) return std::u16string(nombre);
  for (char32_t c : *codigos) {
    const char32_t m = Minuscula(c);
    if (m < 0x10000) {
      r += static_cast<char16_t>(m);
    } else {
      // The reverse of the decoding in Codigos: the upper ten bits go in the high surrogate, the
      // lower ten in the low one.
      r += static_cast<char16_t>(0xD800 + ((m - 0x10000) >> 10));
      r += static_cast<char16_t>(0xDC00 + ((m - 0x10000) & 0x3FF));
    }
  }
  return r;
}

// Expects a name that already passed NombreCotizacionValido: a backslash in it would add another
// level to the key's path.
std::u16string Subruta(std::u16string_view nombre) {
  return std::u16string(kClaveCotizaciones) + u"\\" + std::u16string(nombre);
}

std::u16string Omitida(std::u16string_view nombre, std::u16string_view porque) {
  return u"Se omite la cotización \"" + plataforma::TextoVisible(nombre, 40) +
         u"\" guardada en el registro: " + std::u16string(porque);
}

}  // namespace

bool NombreCotizacionValido(std::u16string_view nombre) {
  const auto codigos = Codigos(nombre);
  // The empty case must be ruled out before front() and back() are read below. The length is in
  // code points, so a letter outside the 16-bit range counts as one.
  if (!codigos || codigos->empty() || codigos->size() > kLargoMaximoNombre) return false;
  if (codigos->front() == U' ' || codigos->back() == U' ') return false;
  bool trasLetra = false;  // a combining mark belongs to the letter or digit before it
  for (char32_t c : *codigos) {
    if (EsLetra(c) || EsDigito(c)) {
      trasLetra = true;
    } else if (EsMarca(c)) {
      // A mark leaves trasLetra as it is, so several can follow one letter, but none can open the
      // name or come after a blank, "-" or "_".
      if (!trasLetra) return false;
    } else if (c == U' ' || c == U'-' || c == U'_') {
      trasLetra = false;
    } else {
      return false;
    }
  }
  return !NombreDeDispositivo(nombre);
}

bool MismoNombreCotizacion(std::u16string_view a, std::u16string_view b) {
  return Plegado(a) == Plegado(b);
}

std::optional<std::u16string> CarpetaCotizacion(const std::u16string& carpetaDatos,
                                                std::u16string_view nombre) {
  // With an empty data folder the result would begin with the separator and point at the root
  // instead.
  if (carpetaDatos.empty() || !NombreCotizacionValido(nombre)) return std::nullopt;
  return carpetaDatos + plataforma::kSeparador + std::u16string(nombre);
}

ListaCotizaciones LeerOtrasCotizaciones(const plataforma::AlmacenRegistro& almacen) {
  struct Leida {
    OtraCotizacion c;
    int32_t orden = INT32_MAX;
  };
  std::vector<Leida> leidas;
  ListaCotizaciones r;
  for (const std::u16string& nombre : almacen.Subclaves(kClaveCotizaciones)) {
    if (!NombreCotizacionValido(nombre)) {
      r.omitidas.push_back(Omitida(nombre,
                                   u"el nombre no es válido (de 1 a 30 letras, números, espacios, "
                                   u"\"-\" o \"_\")."));
      continue;
    }
    const auto igual = [&](const Leida& l) { return MismoNombreCotizacion(l.c.nombre, nombre); };
    // Compared only with the keys accepted so far, so among names differing in case the first in
    // the store's order is kept, whatever their "Orden" says.
    if (std::any_of(leidas.begin(), leidas.end(), igual)) {
      r.omitidas.push_back(Omitida(nombre, u"su nombre es el de otra, en otras mayúsculas."));
      continue;
    }
    const std::u16string subruta = Subruta(nombre);
    Leida l;
    l.c.nombre = nombre;
    l.c.direccion = std::u16string(
        plataforma::Recortar(almacen.LeerTexto(subruta, kValorDireccion, u""), u" \t\r\n"));
    l.c.avisar = almacen.LeerBooleano(subruta, kValorAvisar, false);
    l.orden = almacen.LeerEntero(subruta, kValorOrden, INT32_MAX);
    // Skipped before joining `leidas`: a key without an address does not take the name from a
    // later key spelled in another case.
    if (l.c.direccion.empty()) {
      r.omitidas.push_back(Omitida(nombre, u"no tiene dirección."));
      continue;
    }
    leidas.push_back(std::move(l));
  }
  // Keys in the store come in its own order (a hive file's, Windows' alphabetical one):
  // the list's is Orden's, the store's order only between equals.
  std::stable_sort(leidas.begin(), leidas.end(),
                   [](const Leida& a, const Leida& b) { return a.orden < b.orden; });
  for (Leida& l : leidas) r.cotizaciones.push_back(std::move(l.c));
  return r;
}

void GuardarOtrasCotizaciones(plataforma::AlmacenRegistro& almacen,
                              const std::vector<OtraCotizacion>& lista) {
  // All names are checked in a pass of their own, each against those before it, so that a bad one
  // at the end throws while the store is still untouched.
  for (size_t i = 0; i < lista.size(); ++i) {
    if (!NombreCotizacionValido(lista[i].nombre))
      throw std::invalid_argument("quote name against the rule: " +
                                  plataforma::Utf8(plataforma::TextoVisible(lista[i].nombre)));
    for (size_t j = 0; j < i; ++j)
      if (MismoNombreCotizacion(lista[i].nombre, lista[j].nombre))
        throw std::invalid_argument("quote name given twice: " + plataforma::Utf8(lista[i].nombre));
  }
  // Taken before anything is written: both removal passes below go by the keys that were there at
  // the start.
  const std::vector<std::u16string> antes = almacen.Subclaves(kClaveCotizaciones);
  // Ignores case on purpose: after "oficial" is rewritten as "Oficial", an exact comparison would
  // count the old spelling as gone, and the last pass would delete the key just written.
  const auto enLista = [&](std::u16string_view nombre) {
    return std::any_of(lista.begin(), lista.end(), [&](const OtraCotizacion& c) {
      return MismoNombreCotizacion(c.nombre, nombre);
    });
  };
  // A name that only changed its case would be written into the old key, keeping the
  // old spelling: that key goes first.
  for (const std::u16string& viejo : antes)
    if (NombreCotizacionValido(viejo))
      for (const OtraCotizacion& c : lista)
        if (MismoNombreCotizacion(c.nombre, viejo) && c.nombre != viejo)
          almacen.BorrarSubclave(Subruta(viejo));
  for (size_t i = 0; i < lista.size(); ++i) {
    plataforma::ValorRegistro url, orden, avisar;
    url.tipo = plataforma::TipoValor::Texto;
    url.texto = lista[i].direccion;
    orden.tipo = avisar.tipo = plataforma::TipoValor::Dword;
    // Positions are numbered afresh from 1 on each save, so gaps or repeats in the stored numbers
    // disappear and the ascending sort on reading gives this same order.
    orden.numero = i + 1;
    avisar.numero = lista[i].avisar ? 1 : 0;
    almacen.EscribirValores(Subruta(lista[i].nombre), {{kValorDireccion, std::move(url)},
                                                       {kValorOrden, std::move(orden)},
                                                       {kValorAvisar, std::move(avisar)}});
  }
  // Removed only once the list is written: a failure on the way leaves a quote twice
  // rather than none. Keys of names against the rule are no quote of this list.
  for (const std::u16string& viejo : antes)
    if (NombreCotizacionValido(viejo) && !enLista(viejo)) almacen.BorrarSubclave(Subruta(viejo));
}

}  // namespace cotizador::nucleo
