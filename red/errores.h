// The failure kinds of a page fetch. Their names appear in the rewritten messages of a
// failed first request ("ErrorTiempoAgotado: Read timed out."), so each names itself.
// Low in the library: every unit of the fetch throws them, none of them includes
// another unit for it.
#pragma once

#include <exception>
#include <string>

#include "plataforma/errores.h"

namespace red {

// Name resolution, connection refused or reset: "Cannot connect to <host>:<port>:
// Connection refused.". `delProxy`: it was the proxy that could not be reached.
class ErrorSocket : public plataforma::Error {
 public:
  explicit ErrorSocket(const std::string& mensaje, bool delProxy = false)
      : Error(mensaje), delProxy_(delProxy) {}
  bool DelProxy() const noexcept { return delProxy_; }
  const char* Clase() const noexcept override { return "ErrorSocket"; }

 private:
  bool delProxy_;
};

// A time limit ran out: "Read timed out.", "Write timed out.", "Connect timed out
// after 5 s." or "Fetch timed out after 30 s.". `delProxy`: the connection to the
// proxy timed out.
class ErrorTiempoAgotado : public plataforma::Error {
 public:
  explicit ErrorTiempoAgotado(const std::string& mensaje, bool delProxy = false)
      : Error(mensaje), delProxy_(delProxy) {}
  bool DelProxy() const noexcept { return delProxy_; }
  const char* Clase() const noexcept override { return "ErrorTiempoAgotado"; }

 private:
  bool delProxy_;
};

// TLS handshake or certificate failure. `certificado`: the server's certificate did
// not verify (an unknown authority, expired, not for this host).
class ErrorTLS : public plataforma::Error {
 public:
  explicit ErrorTLS(const std::string& mensaje, bool certificado = false)
      : Error(mensaje), certificado_(certificado) {}
  bool Certificado() const noexcept { return certificado_; }
  const char* Clase() const noexcept override { return "ErrorTLS"; }

 private:
  bool certificado_;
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

// A failure of the first request raised again as "<kind>: <message>": the message
// reads as before, and the failure it came from stays at hand for a caller that tells
// the user why in its own words.
class ErrorPrimeraPeticion : public plataforma::Error {
 public:
  ErrorPrimeraPeticion(const std::string& mensaje, std::exception_ptr causa)
      : Error(mensaje), causa_(std::move(causa)) {}
  const std::exception_ptr& Causa() const noexcept { return causa_; }

 private:
  std::exception_ptr causa_;
};

}  // namespace red
