// The http and https addresses the program can fetch, split into what a request needs.
// One rule for every place an address comes from or is typed into: the page fetch (the
// environment, the store, a redirect) and the preferences dialog, on both systems. No
// network here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plataforma {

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

// Splits an absolute http or https address, or gives nothing and, in `motivo`, why not
// ("the scheme is not http or https", "no host", "bad host", "bad port", "a blank or
// control character in the path", ...). The host is a DNS name (labels of letters,
// digits, "-" and "_", none empty) or a bracketed IPv6 literal; the path, query,
// fragment and user part hold only what a URI may hold: no blank, no control, no
// malformed percent escape. Non-ASCII text there is taken as UTF-8 and percent-encoded,
// as a browser sends it; the fragment is dropped.
std::optional<DireccionHTTP> AnalizarDireccionHTTP(std::string_view direccion,
                                                   std::string* motivo = nullptr);

// `texto` with every byte that an address cannot hold as it is percent-encoded: a blank,
// a control, non-ASCII, a delimiter no URI holds, a "%" that begins no escape. What a
// browser does to an address a server wrote carelessly.
std::string CodificarReferencia(std::string_view texto);

// `referencia` resolved against `base` as URI references are (RFC 3986, section 5).
std::string ResolverReferencia(std::string_view base, std::string_view referencia);

}  // namespace plataforma
