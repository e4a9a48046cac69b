// The proxy of a fetch, as Linux users set it in the environment: https_proxy (or
// HTTPS_PROXY) for https addresses, http_proxy for http ones, no_proxy (or NO_PROXY)
// for the hosts reached directly. The fetch goes through an HTTP CONNECT tunnel for
// both schemes, so the request inside stays the same byte for byte. No network here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/direccion_http.h"

namespace red {

using plataforma::DireccionHTTP;

struct ProxyHTTP {
  std::string host;  // as written; an IPv6 literal keeps its brackets
  uint16_t puerto = 80;
  std::string autorizacion;  // "Basic <user:password in base64>"; "" without credentials

  std::string HostSinCorchetes() const;
};

// The proxy for a request to `destino`, from the environment; nothing when no proxy is
// set for its scheme or no_proxy names its host. Upper-case HTTP_PROXY is never read:
// under CGI it holds the "Proxy:" header of whoever made the request. Raises
// ErrorProxy for a setting that is not an http:// proxy.
std::optional<ProxyHTTP> ProxyPara(const DireccionHTTP& destino);

// Splits a proxy variable's value, "[http://][user[:password]@]host[:port][/]", the
// credentials percent-decoded. Raises ErrorProxy, naming `variable` but never the
// value, which may hold a password.
ProxyHTTP AnalizarProxy(std::string_view valor, std::string_view variable);

// Whether the no_proxy list `lista` names `host`: "*", or an entry that is the host
// or one of its parent domains (with or without a leading dot, any port ignored); an
// IP address only by an entry that is the same address.
bool ExcluidoDelProxy(std::string_view lista, std::string_view host);

// The request that asks `proxy` for a tunnel to `destino`: CONNECT, Host and the
// credentials when there are any, nothing else.
std::string PeticionCONNECT(const DireccionHTTP& destino, const ProxyHTTP& proxy);

}  // namespace red
