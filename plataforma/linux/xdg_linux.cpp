/*
 * Works out the user's configuration folder from the environment afresh on each call.
 */
#include <cstdlib>
#include <string>

#include "plataforma/linux/xdg.h"

namespace plataforma {

std::string CarpetaConfiguracionXdg() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    // Slashes go before the suffix is added: HOME "/" gives "/.config", not "//.config".
    base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    base += "/.config";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace plataforma
