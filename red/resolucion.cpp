/*
 * Turns the outcome of a getaddrinfo call into an asio error and a list of TCP endpoints, and
 * passes them between threads. Terminar runs on the lookup's thread and publishes everything under
 * the mutex. The accessors take the same mutex and return copies.
 */
#include "red/resolucion.h"

#include <boost/asio/detail/socket_ops.hpp>
#include <cerrno>
#include <cstring>

#include "red/resolucion_estado.h"

namespace red {

boost::asio::detail::addrinfo_type Resolucion::Estado::Pista() {
  boost::asio::detail::addrinfo_type pista{};
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  // Without a socket type and protocol, getaddrinfo may list one address several times.
  pista.ai_protocol = IPPROTO_TCP;
  return pista;
}

void Resolucion::Estado::Terminar(int codigo, int numeroError,
                                  boost::asio::detail::addrinfo_type* lista) {
  // asio's own translation, so the messages are those of its resolver.
  errno = numeroError;
  // Codes like EAI_SYSTEM are translated from errno, so nothing may run in between.
  const boost::system::error_code ec =
      boost::asio::detail::socket_ops::translate_addrinfo_error(codigo);
  std::vector<boost::asio::ip::tcp::endpoint> d;
  for (auto* a = lista; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    boost::asio::ip::tcp::endpoint destino;
    std::memcpy(destino.data(), a->ai_addr, a->ai_addrlen);
    destino.resize(a->ai_addrlen);
    d.push_back(destino);
  }
  if (lista) boost::asio::detail::socket_ops::freeaddrinfo(lista);

  std::function<void()> a;
  {
    std::lock_guard l(m);
    error = ec;
    destinos = std::move(d);
    hecha = true;
    // Moved out under the lock but called after it, so the notice may itself call Hecha() without
    // deadlocking.
    a = std::move(aviso);
  }
  if (a) a();
}

bool Resolucion::Hecha() const {
  std::lock_guard l(e_->m);
  return e_->hecha;
}

boost::system::error_code Resolucion::Error() const {
  std::lock_guard l(e_->m);
  return e_->error;
}

std::vector<boost::asio::ip::tcp::endpoint> Resolucion::Destinos() const {
  std::lock_guard l(e_->m);
  return e_->destinos;
}

}  // namespace red
