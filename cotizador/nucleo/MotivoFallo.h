// Why a refresh failed, in the user's words. The page fetch tells the kind of failure
// (FalloObtencion), the cycle adds what it saw itself (a page without the prices, a
// settings file that cannot be written), and TextoFallo makes the one short sentence
// that the status, the prices and the tray all show. The technical detail stays in
// what(), for standard error.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "plataforma/errores.h"

namespace cotizador::nucleo {

enum class MotivoFallo {
  SinConexion,          // the name lookup failed, the connection was refused or reset
  SinRespuesta,         // the site did not answer within the time limits
  Certificado,          // the site's certificate is not valid for it
  ConexionSegura,       // the TLS handshake failed for another reason
  ErrorDelSitio,        // the site answered with an HTTP status outside 2xx
  RespuestaDanada,      // the answer was not HTTP, cut short or too large
  RedireccionInsegura,  // an https page sent to a plain http address
  DireccionInvalida,    // the address is not an http or https URL with a host
  Proxy,                // the proxy could not be reached or did not open the tunnel
  SinPrecios,           // the page came without both prices
  SinCompra,            // ... without the buying price
  SinVenta,             // ... without the selling price
  PrecioIlegible,       // a price on the page is not a number
  GuardarPrecios,       // the prices could not be written to the settings file
  Otro,
};

struct Fallo {
  Fallo(MotivoFallo m = MotivoFallo::Otro, int e = 0, std::u16string p = {})
      : motivo(m), estado(e), proxy(std::move(p)) {}
  MotivoFallo motivo;
  int estado;            // ErrorDelSitio: the HTTP status
  std::u16string proxy;  // Proxy: the proxy's host, when known
};

// A page fetch's failure with its kind; what() is the technical detail.
class FalloObtencion : public plataforma::Error {
 public:
  FalloObtencion(Fallo fallo, const std::string& detalle)
      : Error(detalle), fallo_(std::move(fallo)) {}
  const Fallo& Motivo() const noexcept { return fallo_; }

 private:
  Fallo fallo_;
};

// The kind of a failure raised while a refresh fetched or recorded a page.
Fallo ClasificarFallo(const std::exception& e);

// The host of an address ("www.ejemplo.com" from "https://user@www.ejemplo.com:8443/x"):
// no scheme, user part, port or path. Empty when there is none.
std::u16string HostDe(std::u16string_view direccion);

// The sentence for `fallo` while fetching `direccion`: short, Spanish, naming the site,
// cut and free of control characters (the address and the proxy come from outside).
std::u16string TextoFallo(const Fallo& fallo, std::u16string_view direccion);

// The same in a few words, for the line under grey prices ("sin conexión"): the site is
// not named, there is no room for it there.
std::u16string TextoFalloBreve(const Fallo& fallo);

}  // namespace cotizador::nucleo
