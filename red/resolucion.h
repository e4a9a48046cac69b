// A host name's addresses, looked up off the fetch's thread so that the fetch's limits
// and its cancellation go on working while the system's resolver waits for its name
// servers, which it may do far longer than a fetch may last and cannot be told to stop.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace red {

class Resolucion {
 public:
  // Starts the lookup of `host` (a name, not an address literal) on a thread of its
  // own; `aviso` is called on that thread once the result is there.
  Resolucion(const std::string& host, uint16_t puerto, std::function<void()> aviso);
  // Ends the lookup if it is still under way and waits for its thread, which never
  // outlives the object (see resolucion_<system>.cpp for how each system ends it).
  ~Resolucion();
  Resolucion(const Resolucion&) = delete;
  Resolucion& operator=(const Resolucion&) = delete;

  bool Hecha() const;
  // Only once Hecha(): the system's failure, or the addresses in the system's order.
  boost::system::error_code Error() const;
  std::vector<boost::asio::ip::tcp::endpoint> Destinos() const;

  struct Estado;

 private:
  struct Hilo;  // each system's thread handle
  std::shared_ptr<Estado> e_;
  std::unique_ptr<Hilo> hilo_;
};

}  // namespace red
