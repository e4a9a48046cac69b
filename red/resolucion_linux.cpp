// Linux: glibc's getaddrinfo cannot be told to stop, but it waits for its name servers
// in poll(), a cancellation point. An abandoned lookup's thread is cancelled there and
// joined, so none outlives the fetch, however long the name servers take. The thread
// takes cancellation only inside getaddrinfo, where glibc cleans up after itself, and
// its start routine holds nothing that unwinding would have to destroy: the state it
// works on belongs to the Resolucion, which outlives it.
#include <netdb.h>
#include <pthread.h>

#include <cerrno>
#include <system_error>

#include "red/resolucion.h"
#include "red/resolucion_estado.h"

namespace red {

struct Resolucion::Hilo {
  pthread_t id;
};

namespace {

// Left by unwinding when cancelled: AddressSanitizer, which poisons a frame's locals
// and unpoisons them on return, would find them still poisoned when the thread ends.
extern "C" __attribute__((no_sanitize_address)) void* Buscar(void* p) {
  auto* e = static_cast<Resolucion::Estado*>(p);
  const boost::asio::detail::addrinfo_type pista = Resolucion::Estado::Pista();
  boost::asio::detail::addrinfo_type* lista = nullptr;
  int antes = 0;
  const int codigo = ::getaddrinfo(e->host.c_str(), e->puerto.c_str(), &pista, &lista);
  const int numeroError = errno;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &antes);
  e->Terminar(codigo, numeroError, lista);
  return nullptr;
}

}  // namespace

Resolucion::Resolucion(const std::string& host, uint16_t puerto, std::function<void()> aviso)
    : e_(std::make_shared<Estado>(host, puerto, std::move(aviso))) {
  hilo_ = std::make_unique<Hilo>();
  const int r = pthread_create(&hilo_->id, nullptr, Buscar, e_.get());
  if (r != 0) throw std::system_error(r, std::generic_category(), "pthread_create");
}

Resolucion::~Resolucion() {
  {
    std::lock_guard l(e_->m);
    e_->aviso = nullptr;
    // Acted on at the lookup's next wait; once the lookup is over the thread has
    // turned cancellation off and finishes as usual.
    if (!e_->hecha) pthread_cancel(hilo_->id);
  }
  pthread_join(hilo_->id, nullptr);
}

}  // namespace red
