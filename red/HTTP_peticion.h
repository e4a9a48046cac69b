// The addresses, request bytes and cookies of a fetch. No network here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/direccion_http.h"

namespace red {

struct RespuestaHTTP;

// The address rule is the program's one (plataforma/direccion_http.h), which the
// preferences dialog checks with too.
using plataforma::DireccionHTTP;
using plataforma::UsaTLS;

// Splits an absolute http or https address; raises ErrorDireccionHTTP, saying why, for
// any other, and for one that cannot go on a request line as written (a blank, a
// control, a malformed percent escape, an empty label in the host name).
DireccionHTTP AnalizarDireccion(std::string_view direccion);

// The Host value: the host, with ":" and the port only when the port is not the
// scheme's default.
std::string CabeceraHost(const DireccionHTTP& direccion);

// `referencia` (a Location value) resolved against `base` as URI references are. A
// server may write blanks, non-ASCII text or a lone "%" into it as they are: those are
// percent-encoded first, as browsers do, so that such a redirect is still followed.
std::string ResolverReferencia(std::string_view base, std::string_view referencia);

// The GET request, byte for byte; `cookies` ("a=1; b=2") gives a Cookie header when
// not empty.
std::string PeticionGET(const DireccionHTTP& direccion, std::string_view cookies);

// The cookies set during one fetch. An answer's Set-Cookie headers are kept with
// their domain, path and Secure flag, and a later request gets those that match it,
// so that following a redirect sends cookies neither to another host nor in the
// clear when they were set as Secure.
class AlmacenCookies {
 public:
  void Guardar(const RespuestaHTTP& respuesta, const DireccionHTTP& origen);
  // "name=value; name=value" for a request to `destino`; "" when none matches.
  std::string CabeceraPara(const DireccionHTTP& destino) const;

 private:
  struct Cookie {
    std::string nombre, valor, dominio, ruta;
    bool soloHost = true;
    bool segura = false;
  };
  std::vector<Cookie> cookies_;
};

}  // namespace red
