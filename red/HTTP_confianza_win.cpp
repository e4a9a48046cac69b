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
#include <mutex>

#include "red/HTTP_confianza.h"

namespace red {

namespace {

std::string Numero(unsigned long long n) {
  return std::to_string(n);
}

// The file's size and times: a file rewritten or replaced changes its last write.
std::string VersionArchivo(const char* ruta) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExA(ruta, GetFileExInfoStandard, &d)) return "-";
  auto tiempo = [](const FILETIME& t) {
    return Numero((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return Numero((static_cast<unsigned long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow) + ':' +
         tiempo(d.ftLastWriteTime) + ':' + tiempo(d.ftCreationTime);
}

// The system's "ROOT" store tells a change through an event that CertControlStore
// arms; each change seen makes a new version. Where the system cannot tell (the call
// fails), every fetch counts as a change and loads the store again, as it always did.
class VersionRaicesSistema {
 public:
  VersionRaicesSistema() {
    almacen_ = CertOpenSystemStoreW(0, L"ROOT");
    evento_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    avisa_ = almacen_ && evento_ &&
             CertControlStore(almacen_, 0, CERT_STORE_CTRL_NOTIFY_CHANGE, &evento_);
  }
  VersionRaicesSistema(const VersionRaicesSistema&) = delete;
  VersionRaicesSistema& operator=(const VersionRaicesSistema&) = delete;
  // Lives as long as the process: the store and the event go with it.

  unsigned long long Actual() {
    std::lock_guard l(m_);
    if (!avisa_) return ++version_;
    if (WaitForSingleObject(evento_, 0) == WAIT_OBJECT_0) {
      ++version_;
      // Brings the handle up to date and arms the event again.
      if (!CertControlStore(almacen_, 0, CERT_STORE_CTRL_RESYNC, &evento_)) avisa_ = false;
    }
    return version_;
  }

 private:
  std::mutex m_;
  HCERTSTORE almacen_ = nullptr;
  HANDLE evento_ = nullptr;
  bool avisa_ = false;
  unsigned long long version_ = 0;
};

}  // namespace

std::string HuellaRaices() {
  if (const char* archivo = std::getenv("SSL_CERT_FILE"); archivo && *archivo)
    return std::string("archivo\n") + archivo + '\n' + VersionArchivo(archivo);
  static VersionRaicesSistema sistema;
  return "sistema\n" + Numero(sistema.Actual());
}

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
