// One HTTP/1.1 GET of a page, over TLS 1.2 for https addresses.
//
// A fetch blocks the thread that calls it, so the window runs it on a worker thread
// and keeps painting. Its connection and cookies are its own; the TLS context (the
// trusted authorities, parsed once) is shared by every fetch and safe to share
// (HTTP_contexto.h), so fetches may run on several threads at once. It reads the proxy
// variables of the environment at every call (see HTTP_proxy.h); nothing may change
// the environment while it runs.
//
// How a fetch ends, as the window needs to tell:
// - the page text, or the empty text for a status outside 2xx on the first answer
//   (other than 301, which is followed once);
// - ErrorCancelada, when CancelacionObtencion::Cancelar() was called: the user or the
//   program gave up, nothing failed. It is never rewritten;
// - any other plataforma::Error: the fetch failed. Its what() is one short line that
//   says why, fit for a tooltip and for standard error, such as
//   "ErrorTLS: TLS handshake failed: certificate verify failed (hostname mismatch)."
//   or "ErrorTiempoAgotado: Connect timed out after 5 s.". It never holds proxy
//   credentials.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "red/errores.h"

namespace red {

// Lets another thread end the fetches that observe it. Cancelar() ends a running
// fetch at once, whatever it waits for (name resolution, connection, TLS handshake,
// sending, reading, the second request of a 301), with ErrorCancelada; a fetch that
// starts afterwards ends the same way before it connects. A token stays cancelled:
// use a new one for the next fetch that should run. Safe from any thread, but not
// from a signal handler (it takes a lock).
class CancelacionObtencion {
 public:
  CancelacionObtencion() = default;
  CancelacionObtencion(const CancelacionObtencion&) = delete;
  CancelacionObtencion& operator=(const CancelacionObtencion&) = delete;

  void Cancelar();

 private:
  friend class InscripcionCancelacion;  // a running fetch's hook, in HTTP.cpp
  std::mutex m_;
  bool cancelada_ = false;
  std::list<std::function<void()>> avisos_;
};

// The overall limit of one fetch, both requests of a 301 included.
inline constexpr int32_t kSegundosTotalObtencion = 30;

// The limits of one fetch and its cancellation. A limit of zero or less is no limit.
struct OpcionesObtencion {
  // Each single read and each single send, the steps of the TLS handshake included.
  int32_t segundosLectura = 5;
  // Making the TCP connection, to the proxy when there is one (every address of
  // the host tried in turn within it).
  int32_t segundosConexion = 5;
  // The whole call: name resolution, connections, handshakes and both requests of a
  // 301. A server that drips its answer ends here.
  int32_t segundosTotal = kSegundosTotalObtencion;
  // Observed throughout when set; it must outlive the call.
  CancelacionObtencion* cancelacion = nullptr;
  // When set, receives the status of the answer the text came from (after a 301, the
  // second one's), so that a caller can tell an error page's empty text from an empty
  // page. Left alone when the call fails.
  int* estado = nullptr;
};

// Fetches `direccion`. Gives the decoded body for a 2xx answer and the empty text for
// any other status of the first answer except 301, which is followed once. Interim
// 1xx answers (not 101) are skipped. Failures of the first request are raised as
// plataforma::Error "<kind>: <message>"; those of the request after a 301 pass
// unchanged, as one of the kinds below. A body over 16 MiB is a failure, refused as
// soon as its declared length or its bytes pass the limit.
std::u16string ObtenerPagina(const std::u16string& direccion, const OpcionesObtencion& opciones);

// The same with `segundos` as the read and the connect time-out (zero or less: no
// limit), the overall limit of kSegundosTotalObtencion and no cancellation.
std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos);

}  // namespace red
