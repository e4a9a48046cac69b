// Windows: getaddrinfo cannot be ended from outside, and mingw-w64's threads have no
// cancellation inside Winsock. An abandoned lookup's thread is let go: it ends alone
// when the system's resolver gives up, touching only the state it shares with this
// object (its notice dropped here), never the fetch that started it.
#include <thread>

#include "red/resolucion.h"
#include "red/resolucion_estado.h"

namespace red {

struct Resolucion::Hilo {
  std::thread hilo;
};

Resolucion::Resolucion(const std::string& host, uint16_t puerto, std::function<void()> aviso)
    : e_(std::make_shared<Estado>(host, puerto, std::move(aviso))) {
  hilo_ = std::make_unique<Hilo>();
  std::thread([e = e_] {
    const boost::asio::detail::addrinfo_type pista = Estado::Pista();
    boost::asio::detail::addrinfo_type* lista = nullptr;
    const int codigo = ::getaddrinfo(e->host.c_str(), e->puerto.c_str(), &pista, &lista);
    e->Terminar(codigo, ::WSAGetLastError(), lista);
  }).swap(hilo_->hilo);
}

Resolucion::~Resolucion() {
  bool hecha = false;
  {
    std::lock_guard l(e_->m);
    e_->aviso = nullptr;
    hecha = e_->hecha;
  }
  if (hecha)
    hilo_->hilo.join();
  else
    hilo_->hilo.detach();
}

}  // namespace red
