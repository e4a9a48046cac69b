// Windows: OpenSSL knows no trust store of Windows, so the certificates of the current
// user's "ROOT" system store (the trusted root authorities that Windows itself checks
// against, the machine's ones included) are copied into the context's X509_STORE.
// SSL_CERT_FILE, when set, replaces them as it replaces the bundle on Linux: the tests
// and the demo name their own CA there.
//
// windows.h before wincrypt.h, and OpenSSL after both: wincrypt.h defines X509_NAME and
// others as macros, which OpenSSL's headers take back.
#include <windows.h>

#include <wincrypt.h>

#include <openssl/x509.h>

#include <cstdlib>

#include "red/HTTP_confianza.h"

namespace red {

bool CargarRaicesDelSistema(SSL_CTX* contexto) {
  if (const char* archivo = std::getenv("SSL_CERT_FILE"); archivo && *archivo)
    return SSL_CTX_load_verify_locations(contexto, archivo, nullptr) == 1;

  HCERTSTORE almacen = CertOpenSystemStoreW(0, L"ROOT");
  if (!almacen) return false;
  X509_STORE* destino = SSL_CTX_get_cert_store(contexto);
  for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(almacen, nullptr); c;
       c = CertEnumCertificatesInStore(almacen, c)) {
    const unsigned char* der = c->pbCertEncoded;
    X509* x = d2i_X509(nullptr, &der, static_cast<long>(c->cbCertEncoded));
    if (!x) continue;  // a certificate OpenSSL cannot read is one it cannot trust either
    // A certificate already there (the store may list one twice) is not a failure.
    X509_STORE_add_cert(destino, x);
    X509_free(x);
  }
  CertCloseStore(almacen, 0);
  // An empty store is no failure here: the handshake then says what it misses.
  return true;
}

}  // namespace red
