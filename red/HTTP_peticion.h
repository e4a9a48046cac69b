// The addresses, request bytes and cookies of a fetch. No network here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace red {

struct RespuestaHTTP;

struct DireccionHTTP {
  bool tls = false;
  std::string host;  // as written; an IPv6 literal keeps its brackets
  uint16_t puerto = 0;
  bool puertoPorDefecto = true;  // 80 for http, 443 for https
  std::string ruta;              // path and query as they go on the request line, never empty

  // The host without the brackets of an IPv6 literal: for name resolution, the
  // server name sent in the TLS handshake and the certificate check.
  std::string HostSinCorchetes() const;
};

// TLS is chosen when the first five characters of the address, upper-cased, are "HTTPS".
bool UsaTLS(std::string_view direccion);

// Splits an absolute http or https address; raises ErrorDireccionHTTP for any other.
// The fragment is dropped; bytes that cannot stand on a request line (controls,
// blanks, non-ASCII) are percent-encoded.
DireccionHTTP AnalizarDireccion(std::string_view direccion);

// The Host value: the host, with ":" and the port only when the port is not the
// scheme's default.
std::string CabeceraHost(const DireccionHTTP& direccion);

// `referencia` (a Location value) resolved against `base` as URI references are.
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
