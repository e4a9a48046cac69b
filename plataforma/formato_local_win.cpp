#include <windows.h>

#include "formato_local.h"
#include "texto_win.h"

namespace plataforma {
namespace {

// The locale's own value, as it is before the user changes it.
std::optional<std::u16string> ValorLocale(LCTYPE tipo) {
  wchar_t buf[128];
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo | LOCALE_NOUSEROVERRIDE, buf,
                                 static_cast<int>(std::size(buf)));
  if (n <= 1) return std::nullopt;
  return DesdeW(std::wstring_view(buf, static_cast<size_t>(n - 1)));
}

}  // namespace

ValoresRegionales ValoresFormatoLocale() {
  ValoresRegionales r;
  r.decimal = ValorLocale(kLocaleSDecimal);
  r.miles = ValorLocale(kLocaleSThousand);
  r.fecha = ValorLocale(kLocaleSDate);
  r.hora = ValorLocale(kLocaleSTime);
  return r;
}

}  // namespace plataforma
