// The quotes the user follows beside the main one (the official, the stock-market ones):
// each a name and a page address, kept in the application store one key per quote under
// "Cotizaciones", and recorded in a folder of the data folder named by the quote. A name
// becomes a folder's name, so only names of one rule are ever taken: a hand-edited key
// named "..", "a/b" or with a control character is skipped, never made into a path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {
class AlmacenRegistro;
}

namespace cotizador::nucleo {

inline constexpr size_t kLargoMaximoNombre = 30;

struct OtraCotizacion {
  std::u16string nombre;
  std::u16string direccion;
  bool avisar = false;  // a change of it is told as the main quote's is
  bool operator==(const OtraCotizacion&) const = default;
};

// 1 to 30 characters (a letter with its combining marks counts as written, each code
// point one) of letters of any alphabet, digits, blanks, "-" and "_", neither starting
// nor ending with a blank. Nor a name Windows keeps for a device ("CON", "NUL", "COM1"…):
// the folder could not be made there. A blank at an end would be dropped by Windows'
// file names, so "Oficial " would share the files of "Oficial" (and a name of blanks
// alone, the data folder's own).
bool NombreCotizacionValido(std::u16string_view nombre);
// Whether two names are one to the store and to Windows' file names, which tell no case.
bool MismoNombreCotizacion(std::u16string_view a, std::u16string_view b);
// The quote's folder in the data folder; nothing for a name against the rule.
std::optional<std::u16string> CarpetaCotizacion(const std::u16string& carpetaDatos,
                                                std::u16string_view nombre);

// The store's sub-key that holds the quotes' keys.
inline constexpr std::u16string_view kClaveCotizaciones = u"Cotizaciones";

struct ListaCotizaciones {
  std::vector<OtraCotizacion> cotizaciones;  // in the user's order
  // What was skipped and why, a sentence each: a name against the rule, a name already
  // taken by another key (in another case), a key without an address.
  std::vector<std::u16string> omitidas;
};
// The keys under "Cotizaciones": values "URL" (text), "Orden" (a number: the place in
// the list; keys without one go last) and "Avisar" (on or off, off when missing). A
// store that cannot be read holds none.
ListaCotizaciones LeerOtrasCotizaciones(const plataforma::AlmacenRegistro& almacen);
// Writes the list as it is, in its order, and removes the keys of the quotes no longer
// in it (a key whose name is against the rule is left alone). Throws
// std::invalid_argument for a name against the rule or given twice, before writing
// anything; plataforma::ErrorRegistro when the store cannot be written.
void GuardarOtrasCotizaciones(plataforma::AlmacenRegistro& almacen,
                              const std::vector<OtraCotizacion>& lista);

}  // namespace cotizador::nucleo
