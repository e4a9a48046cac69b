// The certificate authorities the system trusts, for the page fetch's TLS client. Each
// system finds them its own way (HTTP_confianza_<system>.cpp); on both, SSL_CERT_FILE
// (and on Linux SSL_CERT_DIR) replaces them, as the tests and the demo need.
#pragma once

#include <openssl/ssl.h>

#include <string>

namespace red {

// Loads them into the context; false when they cannot be loaded.
bool CargarRaicesDelSistema(SSL_CTX* contexto);

// A mark of where they come from and of that source's version: it changes when they
// may have changed (another SSL_CERT_FILE, the bundle or its folder rewritten), so
// that roots loaded once can serve every fetch until then. Cheap: a few stat calls.
std::string HuellaRaices();

}  // namespace red
