// What a lookup's thread shares with its Resolucion; for the units of resolucion.h only.
#pragma once

#include <boost/asio/detail/socket_types.hpp>
#include <mutex>

#include "red/resolucion.h"

namespace red {

struct Resolucion::Estado {
  Estado(const std::string& h, uint16_t p, std::function<void()> a)
      : host(h), puerto(std::to_string(p)), aviso(std::move(a)) {}

  const std::string host, puerto;
  std::mutex m;
  bool hecha = false;
  boost::system::error_code error;
  std::vector<boost::asio::ip::tcp::endpoint> destinos;
  std::function<void()> aviso;  // dropped once called, or when the lookup is abandoned

  // The hints asio's own resolver gives the system.
  static boost::asio::detail::addrinfo_type Pista();
  // Keeps the outcome of getaddrinfo (`codigo`, the errno it left, its list, which is
  // freed here) as asio would give it, and calls the notice, once.
  void Terminar(int codigo, int numeroError, boost::asio::detail::addrinfo_type* lista);
};

}  // namespace red
