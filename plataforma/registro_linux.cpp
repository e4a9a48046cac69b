#include <cstdlib>
#include <string>

#include "registro.h"
#include "texto.h"

namespace plataforma {

std::u16string RutaColmena(Colmena colmena) {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return u"";
    base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    base += "/.config";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  const char* archivo =
      colmena == Colmena::UsuarioActual ? "HKEY_CURRENT_USER.reg" : "HKEY_USERS.DEFAULT.reg";
  return DesdeUtf8(base + "/korvex/registry/" + archivo);
}

}  // namespace plataforma
