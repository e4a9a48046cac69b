// OpenSSL's default paths: the distribution's bundle and hashed folder, which
// SSL_CERT_FILE and SSL_CERT_DIR replace (the tests point them at their own CA).
#include "red/HTTP_confianza.h"

namespace red {

bool CargarRaicesDelSistema(SSL_CTX* contexto) {
  return SSL_CTX_set_default_verify_paths(contexto) == 1;
}

}  // namespace red
