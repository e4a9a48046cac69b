// The part of the regional settings every system shares: the user's key as the
// registry holds it.
#include "plataforma/regional.h"

#include "plataforma/errores.h"
#include "plataforma/registro.h"

namespace plataforma {

std::optional<AjustesInternacionales> AjustesInternacionalesUsuario() {
  try {
    return ValoresDeClave(Colmena::UsuarioActual, kClaveInternacional);
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

}  // namespace plataforma
