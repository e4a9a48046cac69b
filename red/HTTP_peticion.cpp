/*
 * Turns addresses into GET request text and carries cookies from one answer to later requests. An
 * address is split and checked once, and the resulting DireccionHTTP then feeds the request line,
 * the Host header and the cookie matching. The cookie store is the only state: Guardar has to see
 * an answer before CabeceraPara can offer its cookies to the next request. Nothing locks that
 * store, so threads must not share one while it changes.
 */
#include "red/HTTP_peticion.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

#include "plataforma/cadenas.h"
#include "red/HTTP_respuesta.h"
#include "red/errores.h"

namespace red {

namespace {

bool EsDireccionIP(std::string_view host) {
  boost::system::error_code ec;
  boost::asio::ip::make_address(std::string(host), ec);
  return !ec;
}

// Host and cookie domain are the same, or the host ends in "." and the domain.
bool DominioCoincide(std::string_view host, std::string_view dominio) {
  if (host == dominio) return true;
  return host.size() > dominio.size() && host.substr(host.size() - dominio.size()) == dominio &&
         host[host.size() - dominio.size() - 1] == '.' && !EsDireccionIP(host);
}

std::string_view SoloRuta(std::string_view ruta) {
  return ruta.substr(0, ruta.find('?'));
}

bool RutaCoincide(std::string_view rutaPedida, std::string_view rutaCookie) {
  if (rutaPedida.rfind(rutaCookie, 0) != 0) return false;
  // The prefix must end at a segment boundary: "/a" covers "/a" and "/a/b" but not "/ab". back()
  // needs a cookie path that is not empty, which Guardar ensures by filling in a default.
  return rutaPedida.size() == rutaCookie.size() || rutaCookie.back() == '/' ||
         rutaPedida[rutaCookie.size()] == '/';
}

// Lower case because stored domains are too, and without brackets so that EsDireccionIP can parse
// an IPv6 literal.
std::string HostCookie(const DireccionHTTP& d) {
  return plataforma::MinusculasAscii(d.HostSinCorchetes());
}

}  // namespace

DireccionHTTP AnalizarDireccion(std::string_view direccion) {
  std::string motivo;
  if (auto d = plataforma::AnalizarDireccionHTTP(direccion, &motivo)) return std::move(*d);
  // Never the user part (a password typed into the address) nor a whole huge text.
  throw ErrorDireccionHTTP("Invalid address \"" + plataforma::DireccionParaMensaje(direccion) +
                           "\": " + motivo + ".");
}

std::string CabeceraHost(const DireccionHTTP& direccion) {
  if (direccion.puertoPorDefecto) return direccion.host;
  return direccion.host + ":" + std::to_string(direccion.puerto);
}

std::string ResolverReferencia(std::string_view base, std::string_view referencia) {
  return plataforma::ResolverReferencia(base, plataforma::CodificarReferencia(referencia));
}

// Path and host are written unescaped, so `direccion` should come from AnalizarDireccion, which
// refuses blanks and controls.
std::string PeticionGET(const DireccionHTTP& direccion, std::string_view cookies) {
  std::string r = "GET " + direccion.ruta + " HTTP/1.1\r\n";
  r += "Content-Type: text/xml; charset=us-ascii\r\n";
  r += "Host: " + CabeceraHost(direccion) + "\r\n";
  r += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
  r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  if (!cookies.empty()) r += "Cookie: " + std::string(cookies) + "\r\n";
  r += "\r\n";
  return r;
}

void AlmacenCookies::Guardar(const RespuestaHTTP& respuesta, const DireccionHTTP& origen) {
  const std::string host = HostCookie(origen);
  for (const auto& [nombreCabecera, valorCabecera] : respuesta.cabeceras) {
    if (!plataforma::IgualSinCasoAscii(nombreCabecera, "Set-Cookie")) continue;
    std::string_view resto = valorCabecera;
    const std::string_view par = resto.substr(0, resto.find(';'));
    // Only the first "=" splits the pair, so "a=b=c" gives the value "b=c".
    const size_t igual = par.find('=');
    if (igual == std::string_view::npos || plataforma::Recortar(par.substr(0, igual)).empty())
      continue;

    Cookie c;
    c.nombre = plataforma::Recortar(par.substr(0, igual));
    c.valor = plataforma::Recortar(par.substr(igual + 1));
    c.dominio = host;
    bool vencida = false;
    resto.remove_prefix(par.size());
    // `resto` is either empty or starts at a ";" on each pass, since every piece is cut just
    // before one. When Domain, Path or Max-Age is repeated, the last accepted value wins.
    while (!resto.empty()) {
      resto.remove_prefix(1);  // the ';'
      const std::string_view atributo = resto.substr(0, resto.find(';'));
      resto.remove_prefix(atributo.size());
      const size_t eq = atributo.find('=');
      const std::string_view clave = plataforma::Recortar(atributo.substr(0, eq));
      const std::string_view valor = eq == std::string_view::npos
                                         ? std::string_view()
                                         : plataforma::Recortar(atributo.substr(eq + 1));
      if (plataforma::IgualSinCasoAscii(clave, "Domain") && !valor.empty()) {
        c.dominio = plataforma::MinusculasAscii(valor.substr(valor[0] == '.' ? 1 : 0));
        c.soloHost = false;
      } else if (plataforma::IgualSinCasoAscii(clave, "Path") && !valor.empty() &&
                 valor[0] == '/') {
        c.ruta = valor;
      } else if (plataforma::IgualSinCasoAscii(clave, "Secure")) {
        c.segura = true;
      } else if (plataforma::IgualSinCasoAscii(clave, "Max-Age") && !valor.empty()) {
        // Only zero or a negative age matters: "0", "00" and "-5" expire the cookie, "3600" keeps
        // it.
        vencida = valor[0] == '-' || valor.find_first_not_of('0') == std::string_view::npos;
      }
    }
    // A cookie for a domain the answering host is not in is refused.
    if (!c.soloHost && !DominioCoincide(host, c.dominio)) continue;
    // The default is the folder of the requested path: "/a/b?x=/y" gives "/a" and "/index" gives
    // "/". The query goes first, as it may hold slashes.
    if (c.ruta.empty()) {
      const std::string_view ruta = SoloRuta(origen.ruta);
      const size_t barra = ruta.rfind('/');
      c.ruta = barra == 0 || barra == std::string_view::npos ? "/" : ruta.substr(0, barra);
    }
    // Erasing before adding keeps one cookie per name, domain and path; for an expired one, the
    // erasure is the whole effect.
    std::erase_if(cookies_, [&](const Cookie& o) {
      return o.nombre == c.nombre && o.dominio == c.dominio && o.ruta == c.ruta;
    });
    if (!vencida) cookies_.push_back(std::move(c));
  }
}

std::string AlmacenCookies::CabeceraPara(const DireccionHTTP& destino) const {
  const std::string host = HostCookie(destino);
  const std::string_view ruta = SoloRuta(destino.ruta);
  std::vector<const Cookie*> elegidas;
  for (const auto& c : cookies_) {
    const bool dominio = c.soloHost ? host == c.dominio : DominioCoincide(host, c.dominio);
    if (dominio && RutaCoincide(ruta, c.ruta) && (!c.segura || destino.tls)) elegidas.push_back(&c);
  }
  // Longer paths first, as browsers send them.
  std::stable_sort(elegidas.begin(), elegidas.end(), [](const Cookie* a, const Cookie* b) {
    // The strict comparison and the stable sort leave paths of equal length in stored order.
    return a->ruta.size() > b->ruta.size();
  });
  std::string r;
  for (const Cookie* c : elegidas) {
    if (!r.empty()) r += "; ";
    r += c->nombre + "=" + c->valor;
  }
  return r;
}

}  // namespace red
