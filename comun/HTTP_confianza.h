// The certificate authorities the system trusts, for the page fetch's TLS client. Each
// system finds them its own way (HTTP_confianza_<system>.cpp).
#pragma once

#include <openssl/ssl.h>

// Loads them into the context; false when they cannot be loaded.
bool CargarRaicesDelSistema(SSL_CTX* contexto);
