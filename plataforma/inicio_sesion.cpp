#include "plataforma/inicio_sesion.h"

namespace plataforma {

bool AprobacionApagada(std::string_view datos) {
  return !datos.empty() && (static_cast<unsigned char>(datos.front()) & 1) != 0;
}

}  // namespace plataforma
