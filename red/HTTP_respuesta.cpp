#include "red/HTTP_respuesta.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "red/errores.h"

namespace red {

namespace http = boost::beast::http;

std::string RespuestaHTTP::Cabecera(std::string_view nombre) const {
  for (const auto& [n, v] : cabeceras)
    if (plataforma::IgualSinCasoAscii(n, nombre)) return v;
  return "";
}

struct LectorRespuesta::Estado {
  Pedido pedido = Pedido::GET;
  std::optional<http::response_parser<http::string_body>> parser;
  std::string pendiente;       // received bytes the parser has not taken yet
  std::size_t interinas = 0;   // bytes of the interim answers skipped so far
  std::size_t delMensaje = 0;  // bytes of the answer being read so far
  bool completa = false;

  void Empezar();
  std::size_t Tomar(std::string_view datos);
};

namespace {

[[noreturn]] void FallarLectura(const boost::system::error_code& ec) {
  if (ec == http::error::body_limit)
    throw ErrorRespuestaHTTP("The answer's body is larger than 16 MiB.");
  if (ec == http::error::header_limit)
    throw ErrorRespuestaHTTP("The answer's header is larger than 64 KiB.");
  if (ec == http::error::partial_message)
    throw ErrorRespuestaHTTP("The connection closed before the answer was complete.");
  throw ErrorRespuestaHTTP("Malformed answer: " + ec.message() + ".");
}

}  // namespace

// A parser for the next answer on the connection. Not eager: it stops once the header
// is done, so a body that arrives with its header never passes a declared length
// over the limit (Boost 1.74 loses that error when it parses on into the body).
void LectorRespuesta::Estado::Empezar() {
  if (interinas >= kLimiteCabeceraHTTP) FallarLectura(http::error::header_limit);
  parser.emplace();
  parser->header_limit(static_cast<std::uint32_t>(kLimiteCabeceraHTTP - interinas));
  parser->body_limit(kLimiteCuerpoHTTP);
  parser->eager(false);
  // After a 2xx answer to CONNECT the tunnel's bytes follow the header, whatever it says.
  if (pedido == Pedido::CONNECT) parser->skip(true);
  delMensaje = 0;
}

// Gives `datos` to the parser until it wants more; the bytes it took.
std::size_t LectorRespuesta::Estado::Tomar(std::string_view datos) {
  std::size_t usados = 0;
  while (usados < datos.size()) {
    // Boost 1.74 asserts (in builds with assertions) when the last chunk's line "0\r\n"
    // comes back to it with one byte more. In a chunked body such a call could not end
    // the answer anyway (its shortest end is "0\r\n\r\n", and four bytes of chunk data
    // still need that end after them), so the bytes wait for the next one.
    if (parser->is_header_done() && parser->chunked() && datos.size() - usados == 4 &&
        datos.substr(usados, 3) == "0\r\n")
      break;
    boost::system::error_code ec;
    const std::size_t n =
        parser->put(boost::asio::buffer(datos.data() + usados, datos.size() - usados), ec);
    usados += n;
    delMensaje += n;
    if (ec == http::error::need_more) break;
    if (ec) FallarLectura(ec);
    if (parser->is_header_done() && !parser->is_done()) {
      const auto largo = parser->content_length();
      if (largo && *largo > kLimiteCuerpoHTTP) FallarLectura(http::error::body_limit);
    }
    if (parser->is_done()) {
      // An interim answer announces the real one (RFC 9110, 15.2); 101 would switch
      // protocols and ends the exchange.
      const unsigned estado = parser->get().result_int();
      if (estado < 100 || estado > 199 || estado == 101) {
        completa = true;
        break;
      }
      interinas += delMensaje;
      Empezar();
      continue;
    }
    if (n == 0) break;
  }
  return usados;
}

LectorRespuesta::LectorRespuesta(Pedido pedido) : e_(std::make_unique<Estado>()) {
  e_->pedido = pedido;
  e_->Empezar();
}

LectorRespuesta::~LectorRespuesta() = default;

bool LectorRespuesta::Agregar(std::string_view bytes) {
  if (e_->completa) return true;
  // The parser reads from the caller's bytes; only what it cannot take yet (a line cut
  // between two reads) is copied, so a large piece is never held twice.
  if (e_->pendiente.empty()) {
    const std::size_t usados = e_->Tomar(bytes);
    if (!e_->completa) e_->pendiente.assign(bytes.substr(usados));
  } else {
    e_->pendiente.append(bytes);
    e_->pendiente.erase(0, e_->Tomar(e_->pendiente));
  }
  if (e_->completa) {
    e_->pendiente.clear();  // bytes after the answer are ignored
    return true;
  }
  // What is left waits for a line end; a header or chunk line never ends this long.
  if (e_->pendiente.size() > kLimiteCabeceraHTTP) FallarLectura(http::error::header_limit);
  return false;
}

void LectorRespuesta::Cerrar() {
  if (e_->completa) return;
  if (!e_->parser->got_some()) {
    if (e_->interinas > 0) FallarLectura(http::error::partial_message);
    throw ErrorRespuestaHTTP("The connection closed without an answer.");
  }
  boost::system::error_code ec;
  e_->parser->put_eof(ec);
  if (ec) FallarLectura(ec);
  e_->completa = e_->parser->is_done();
  if (!e_->completa) FallarLectura(http::error::partial_message);
}

RespuestaHTTP LectorRespuesta::Tomar() {
  if (!e_->completa) FallarLectura(http::error::partial_message);
  auto& m = e_->parser->get();
  RespuestaHTTP r;
  r.estado = static_cast<int>(m.result_int());
  r.lineaEstado = "HTTP/" + std::to_string(m.version() / 10) + "." +
                  std::to_string(m.version() % 10) + " " + std::to_string(r.estado);
  if (!m.reason().empty()) r.lineaEstado += " " + std::string(m.reason());
  for (const auto& campo : m)
    r.cabeceras.emplace_back(std::string(campo.name_string()), std::string(campo.value()));
  r.cuerpo = std::move(m.body());
  r.texto = TextoCuerpo(r);
  return r;
}

RespuestaHTTP AnalizarRespuesta(std::string_view bytes) {
  LectorRespuesta lector;
  if (!lector.Agregar(bytes)) lector.Cerrar();
  return lector.Tomar();
}

// ---- Charsets ----

namespace {

// HTML's white space, which attribute values and media types may carry.
constexpr std::string_view kBlancos = " \t\r\n\f";

bool EsBlanco(char c) {
  return kBlancos.find(c) != std::string_view::npos;
}

std::string_view Recortar(std::string_view s) {
  return plataforma::Recortar(s, kBlancos);
}

std::string_view SinComillas(std::string_view s) {
  s = Recortar(s);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    s = s.substr(1, s.size() - 2);
  return Recortar(s);
}

// Value of a parameter in "type/subtype; name=value; ...", quotes removed.
std::string ValorParametro(std::string_view lista, std::string_view nombre) {
  size_t i = lista.find(';');
  while (i != std::string_view::npos) {
    size_t fin = i + 1;
    bool entreComillas = false;
    while (fin < lista.size() && (entreComillas || lista[fin] != ';')) {
      if (lista[fin] == '"') entreComillas = !entreComillas;
      ++fin;
    }
    const std::string_view parametro = lista.substr(i + 1, fin - i - 1);
    const size_t igual = parametro.find('=');
    if (igual != std::string_view::npos &&
        plataforma::IgualSinCasoAscii(Recortar(parametro.substr(0, igual)), nombre))
      return std::string(SinComillas(parametro.substr(igual + 1)));
    i = fin < lista.size() ? fin : std::string_view::npos;
  }
  return "";
}

std::string_view TipoDeMedio(std::string_view contentType) {
  return Recortar(contentType.substr(0, contentType.find(';')));
}

// A charset name as iconv takes it; anything else (an iconv option such as
// "//TRANSLIT", stray markup) counts as unknown.
bool NombreCharsetValido(std::string_view nombre) {
  if (nombre.empty() || nombre.size() > 64) return false;
  for (char c : nombre) {
    const bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':' ||
                        c == '+' || c == '(' || c == ')';
    if (!valido) return false;
  }
  return true;
}

// One attribute of a tag from `p` on, the way HTML reads it; false at the tag's end.
bool SiguienteAtributo(std::string_view html, size_t& p, std::string_view& nombre,
                       std::string_view& valor) {
  while (p < html.size() && (EsBlanco(html[p]) || html[p] == '/')) ++p;
  if (p >= html.size() || html[p] == '>') return false;
  const size_t inicio = p++;  // the first character belongs to the name, even "="
  while (p < html.size() && !EsBlanco(html[p]) && html[p] != '/' && html[p] != '>' &&
         html[p] != '=')
    ++p;
  nombre = html.substr(inicio, p - inicio);
  valor = {};
  size_t q = p;
  while (q < html.size() && EsBlanco(html[q])) ++q;
  if (q >= html.size() || html[q] != '=') return true;
  ++q;
  while (q < html.size() && EsBlanco(html[q])) ++q;
  if (q < html.size() && (html[q] == '"' || html[q] == '\'')) {
    const size_t cierre = html.find(html[q], q + 1);
    const size_t fin = cierre == std::string_view::npos ? html.size() : cierre;
    valor = html.substr(q + 1, fin - q - 1);
    p = cierre == std::string_view::npos ? fin : fin + 1;
  } else {
    size_t fin = q;
    while (fin < html.size() && !EsBlanco(html[fin]) && html[fin] != '>') ++fin;
    valor = html.substr(q, fin - q);
    p = fin;
  }
  return true;
}

}  // namespace

std::string CharsetDeContentType(std::string_view contentType) {
  return ValorParametro(contentType, "charset");
}

std::string CharsetDeMeta(std::string_view html) {
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i, 4) == "<!--") {
      const size_t fin = html.find("-->", i + 4);
      if (fin == std::string_view::npos) break;
      i = fin + 3;
      continue;
    }
    const bool esMeta = html.size() > i + 5 &&
                        plataforma::IgualSinCasoAscii(html.substr(i + 1, 4), "meta") &&
                        (EsBlanco(html[i + 5]) || html[i + 5] == '/');
    if (!esMeta) {
      ++i;
      continue;
    }
    size_t p = i + 5;
    std::string_view nombre, valor, httpEquiv, content;
    while (SiguienteAtributo(html, p, nombre, valor)) {
      if (plataforma::IgualSinCasoAscii(nombre, "charset")) return std::string(SinComillas(valor));
      if (plataforma::IgualSinCasoAscii(nombre, "http-equiv")) httpEquiv = Recortar(valor);
      if (plataforma::IgualSinCasoAscii(nombre, "content")) content = valor;
    }
    if (plataforma::IgualSinCasoAscii(httpEquiv, "content-type")) {
      std::string charset = ValorParametro(content, "charset");
      if (!charset.empty()) return charset;
    }
    i = p;
  }
  return "";
}

std::u16string TextoCuerpo(const RespuestaHTTP& respuesta) {
  const std::string contentType = respuesta.Cabecera("Content-Type");
  std::string charset = CharsetDeContentType(contentType);
  if (plataforma::IgualSinCasoAscii(TipoDeMedio(contentType), "text/html")) {
    std::string deLaPagina = CharsetDeMeta(respuesta.cuerpo);
    if (!deLaPagina.empty()) charset = std::move(deLaPagina);
  }
  std::u16string texto;
  if (NombreCharsetValido(charset) &&
      plataforma::DecodificarCharset(respuesta.cuerpo, charset, texto))
    return texto;
  return plataforma::DesdeLatin1(respuesta.cuerpo);
}

}  // namespace red
