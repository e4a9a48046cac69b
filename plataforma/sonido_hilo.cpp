/*
 * Runs sound calls on one background thread, so that the asker does not wait for them. A request
 * goes into a single slot under the mutex; the thread takes it out, marks itself busy and calls
 * the given function with the lock released. Those waiting for quiet are woken when that call
 * ends.
 */
#include "plataforma/sonido_hilo.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace plataforma {
namespace {

struct Pedido {
  std::u16string ruta;
  void (*tocar)(const std::u16string&) = nullptr;
};

// Never freed: the thread may still be inside `tocar` when the process ends.
class HiloSonido {
 public:
  static HiloSonido& Proceso() {
    static HiloSonido* hilo = new HiloSonido;
    return *hilo;
  }
  bool EsperarLibre(std::chrono::milliseconds plazo) {
    std::unique_lock<std::mutex> l(mutex_);
    return libre_.wait_for(l, plazo, [this] { return !pendiente_ && !ocupado_; });
  }
  void Pedir(Pedido p) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      // Overwrites a request not yet taken, so of several made during one sound only the last is
      // played.
      pendiente_ = std::move(p);
    }
    hay_.notify_one();
  }

 private:
  HiloSonido() {
    std::thread([this] { Bucle(); }).detach();
  }
  [[noreturn]] void Bucle() {
    for (;;) {
      Pedido p;
      {
        std::unique_lock<std::mutex> l(mutex_);
        hay_.wait(l, [this] { return pendiente_.has_value(); });
        p = std::move(*pendiente_);
        pendiente_.reset();
        // Set under the same lock that empties the slot; otherwise EsperarLibre could find neither
        // a pending nor a running request in between.
        ocupado_ = true;
      }
      p.tocar(p.ruta);
      {
        std::lock_guard<std::mutex> l(mutex_);
        ocupado_ = false;
      }
      libre_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable hay_, libre_;
  std::optional<Pedido> pendiente_;
  bool ocupado_ = false;  // inside `tocar`
};

}  // namespace

void TocarEnHiloPropio(std::u16string ruta, void (*tocar)(const std::u16string& ruta)) {
  HiloSonido::Proceso().Pedir({std::move(ruta), tocar});
}

bool EsperarSonidosTomados(std::chrono::milliseconds plazo) {
  return HiloSonido::Proceso().EsperarLibre(plazo);
}

}  // namespace plataforma
