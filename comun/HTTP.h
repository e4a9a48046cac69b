// One HTTP/1.1 GET of a page, over TLS 1.2 for https addresses.
#pragma once

#include <cstdint>
#include <string>

#include "errores.h"

// Fetches `direccion` with `segundos` as the read time-out of every single read and
// of each handshake step (zero or less: no limit). Gives the decoded body for a 2xx
// answer and the empty text for any other status of the first answer except 301,
// which is followed once. Failures of the first request are raised as
// plataforma::Error "<kind>: <message>"; those of the request after a 301 pass
// unchanged, as one of the kinds below. A body over 16 MiB is a failure.
std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos);

// ---- Failure kinds of a fetch; their names appear in the rewritten messages ----

// Name resolution, connection refused or reset.
class ErrorSocket : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorSocket"; }
};

// The server sent nothing within the time-out: "Read timed out." (or "Write timed
// out." for a send that could not go out).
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

// An address that is not an absolute http or https URL with a host.
class ErrorDireccionHTTP : public plataforma::Error {
 public:
  using Error::Error;
  const char* Clase() const noexcept override { return "ErrorDireccionHTTP"; }
};
