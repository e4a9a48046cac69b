// The page fetch as the refresh cycle hands it out: what a refresh asks for, the fetch
// that runs off the owner's thread, and the way its outcome comes back to that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cotizador::nucleo {

// What one refresh asks of the page fetch.
struct PedidoPagina {
  std::u16string direccion;
  int32_t segundosLectura = 0;   // each single read and send
  int32_t segundosConexion = 0;  // making the connection
};

// One fetch of the quote page, made on the owner's thread for one refresh.
class ObtencionPagina {
 public:
  virtual ~ObtencionPagina() = default;
  // Runs on a worker thread: the page text (empty for an HTTP error status), or the
  // failure raised, whose what() says why in one line.
  virtual std::u16string Obtener() = 0;
  // From the owner's thread, before or while Obtener runs: makes it end at once. Safe
  // to call after it ended. What a cancelled fetch gives is dropped.
  virtual void Cancelar() = 0;
};
using FuncionObtener = std::function<std::unique_ptr<ObtencionPagina>(const PedidoPagina&)>;

// Hands work to the owner's thread: called from the worker thread, it must run the
// work later on the owner's thread, in the order given (a queued call in Qt, a posted
// message in Win32). Work it never runs because the owner is gone is fine.
using EncolarEnDueno = std::function<void(std::function<void()>)>;

}  // namespace cotizador::nucleo
