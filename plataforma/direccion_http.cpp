#include "plataforma/direccion_http.h"

#include <algorithm>
#include <charconv>

#include "plataforma/cadenas.h"

namespace plataforma {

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

void QuitarUltimoSegmento(std::string& salida) {
  const size_t barra = salida.rfind('/');
  salida.erase(barra == std::string::npos ? 0 : barra);
}

// "." and ".." segments applied, as in the resolution of URI references.
std::string QuitarPuntos(std::string entrada) {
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
      const size_t fin = std::min(entrada.find('/', 1), entrada.size());
      salida += entrada.substr(0, fin);
      entrada.erase(0, fin);
    }
  }
  return salida;
}

bool EsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool EsDigito(char c) {
  return c >= '0' && c <= '9';
}

bool EsAlfanumerico(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || EsDigito(c);
}

// A "%" at `i` that begins an escape of two hex digits.
bool EsEscape(std::string_view s, size_t i) {
  return s[i] == '%' && i + 2 < s.size() && EsHex(s[i + 1]) && EsHex(s[i + 2]);
}

bool EsBlancoOControl(unsigned char c) {
  return c <= 0x20 || c == 0x7F;
}

// Delimiters that no part of a URI holds unescaped.
bool EsDelimitadorProhibido(char c) {
  return std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos;
}

// What keeps a part of an address (user part, path, query, fragment) from standing in a
// URI; nullptr when nothing does. A blank or a control would end or split the request
// line, and a "%" that begins no escape leaves the server to guess what was meant.
// Non-ASCII bytes are allowed: they are sent encoded.
const char* Impedimento(std::string_view parte) {
  for (size_t i = 0; i < parte.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(parte[i]);
    if (EsBlancoOControl(c)) return "a blank or control character";
    if (c == '%' && !EsEscape(parte, i)) return "a malformed percent escape";
    if (EsDelimitadorProhibido(parte[i])) return "a character a URI cannot hold";
  }
  return nullptr;
}

// `s` with the bytes for which `codificar` holds as "%XX".
template <typename Condicion>
std::string Codificar(std::string_view s, Condicion codificar) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (codificar(i)) {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 0xF];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// Non-ASCII bytes (UTF-8 text typed into the address) as the request line carries them.
std::string CodificarNoAscii(std::string_view s) {
  return Codificar(s, [&](size_t i) { return static_cast<unsigned char>(s[i]) >= 0x80; });
}

// A dotted IPv4 address, each number 0 to 255 without leading zeros (RFC 3986's
// dec-octet).
bool EsIPv4(std::string_view s) {
  for (int parte = 0; parte < 4; ++parte) {
    const size_t fin = parte < 3 ? s.find('.') : s.size();
    if (fin == std::string_view::npos) return false;
    const std::string_view numero = s.substr(0, fin);
    unsigned valor = 0;
    const auto [resto, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (numero.empty() || numero.size() > 3 || (numero.size() > 1 && numero[0] == '0') ||
        !std::all_of(numero.begin(), numero.end(), EsDigito) || ec != std::errc() ||
        resto != numero.data() + numero.size() || valor > 255)
      return false;
    s.remove_prefix(std::min(fin + 1, s.size()));
  }
  return true;
}

// How many 16-bit pieces "h16:h16:..." holds, an IPv4 address at its end counting for
// two when `conIPv4`; -1 when it is not such a list.
int Piezas(std::string_view s, bool conIPv4) {
  if (s.empty()) return 0;
  for (int n = 0;; ++n) {
    const size_t fin = s.find(':');
    const std::string_view pieza = s.substr(0, fin);
    if (fin == std::string_view::npos && conIPv4 && pieza.find('.') != std::string_view::npos)
      return EsIPv4(pieza) ? n + 2 : -1;
    if (pieza.empty() || pieza.size() > 4 || !std::all_of(pieza.begin(), pieza.end(), EsHex))
      return -1;
    if (fin == std::string_view::npos) return n + 1;
    s.remove_prefix(fin + 1);
  }
}

// An IPv6 address as RFC 3986 writes one between brackets (no zone).
bool EsIPv6(std::string_view s) {
  const size_t doble = s.find("::");
  if (doble == std::string_view::npos) return Piezas(s, true) == 8;
  if (s.find("::", doble + 1) != std::string_view::npos) return false;
  const int antes = Piezas(s.substr(0, doble), false);
  const int despues = Piezas(s.substr(doble + 2), true);
  return antes >= 0 && despues >= 0 && antes + despues <= 7;
}

// Why `host` names no server; nullptr when it names one. A name is resolved as DNS
// takes it: dot-separated labels of 1 to 63 letters, digits, "-" (not at either end)
// and "_", 253 characters at most, one final dot allowed (the root).
const char* ImpedimentoHost(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return EsIPv6(host.substr(1, host.size() - 2)) ? nullptr : "bad host";
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return "bad host";
  while (true) {
    const size_t fin = std::min(host.find('.'), host.size());
    const std::string_view etiqueta = host.substr(0, fin);
    if (etiqueta.empty()) return "an empty label in the host name";
    if (etiqueta.size() > 63 || etiqueta.front() == '-' || etiqueta.back() == '-' ||
        !std::all_of(etiqueta.begin(), etiqueta.end(),
                     [](char c) { return EsAlfanumerico(c) || c == '-' || c == '_'; }))
      return "bad host";
    if (fin == host.size()) return nullptr;
    host.remove_prefix(fin + 1);
  }
}

}  // namespace

