#include "red/HTTP_contexto.h"

#include <mutex>
#include <string>

#include "red/HTTP_confianza.h"
#include "red/errores.h"

namespace red {

namespace ssl = boost::asio::ssl;

namespace {

std::shared_ptr<ssl::context> NuevoContexto() {
  auto contexto = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX* c = contexto->native_handle();
  if (!SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION) ||
      !SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION) || !CargarRaicesDelSistema(c))
    throw ErrorTLS("Cannot set up the TLS client.");
  // A client keeps no sessions in its context (OpenSSL's default, said here because the
  // context now outlives a fetch): each fetch's handshake is a full one, byte for byte
  // what it was when every fetch had a context of its own.
  SSL_CTX_set_session_cache_mode(c, SSL_SESS_CACHE_OFF);
  contexto->set_verify_mode(ssl::verify_peer);
  return contexto;
}

std::mutex g_mutex;
std::string g_huella;
std::shared_ptr<ssl::context> g_contexto;

}  // namespace

std::shared_ptr<ssl::context> ContextoTLS() {
  // Taken before the roots are loaded: a change while they load is seen next time.
  std::string huella = HuellaRaices();
  std::lock_guard l(g_mutex);
  if (!g_contexto || huella != g_huella) {
    g_contexto = NuevoContexto();
    g_huella = std::move(huella);
  }
  return g_contexto;
}

}  // namespace red
