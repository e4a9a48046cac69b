/*
 * Decides from environment variables whether a request goes through a proxy, and writes the
 * CONNECT request that opens its tunnel. ProxyPara picks the variable by the destination's scheme,
 * checks the exclusion list and only then has the value parsed, so a malformed setting raises
 * nothing for an excluded host. The parsed result carries its credentials already encoded as a
 * header value, which PeticionCONNECT copies in. Nothing is cached: each ProxyPara call reads the
 * environment again.
 */
#include "red/HTTP_proxy.h"

#include <openssl/evp.h>

#include <boost/asio/ip/address.hpp>
#include <cstdlib>
#include <vector>

#include "plataforma/cadenas.h"
#include "red/HTTP_peticion.h"
#include "red/errores.h"

namespace red {

namespace {

// The first of the variables that is set and not empty; "" when none is.
std::string Variable(std::initializer_list<const char*> nombres, std::string& cual) {
  for (const char* nombre : nombres) {
    const char* valor = std::getenv(nombre);
    // An empty variable counts as unset, so the next name gets its turn; `cual` is written only on
    // success.
    if (valor && *valor) {
      cual = nombre;
      return valor;
    }
  }
  return "";
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" becomes its byte; a "%" that does not start one stays as it is.
std::string Decodificar(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // The bound keeps both digits inside `s`: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" stays
    // as it is. Decoded bytes are not scanned again, so "%2541" ends as "%41".
    if (s[i] == '%' && i + 2 < s.size() && ValorHex(s[i + 1]) >= 0 && ValorHex(s[i + 2]) >= 0) {
      r += static_cast<char>(ValorHex(s[i + 1]) * 16 + ValorHex(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

std::string Base64(std::string_view bytes) {
  // Four characters for every three bytes begun, plus the NUL that EVP_EncodeBlock writes but
  // leaves out of `n`: 4 bytes need 9 and give n = 8.
  std::vector<unsigned char> salida(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(salida.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(salida.data()), static_cast<size_t>(n));
}

// A host for comparing: lower case, without the brackets of an IPv6 literal or a
// final dot.
std::string HostComparable(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return plataforma::MinusculasAscii(host);
}

// An entry of no_proxy without its port: "[::1]:80" and "::1" give "[::1]" and "::1",
// "host:8080" gives "host"; a bare IPv6 literal keeps its colons.
std::string_view SinPuerto(std::string_view entrada) {
  if (!entrada.empty() && entrada.front() == '[') {
    const size_t cierre = entrada.find(']');
    return cierre == std::string_view::npos ? entrada : entrada.substr(0, cierre + 1);
  }
  // Exactly one colon marks a port; a second one means a bare IPv6 literal.
  const size_t dosPuntos = entrada.find(':');
  if (dosPuntos != std::string_view::npos &&
      entrada.find(':', dosPuntos + 1) == std::string_view::npos)
    return entrada.substr(0, dosPuntos);
  return entrada;
}

std::optional<boost::asio::ip::address> ComoIP(const std::string& host) {
  boost::system::error_code ec;
  const auto ip = boost::asio::ip::make_address(host, ec);
  if (ec) return std::nullopt;
  return ip;
}

}  // namespace

std::string ProxyHTTP::HostSinCorchetes() const {
  // Looks only at the opening bracket and drops the last character with it, so `host` must end in
  // "]": "[::1]" gives "::1".
  if (host.size() > 2 && host.front() == '[') return host.substr(1, host.size() - 2);
  return host;
}

bool ExcluidoDelProxy(std::string_view lista, std::string_view host) {
  const std::string h = HostComparable(host);
  const auto ipHost = ComoIP(h);
  while (!lista.empty()) {
    const size_t coma = lista.find(',');
    const std::string_view entrada = plataforma::Recortar(lista.substr(0, coma));
    // The entry is consumed before it is judged, so each `continue` below still moves on and the
    // loop ends.
    lista.remove_prefix(coma == std::string_view::npos ? lista.size() : coma + 1);
    if (entrada == "*") return true;
    std::string_view nombre = SinPuerto(entrada);
    if (!nombre.empty() && nombre.front() == '.') nombre.remove_prefix(1);
    const std::string e = HostComparable(nombre);
    // Comes from "a,,b" or a lone "."; it names no host.
    if (e.empty()) continue;
    const auto ipEntrada = ComoIP(e);
    if (ipHost || ipEntrada) {
      if (ipHost && ipEntrada && *ipHost == *ipEntrada) return true;
      continue;
    }
    if (h == e) return true;
    if (h.size() > e.size() && h.compare(h.size() - e.size(), e.size(), e) == 0 &&
        h[h.size() - e.size() - 1] == '.')
      return true;
  }
  return false;
}

ProxyHTTP AnalizarProxy(std::string_view valor, std::string_view variable) {
  const auto invalido = [&](const std::string& por) {
    return ErrorProxy("Invalid proxy in " + std::string(variable) + ": " + por + ".");
  };
  std::string_view resto = plataforma::Recortar(valor);
  const size_t esquema = resto.find("://");
  if (esquema != std::string_view::npos) {
    const std::string nombre = plataforma::MinusculasAscii(resto.substr(0, esquema));
    if (nombre != "http") throw invalido("only http:// proxies are supported");
    resto.remove_prefix(esquema + 3);
  }
  // Cut before the "@" is looked for, so one in a path is not taken for credentials; a "/", "?" or
  // "#" in a password must therefore be percent-encoded.
  resto = resto.substr(0, resto.find_first_of("/?#"));
  ProxyHTTP p;
  // The last "@" ends the credentials and their first ":" ends the user, so a password may hold
  // both characters unencoded.
  const size_t arroba = resto.rfind('@');
  if (arroba != std::string_view::npos) {
    const std::string_view credenciales = resto.substr(0, arroba);
    const size_t dosPuntos = credenciales.find(':');
    const std::string usuario = Decodificar(credenciales.substr(0, dosPuntos));
    const std::string clave = dosPuntos == std::string_view::npos
                                  ? std::string()
                                  : Decodificar(credenciales.substr(dosPuntos + 1));
    // The colon stays even without a password, as Basic requires. Base64 also keeps decoded
    // control bytes, such as a line break from "%0D%0A", out of the header.
    p.autorizacion = "Basic " + Base64(usuario + ":" + clave);
    resto.remove_prefix(arroba + 1);
  }
  // Host and port as an address would have them; its message is not used, as it
  // would not name the variable.
  try {
    const DireccionHTTP d = AnalizarDireccion("http://" + std::string(resto) + "/");
    p.host = d.host;
    p.puerto = d.puerto;
  } catch (const ErrorDireccionHTTP&) {
    throw invalido("no valid host and port");
  }
  return p;
}

std::optional<ProxyHTTP> ProxyPara(const DireccionHTTP& destino) {
  // `variable` receives the name that supplied the value, for error messages; `cual` is only a
  // place for the name the exclusion lookup returns.
  std::string variable, cual;
  const std::string proxy = destino.tls ? Variable({"https_proxy", "HTTPS_PROXY"}, variable)
                                        : Variable({"http_proxy"}, variable);
  if (proxy.empty()) return std::nullopt;
  if (ExcluidoDelProxy(Variable({"no_proxy", "NO_PROXY"}, cual), destino.host)) return std::nullopt;
  return AnalizarProxy(proxy, variable);
}

std::string PeticionCONNECT(const DireccionHTTP& destino, const ProxyHTTP& proxy) {
  // The port is written even when it is the scheme's default, since a CONNECT target has to carry
  // one.
  const std::string autoridad = destino.host + ":" + std::to_string(destino.puerto);
  std::string r = "CONNECT " + autoridad + " HTTP/1.1\r\nHost: " + autoridad + "\r\n";
  if (!proxy.autorizacion.empty()) r += "Proxy-Authorization: " + proxy.autorizacion + "\r\n";
  r += "\r\n";
  return r;
}

}  // namespace red
