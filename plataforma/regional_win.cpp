#include <windows.h>

#include "regional.h"
#include "texto_win.h"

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

namespace {

// The user's value in force: the user's own setting, else the locale's.
std::optional<std::u16string> ValorUsuario(LCTYPE tipo) {
  wchar_t buf[128];
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo, buf, static_cast<int>(std::size(buf)));
  if (n <= 1) return std::nullopt;  // n counts the terminating zero
  return DesdeW(std::wstring_view(buf, static_cast<size_t>(n - 1)));
}

}  // namespace

ValoresRegionales LeerValoresRegionalesUsuario() {
  ValoresRegionales r;
  r.decimal = ValorUsuario(kLocaleSDecimal);
  r.miles = ValorUsuario(kLocaleSThousand);
  r.fecha = ValorUsuario(kLocaleSDate);
  r.hora = ValorUsuario(kLocaleSTime);
  return r;
}

// No files: the system announces a change of the regional settings to every top-level
// window (WM_SETTINGCHANGE with "intl").
ArchivosRegionales ArchivosRegionalesUsuario() {
  return {};
}

}  // namespace plataforma
