// The failure kinds of a page fetch. Their names appear in the rewritten messages of a
// failed first request ("ErrorTiempoAgotado: Read timed out."), so each names itself.
// Low in the library: every unit of the fetch throws them, none of them includes
// another unit for it.
#pragma once

#include <string>

#include "plataforma/errores.h"

namespace red {

// Name resolution, connection refused or reset: "Cannot connect to <host>:<port>:
// Connection refused.".
class ErrorSocket : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorSocket"; }
};

// A time limit ran out: "Read timed out.", "Write timed out.", "Connect timed out
// after 5 s." or "Fetch timed out after 30 s.".
class ErrorTiempoAgotado : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorTiempoAgotado"; }
};

// TLS handshake or certificate failure.
class ErrorTLS : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorTLS"; }
};

// A status outside 2xx, with the status line as message ("HTTP/1.1 404 Not Found").
class ErrorProtocoloHTTP : public plataforma::Error {
 public:
  ErrorProtocoloHTTP(const std::string& lineaEstado, int codigo)
      : Error(lineaEstado), codigo_(codigo) {}
  int Codigo() const noexcept { return codigo_; }
  const char* Clase() const noexcept override { return "ErrorProtocoloHTTP"; }

 private:
  int codigo_;
};

// An answer that is not HTTP/1.x, ends before it is complete, or is too large.
class ErrorRespuestaHTTP : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorRespuestaHTTP"; }
};

// A redirect that would leave TLS (an https page sent to an http one), refused:
// whoever sits on the path could then forge the page.
class ErrorRedireccion : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorRedireccion"; }
};

// An address that is not an absolute http or https URL with a host.
class ErrorDireccionHTTP : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorDireccionHTTP"; }
};

// The proxy setting is not one we can use, or the proxy did not open the tunnel:
// "Proxy refused the tunnel: HTTP/1.1 407 Proxy Authentication Required.".
class ErrorProxy : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorProxy"; }
};

// The fetch was given up through its CancelacionObtencion: "Fetch cancelled.".
class ErrorCancelada : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorCancelada"; }
};

}  // namespace red
