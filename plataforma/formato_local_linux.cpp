#include <langinfo.h>

#include <cctype>

#include "formato_local.h"
#include "texto.h"

namespace plataforma {
namespace {

// The C library's locale (LC_NUMERIC, LC_TIME) as the process has it.
std::optional<std::u16string> Valor(const char* valor) {
  if (!valor || !*valor) return std::nullopt;
  return DesdeAnsi(valor);
}

// The first separator of a strftime pattern such as "%d/%m/%y" or "%H:%M:%S".
std::optional<std::u16string> SeparadorDePatron(const char* patron) {
  if (!patron) return std::nullopt;
  for (const char* p = patron; *p; ++p) {
    if (*p == '%') {
      if (p[1]) ++p;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80 && !std::isalnum(c) && c != ' ')
      return std::u16string(1, static_cast<char16_t>(c));
  }
  return std::nullopt;
}

}  // namespace

ValoresRegionales ValoresFormatoLocale() {
  ValoresRegionales r;
  r.decimal = Valor(nl_langinfo(RADIXCHAR));
  r.miles = Valor(nl_langinfo(THOUSEP));
  r.fecha = SeparadorDePatron(nl_langinfo(D_FMT));
  r.hora = SeparadorDePatron(nl_langinfo(T_FMT));
  return r;
}

}  // namespace plataforma
