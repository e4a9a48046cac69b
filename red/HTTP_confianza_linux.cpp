// OpenSSL's default paths: the distribution's bundle and hashed folder, which
// SSL_CERT_FILE and SSL_CERT_DIR replace (the tests point them at their own CA).
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "red/HTTP_confianza.h"

namespace red {

namespace {

// The variable's value when set, else OpenSSL's built-in default: the same choice
// SSL_CTX_set_default_verify_paths makes.
std::string Ruta(const char* variable, const char* defecto) {
  const char* valor = std::getenv(variable);
  return valor ? valor : defecto;
}

// The path and the version of what it names (following links, as OpenSSL opens it).
// ctime as well as mtime: a file replaced within one clock tick at the same size keeps
// its mtime, but the rename or the write moves ctime too. Timestamps are only as fine
// as the kernel's tick, so the inode is what tells most replacements apart.
void Agregar(std::string& huella, const std::string& ruta) {
  huella += ruta;
  huella += '\n';
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) {
    huella += "-\n";
    return;
  }
  huella += std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
            std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
            std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(st.st_ctim.tv_sec) + '.' +
            std::to_string(st.st_ctim.tv_nsec) + '\n';
}

}  // namespace

bool CargarRaicesDelSistema(SSL_CTX* contexto) {
  return SSL_CTX_set_default_verify_paths(contexto) == 1;
}

// The folder is looked up certificate by certificate at each verification; a link added
// or removed there changes its mtime.
std::string HuellaRaices() {
  std::string huella;
  Agregar(huella, Ruta(X509_get_default_cert_file_env(), X509_get_default_cert_file()));
  // SSL_CERT_DIR may list several folders, ':' apart.
  const std::string carpetas = Ruta(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
  for (size_t inicio = 0; inicio <= carpetas.size();) {
    const size_t fin = std::min(carpetas.find(':', inicio), carpetas.size());
    Agregar(huella, carpetas.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
  return huella;
}

}  // namespace red
