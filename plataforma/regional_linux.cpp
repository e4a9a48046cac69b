/*
 * Keeps regional settings as text values in registry hives. The locale picks the hive and the
 * setting type picks the value name; both reads and writes go through the same key, opened anew on
 * each call. Registry errors raised while a value is read or written end here, as an absent value
 * or a zero result.
 */
#include "regional.h"

#include <string_view>

#include "errores.h"
#include "registro.h"

namespace plataforma {
namespace {

constexpr std::u16string_view kClaveInternacional = u"Control Panel\\International";

// Only the two pseudo-identifiers have a hive. A language's own identifier, such as 0x0409, gives
// nothing, and SetLocaleInfoW then returns 0.
std::optional<Colmena> ColmenaDe(LCID locale) {
  if (locale == kLocaleUserDefault) return Colmena::UsuarioActual;
  if (locale == kLocaleSystemDefault) return Colmena::UsuariosPorDefecto;
  return std::nullopt;
}

const char16_t* NombreValor(LCTYPE tipo) {
  switch (tipo) {
    case kLocaleSList:
      return u"sList";
    case kLocaleSDecimal:
      return u"sDecimal";
    case kLocaleSThousand:
      return u"sThousand";
    case kLocaleSMonDecimalSep:
      return u"sMonDecimalSep";
    case kLocaleSMonThousandSep:
      return u"sMonThousandSep";
    case kLocaleSDate:
      return u"sDate";
    case kLocaleSTime:
      return u"sTime";
    case kLocaleSTimeFormat:
      return u"sTimeFormat";
    default:
      return nullptr;
  }
}

}  // namespace

LCID GetUserDefaultLCID() {
  return kLocaleUserDefault;
}

LCID GetSystemDefaultLCID() {
  return kLocaleSystemDefault;
}

int SetLocaleInfoW(LCID locale, LCTYPE tipo, const char16_t* valor) {
  const std::optional<Colmena> colmena = ColmenaDe(locale);
  const char16_t* nombre = NombreValor(tipo);
  // Checked before the key is opened, so a bad argument leaves the registry untouched.
  if (!colmena || !nombre || !valor) return 0;
  auto clave = ClaveRegistro::Abrir(*colmena, kClaveInternacional, true);
  if (!clave) return 0;
  try {
    clave->EscribirTexto(nombre, valor);
  } catch (const ErrorRegistro&) {
    return 0;
  }
  return 1;
}

ValoresRegionales LeerValoresRegionalesUsuario() {
  ValoresRegionales r;
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, kClaveInternacional, false);
  if (!clave) return r;
  // Each value has its own try block, so one that fails leaves the others usable. Empty text
  // counts as absent.
  auto leer = [&](std::u16string_view nombre) -> std::optional<std::u16string> {
    try {
      std::u16string t = clave->LeerTexto(nombre);
      if (!t.empty()) return t;
    } catch (const ErrorRegistro&) {
      // Not text, or the hive became unreadable: the formatting falls back.
    }
    return std::nullopt;
  };
  r.decimal = leer(u"sDecimal");
  r.miles = leer(u"sThousand");
  r.fecha = leer(u"sDate");
  r.hora = leer(u"sTime");
  return r;
}

ArchivosRegionales ArchivosRegionalesUsuario() {
  ArchivosRegionales r;
  r.archivo = RutaColmena(Colmena::UsuarioActual);
  const size_t pos = r.archivo.rfind(u'/');
  // "/a/b" gives the folder "/a"; a path without a slash leaves it empty.
  if (pos != std::u16string::npos) r.carpeta = r.archivo.substr(0, pos);
  return r;
}

}  // namespace plataforma
