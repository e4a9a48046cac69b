/*
 * Turns address text into the pieces of a GET request and carries cookies from one answer to the
 * next request. Partir splits an address without judging it; AnalizarDireccion then checks the
 * parts and gives the DireccionHTTP that the request text, the Host value and the cookie matching
 * all work from. ResolverReferencia gives back plain text, so a redirect's target has to pass
 * through AnalizarDireccion again before it is requested. The only state kept between calls is the
 * list in AlmacenCookies, which has no lock: Guardar must have seen an answer before CabeceraPara
 * can offer its cookies.
 */
#include "red/HTTP_peticion.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>

#include "plataforma/cadenas.h"
#include "red/HTTP_respuesta.h"
#include "red/errores.h"

namespace red {

namespace {

// The parts of a URI reference (scheme, authority, path, query); the fragment is cut.
struct PartesURI {
  bool tieneEsquema = false, tieneAutoridad = false, tieneConsulta = false;
  std::string esquema, autoridad, ruta, consulta;

  std::string Unir() const {
    std::string r;
    if (tieneEsquema) r += esquema + ":";
    if (tieneAutoridad) r += "//" + autoridad;
    r += ruta;
    if (tieneConsulta) r += "?" + consulta;
    return r;
  }
};

PartesURI Partir(std::string_view s) {
  PartesURI p;
  s = s.substr(0, s.find('#'));
  // A colon makes a scheme only when it comes before any "/" or "?": "a/b:c" is all path. "h:81/a"
  // does read as scheme "h", which AnalizarDireccion then refuses.
  const size_t sep = s.find_first_of(":/?");
  if (sep != std::string_view::npos && sep > 0 && s[sep] == ':') {
    p.tieneEsquema = true;
    p.esquema = s.substr(0, sep);
    s.remove_prefix(sep + 1);
  }
  if (s.substr(0, 2) == "//") {
    s.remove_prefix(2);
    const size_t fin = std::min(s.find_first_of("/?"), s.size());
    p.tieneAutoridad = true;
    p.autoridad = s.substr(0, fin);
    s.remove_prefix(fin);
  }
  const size_t q = s.find('?');
  p.ruta = s.substr(0, q);
  if (q != std::string_view::npos) {
    p.tieneConsulta = true;
    p.consulta = s.substr(q + 1);
  }
  return p;
}

// Cuts from the last slash on, so "/a/b" becomes "/a"; without a slash nothing is left.
void QuitarUltimoSegmento(std::string& salida) {
  const size_t barra = salida.rfind('/');
  salida.erase(barra == std::string::npos ? 0 : barra);
}

// "." and ".." segments applied, as in the resolution of URI references.
std::string QuitarPuntos(std::string entrada) {
  // Segments move from the front of the input to the output, and ".." takes the last one back. For
  // "/a/b/../c" the output grows to "/a/b", shrinks to "/a" and ends as "/a/c". A ".." with
  // nothing left to remove is dropped.
  std::string salida;
  while (!entrada.empty()) {
    if (entrada.rfind("../", 0) == 0) {
      entrada.erase(0, 3);
    } else if (entrada.rfind("./", 0) == 0 || entrada.rfind("/./", 0) == 0) {
      entrada.erase(0, 2);
    } else if (entrada == "/.") {
      entrada = "/";
    } else if (entrada.rfind("/../", 0) == 0 || entrada == "/..") {
      entrada.replace(0, 3, "");
      if (entrada.empty() || entrada[0] != '/') entrada.insert(0, "/");
      QuitarUltimoSegmento(salida);
    } else if (entrada == "." || entrada == "..") {
      entrada.clear();
    } else {
      // The search starts at 1 so that a leading slash travels with its segment; it also makes
      // each turn take at least one character, so the loop ends.
      const size_t fin = std::min(entrada.find('/', 1), entrada.size());
      salida += entrada.substr(0, fin);
      entrada.erase(0, fin);
    }
  }
  return salida;
}

// "%" is left alone, so escapes already in the address are not encoded twice. A blank becomes
// "%20", and a CR or LF cannot end the request line early.
std::string Codificar(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  // Unsigned, or bytes from 0x80 up could be negative and index outside kHex.
  for (unsigned char c : s) {
    if (c <= 0x20 || c >= 0x7F) {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 0xF];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

bool EsAlfanumerico(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Brackets must hold an IPv6 address that Asio can parse. Other hosts are limited to ASCII
// letters, digits and "-._~"; unlike the path, a host with other characters is refused, not
// encoded.
bool HostValido(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    boost::system::error_code ec;
    boost::asio::ip::make_address_v6(std::string(host.substr(1, host.size() - 2)), ec);
    return !ec;
  }
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return EsAlfanumerico(c) || c == '-' || c == '.' || c == '_' || c == '~';
  });
}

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

// A prefix counts only at a segment boundary: "/a" covers "/a" and "/a/b" but not "/ab". The
// cookie's path must not be empty, which Guardar ensures, and the size test comes first so that
// the last index stays in range.
bool RutaCoincide(std::string_view rutaPedida, std::string_view rutaCookie) {
  if (rutaPedida.rfind(rutaCookie, 0) != 0) return false;
  return rutaPedida.size() == rutaCookie.size() || rutaCookie.back() == '/' ||
         rutaPedida[rutaCookie.size()] == '/';
}

// Lower case and without brackets, so that stored domains and request hosts compare with a plain
// ==.
std::string HostCookie(const DireccionHTTP& d) {
  return plataforma::MinusculasAscii(d.HostSinCorchetes());
}

}  // namespace

std::string DireccionHTTP::HostSinCorchetes() const {
  if (host.size() > 2 && host.front() == '[') return host.substr(1, host.size() - 2);
  return host;
}

bool UsaTLS(std::string_view direccion) {
  return plataforma::IgualSinCasoAscii(direccion.substr(0, 5), "HTTPS");
}

DireccionHTTP AnalizarDireccion(std::string_view direccion) {
  const auto invalida = [&](const char* por) {
    // Never the user part (a password typed into the address) nor a whole huge text.
    return ErrorDireccionHTTP("Invalid address \"" + plataforma::DireccionParaMensaje(direccion) +
                              "\": " + por + ".");
  };
  const PartesURI p = Partir(direccion);
  const std::string esquema = plataforma::MinusculasAscii(p.esquema);
  if (!p.tieneEsquema || (esquema != "http" && esquema != "https"))
    throw invalida("the scheme is not http or https");
  if (!p.tieneAutoridad) throw invalida("no host");

  DireccionHTTP d;
  d.tls = UsaTLS(direccion);
  std::string_view autoridad = p.autoridad;
  // The last "@" ends the user part. Without one, npos + 1 wraps to 0 and nothing is removed.
  autoridad.remove_prefix(std::min(autoridad.size(), autoridad.rfind('@') + 1));  // user info
  const size_t cierre = autoridad[0] == '[' ? autoridad.find(']') : 0;
  if (cierre == std::string_view::npos) throw invalida("bad host");
  // Searching from the closing bracket skips the colons of an IPv6 literal: in "[::1]:81" the
  // bracket is at 4, the port's colon at 5.
  const size_t dosPuntos = autoridad.find(':', cierre);
  d.host = autoridad.substr(0, dosPuntos);
  if (!HostValido(d.host)) throw invalida("bad host");

  const uint16_t porDefecto = d.tls ? 443 : 80;
  d.puerto = porDefecto;
  // A colon with nothing after it, as in "h:", keeps the default port.
  if (dosPuntos != std::string_view::npos && dosPuntos + 1 < autoridad.size()) {
    const std::string_view texto = autoridad.substr(dosPuntos + 1);
    unsigned valor = 0;
    const auto [fin, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    // All the text must be digits, so "80x" fails. The value is checked while still wider than 16
    // bits, or 65536 would wrap to 0.
    if (ec != std::errc() || fin != texto.data() + texto.size() || valor == 0 || valor > 65535)
      throw invalida("bad port");
    d.puerto = static_cast<uint16_t>(valor);
  }
  d.puertoPorDefecto = d.puerto == porDefecto;
  d.ruta = Codificar(p.ruta.empty() ? "/" : p.ruta);
  if (p.tieneConsulta) d.ruta += "?" + Codificar(p.consulta);
  return d;
}

std::string CabeceraHost(const DireccionHTTP& direccion) {
  if (direccion.puertoPorDefecto) return direccion.host;
  return direccion.host + ":" + std::to_string(direccion.puerto);
}

std::string ResolverReferencia(std::string_view base, std::string_view referencia) {
  const PartesURI b = Partir(base);
  const PartesURI r = Partir(referencia);
  PartesURI t = r;
  if (r.tieneEsquema) {
    t.ruta = QuitarPuntos(r.ruta);
    return t.Unir();
  }
  t.tieneEsquema = b.tieneEsquema;
  t.esquema = b.esquema;
  if (r.tieneAutoridad) {
    t.ruta = QuitarPuntos(r.ruta);
    return t.Unir();
  }
  t.tieneAutoridad = b.tieneAutoridad;
  t.autoridad = b.autoridad;
  if (r.ruta.empty()) {
    t.ruta = b.ruta;
    // Only a reference with neither path nor query takes the base's query; "?" alone replaces it
    // with an empty one.
    if (!r.tieneConsulta) {
      t.tieneConsulta = b.tieneConsulta;
      t.consulta = b.consulta;
    }
  } else if (r.ruta[0] == '/') {
    t.ruta = QuitarPuntos(r.ruta);
  } else if (b.tieneAutoridad && b.ruta.empty()) {
    t.ruta = QuitarPuntos("/" + r.ruta);
  } else {
    const size_t barra = b.ruta.rfind('/');
    t.ruta = QuitarPuntos((barra == std::string::npos ? "" : b.ruta.substr(0, barra + 1)) + r.ruta);
  }
  return t.Unir();
}

// Writes the fields as given. Those from AnalizarDireccion hold no CR or LF, so they cannot break
// the header lines; `cookies` is not checked.
std::string PeticionGET(const DireccionHTTP& direccion, std::string_view cookies) {
  std::string r = "GET " + direccion.ruta + " HTTP/1.1\r\n";
  r += "Content-Type: text/xml; charset=us-ascii\r\n";
  r += "Host: " + CabeceraHost(direccion) + "\r\n";
  r += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
  r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  if (!cookies.empty()) r += "Cookie: " + std::string(cookies) + "\r\n";
  // The empty line ends the headers; without it the server would keep waiting for more.
  r += "\r\n";
  return r;
}

// Headers are taken in order, so a later cookie with the same name, domain and path replaces an
// earlier one.
void AlmacenCookies::Guardar(const RespuestaHTTP& respuesta, const DireccionHTTP& origen) {
  const std::string host = HostCookie(origen);
  for (const auto& [nombreCabecera, valorCabecera] : respuesta.cabeceras) {
    if (!plataforma::IgualSinCasoAscii(nombreCabecera, "Set-Cookie")) continue;
    std::string_view resto = valorCabecera;
    const std::string_view par = resto.substr(0, resto.find(';'));
    const size_t igual = par.find('=');
    if (igual == std::string_view::npos || plataforma::Recortar(par.substr(0, igual)).empty())
      continue;

    Cookie c;
    c.nombre = plataforma::Recortar(par.substr(0, igual));
    c.valor = plataforma::Recortar(par.substr(igual + 1));
    // Until a Domain attribute says otherwise, the cookie goes back only to this exact host.
    c.dominio = host;
    bool vencida = false;
    resto.remove_prefix(par.size());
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
        // Zero or a negative number means expired: "0" and "-1" do, "60" does not. The last
        // non-empty Max-Age wins.
        vencida = valor[0] == '-' || valor.find_first_not_of('0') == std::string_view::npos;
      }
    }
    // A cookie for a domain the answering host is not in is refused.
    if (!c.soloHost && !DominioCoincide(host, c.dominio)) continue;
    // The default path is the request's folder: "/a/b?x" gives "/a", and "/a" gives "/". The query
    // goes first, since it may contain slashes.
    if (c.ruta.empty()) {
      const std::string_view ruta = SoloRuta(origen.ruta);
      const size_t barra = ruta.rfind('/');
      c.ruta = barra == 0 || barra == std::string_view::npos ? "/" : ruta.substr(0, barra);
    }
    // The old cookie goes even when the new one has expired; this is how a server deletes one. A
    // refused cookie never gets here, so it removes nothing.
    std::erase_if(cookies_, [&](const Cookie& o) {
      return o.nombre == c.nombre && o.dominio == c.dominio && o.ruta == c.ruta;
    });
    if (!vencida) cookies_.push_back(std::move(c));
  }
}

std::string AlmacenCookies::CabeceraPara(const DireccionHTTP& destino) const {
  const std::string host = HostCookie(destino);
  const std::string_view ruta = SoloRuta(destino.ruta);
  // Pointers into cookies_, valid because nothing changes the list during this call.
  std::vector<const Cookie*> elegidas;
  for (const auto& c : cookies_) {
    const bool dominio = c.soloHost ? host == c.dominio : DominioCoincide(host, c.dominio);
    if (dominio && RutaCoincide(ruta, c.ruta) && (!c.segura || destino.tls)) elegidas.push_back(&c);
  }
  // Longer paths first, as browsers send them.
  std::stable_sort(elegidas.begin(), elegidas.end(), [](const Cookie* a, const Cookie* b) {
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
