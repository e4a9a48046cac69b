// The regional settings on Windows: the system's own calls, which keep the user's
// settings in HKEY_CURRENT_USER\Control Panel\International as the Linux stand-ins do.
#include <windows.h>

#include <iterator>
#include <string_view>

#include "plataforma/errores.h"
#include "plataforma/regional.h"
#include "plataforma/registro.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {

static_assert(kLocaleUserDefault == LOCALE_USER_DEFAULT &&
                  kLocaleSystemDefault == LOCALE_SYSTEM_DEFAULT,
              "the locale pseudo-identifiers are the system's");
static_assert(kLocaleSList == LOCALE_SLIST && kLocaleSDecimal == LOCALE_SDECIMAL &&
                  kLocaleSThousand == LOCALE_STHOUSAND &&
                  kLocaleSMonDecimalSep == LOCALE_SMONDECIMALSEP &&
                  kLocaleSMonThousandSep == LOCALE_SMONTHOUSANDSEP &&
                  kLocaleSDate == LOCALE_SDATE && kLocaleSTime == LOCALE_STIME &&
                  kLocaleSTimeFormat == LOCALE_STIMEFORMAT,
              "the settings are passed to the system as they are");

namespace {

// A setting of the user's locale: with the user's own value where one is set, or the
// locale's own (LOCALE_NOUSEROVERRIDE).
std::optional<std::u16string> Ajuste(LCTYPE tipo, DWORD opciones = 0) {
  wchar_t buf[128];
  const int n =
      ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo | opciones, buf, static_cast<int>(std::size(buf)));
  if (n <= 1) return std::nullopt;  // n counts the terminating zero
  return DesdeW(std::wstring_view(buf, static_cast<size_t>(n - 1)));
}

char16_t Primero(LCTYPE tipo, char16_t defecto) {
  const std::optional<std::u16string> v = Ajuste(tipo, LOCALE_NOUSEROVERRIDE);
  return v && !v->empty() ? (*v)[0] : defecto;
}

}  // namespace

LCID GetUserDefaultLCID() {
  return ::GetUserDefaultLCID();
}

LCID GetSystemDefaultLCID() {
  return ::GetSystemDefaultLCID();
}

// The system changes only the current user's settings, whatever locale it is given:
// the rows meant for the system default land in the user's settings too.
int SetLocaleInfoW(LCID locale, LCTYPE tipo, const char16_t* valor) {
  return ::SetLocaleInfoW(locale, tipo, reinterpret_cast<const wchar_t*>(valor));
}

// The system keeps each setting in its registry, in place, with no file to replace.
size_t EstablecerAjustesLocale(const std::vector<AjusteLocale>& ajustes) {
  for (size_t i = 0; i < ajustes.size(); ++i)
    if (!SetLocaleInfoW(ajustes[i].locale, ajustes[i].tipo, ajustes[i].valor)) return i;
  return ajustes.size();
}

// The settings live in the system's registry, not in a file of ours.
std::optional<FalloColmena> UltimoFalloColmena() {
  return std::nullopt;
}

ValoresRegionales LeerValoresRegionalesUsuario() {
  ValoresRegionales r;
  r.decimal = Ajuste(kLocaleSDecimal);
  r.miles = Ajuste(kLocaleSThousand);
  r.fecha = Ajuste(kLocaleSDate);
  r.hora = Ajuste(kLocaleSTime);
  return r;
}

// The user's locale as it comes, before the user changes any of it.
SeparadoresSistema LeerSeparadoresSistema() {
  SeparadoresSistema s;
  s.decimal = Primero(kLocaleSDecimal, s.decimal);
  s.miles = Primero(kLocaleSThousand, s.miles);
  s.fecha = Primero(kLocaleSDate, s.fecha);
  s.hora = Primero(kLocaleSTime, s.hora);
  return s;
}

// No files: the system announces a change of the regional settings to every top-level
// window (WM_SETTINGCHANGE with "intl").
ArchivosRegionales ArchivosRegionalesUsuario() {
  return {};
}

}  // namespace plataforma
