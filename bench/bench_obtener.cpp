// One page fetch, as the refresh makes it, in a process of its own: start-up, TLS
// set-up, handshake, transfer and decoding all count, as they do for curl beside it.
// Usage: bench_obtener <address>   (the CA to trust comes from SSL_CERT_FILE)
#include <cstdio>
#include <exception>

#include "plataforma/texto.h"
#include "red/HTTP.h"

using red::ObtenerPagina;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <dirección>\n", argv[0]);
    return 2;
  }
  try {
    const std::u16string pagina = ObtenerPagina(plataforma::DesdeUtf8(argv[1]), 5);
    // An empty page is an HTTP error status: it must not pass for a fetch.
    if (pagina.empty()) {
      std::fprintf(stderr, "página vacía\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
