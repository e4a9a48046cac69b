// The user's folders as the XDG base-directory rules name them. Internal to the Linux
// side of the platform layer.
#pragma once

#include <string>

namespace plataforma {

// $XDG_CONFIG_HOME, else $HOME/.config, without a trailing "/"; empty with neither. A
// relative XDG_CONFIG_HOME is ignored, as the rules say.
std::string CarpetaConfiguracionXdg();

}  // namespace plataforma