std::string DireccionHTTP::HostSinCorchetes() const {
  if (host.size() > 2 && host.front() == '[') return host.substr(1, host.size() - 2);
  return host;
}

bool UsaTLS(std::string_view direccion) {
  return IgualSinCasoAscii(direccion.substr(0, 5), "HTTPS");
}

std::optional<DireccionHTTP> AnalizarDireccionHTTP(std::string_view direccion,
                                                   std::string* motivo) {
  const auto invalida = [&](std::string por) -> std::optional<DireccionHTTP> {
    if (motivo) *motivo = std::move(por);
    return std::nullopt;
  };
  const PartesURI p = Partir(direccion);
  const std::string esquema = MinusculasAscii(p.esquema);
  if (!p.tieneEsquema || (esquema != "http" && esquema != "https"))
    return invalida("the scheme is not http or https");
  if (!p.tieneAutoridad) return invalida("no host");

  DireccionHTTP d;
  d.tls = UsaTLS(direccion);
  std::string_view autoridad = p.autoridad;
  const size_t arroba = autoridad.rfind('@');
  if (arroba != std::string_view::npos) {
    // Never sent, but held to the same characters as the rest.
    if (const char* por = Impedimento(autoridad.substr(0, arroba)))
      return invalida(std::string(por) + " in the user part");
    autoridad.remove_prefix(arroba + 1);
  }
  const size_t cierre = !autoridad.empty() && autoridad[0] == '[' ? autoridad.find(']') : 0;
  if (cierre == std::string_view::npos) return invalida("bad host");
  const size_t dosPuntos = autoridad.find(':', cierre);
  d.host = autoridad.substr(0, dosPuntos);
  if (const char* por = ImpedimentoHost(d.host)) return invalida(por);

  const uint16_t porDefecto = d.tls ? 443 : 80;
  d.puerto = porDefecto;
  if (dosPuntos != std::string_view::npos && dosPuntos + 1 < autoridad.size()) {
    const std::string_view texto = autoridad.substr(dosPuntos + 1);
    unsigned valor = 0;
    const auto [fin, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (ec != std::errc() || fin != texto.data() + texto.size() || valor == 0 || valor > 65535)
      return invalida("bad port");
    d.puerto = static_cast<uint16_t>(valor);
  }
  d.puertoPorDefecto = d.puerto == porDefecto;

  const size_t almohadilla = direccion.find('#');
  const std::pair<std::string_view, const char*> partes[] = {
      {p.ruta, "path"},
      {p.consulta, "query"},
      {almohadilla == std::string_view::npos ? std::string_view()
                                             : direccion.substr(almohadilla + 1),
       "fragment"},
  };
  for (const auto& [texto, nombre] : partes)
    if (const char* por = Impedimento(texto))
      return invalida(std::string(por) + " in the " + nombre);
  d.ruta = CodificarNoAscii(p.ruta.empty() ? "/" : p.ruta);
  if (p.tieneConsulta) d.ruta += "?" + CodificarNoAscii(p.consulta);
  return d;
}

std::string CodificarReferencia(std::string_view texto) {
  return Codificar(texto, [&](size_t i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    return EsBlancoOControl(c) || c >= 0x80 || (c == '%' && !EsEscape(texto, i)) ||
           EsDelimitadorProhibido(texto[i]);
  });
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

}  // namespace plataforma
