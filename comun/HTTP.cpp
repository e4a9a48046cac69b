#include "HTTP.h"

#include <cxxabi.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "HTTP_peticion.h"
#include "HTTP_respuesta.h"
#include "texto.h"

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// A TCP socket on which every single read and every single write has the same time
// limit. Placed under the TLS stream, it bounds each send and each receive of the
// handshake one by one, as a plain read is bounded, rather than the handshake as a
// whole.
class SocketConPlazo {
 public:
  using lowest_layer_type = tcp::socket::lowest_layer_type;
  using executor_type = tcp::socket::executor_type;

  explicit SocketConPlazo(asio::io_context& io) : socket_(io), lectura_(io), escritura_(io) {}

  void FijarPlazo(std::optional<std::chrono::seconds> plazo) { plazo_ = plazo; }
  tcp::socket& Socket() { return socket_; }
  lowest_layer_type& lowest_layer() { return socket_.lowest_layer(); }
  const lowest_layer_type& lowest_layer() const { return socket_.lowest_layer(); }
  executor_type get_executor() { return socket_.get_executor(); }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          socket_.async_read_some(b, Vigilar(lectura_, std::move(handler)));
        },
        token, buffers);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const Buffers& b) {
          socket_.async_write_some(b, Vigilar(escritura_, std::move(handler)));
        },
        token, buffers);
  }

 private:
  struct Guardia {
    explicit Guardia(asio::io_context& io) : reloj(io) {}
    asio::steady_timer reloj;
    unsigned turno = 0;  // tells a stale expiry from the one of the pending operation
    bool vencida = false;
  };

  // Arms the guard for one operation and wraps its handler: when the time runs out
  // the socket's operation is cancelled and completes with timed_out.
  template <class Handler>
  auto Vigilar(Guardia& g, Handler handler) {
    const unsigned turno = ++g.turno;
    g.vencida = false;
    if (plazo_) {
      g.reloj.expires_after(*plazo_);
      g.reloj.async_wait([this, &g, turno](error_code ec) {
        if (ec || turno != g.turno) return;
        g.vencida = true;
        socket_.cancel();
      });
    }
    return [&g, h = std::move(handler)](error_code ec, std::size_t n) mutable {
      ++g.turno;
      g.reloj.cancel();
      if (g.vencida) ec = asio::error::timed_out;
      std::move(h)(ec, n);
    };
  }

  tcp::socket socket_;
  Guardia lectura_, escritura_;
  std::optional<std::chrono::seconds> plazo_;
};

bool EsErrorTLS(const error_code& ec) {
  return ec.category() == asio::error::get_ssl_category() ||
         ec.category() == ssl::error::get_stream_category();
}

// The failure of one step of the exchange as one of our kinds. `escritura` tells a
// send from a receive for the time-out message.
[[noreturn]] void Fallar(const error_code& ec, bool escritura, const std::string& que = "") {
  if (ec == asio::error::timed_out)
    throw ErrorTiempoAgotado(escritura ? "Write timed out." : "Read timed out.");
  if (EsErrorTLS(ec)) throw ErrorTLS(que + ec.message() + ".");
  throw ErrorSocket(que + ec.message() + ".");
}

// One request and its answer over one connection, run to the end on a private
// io_context so that the call stays blocking.
class Intercambio {
 public:
  Intercambio(const DireccionHTTP& d, std::optional<std::chrono::seconds> plazo)
      : direccion_(d), plazo_(plazo) {}

  RespuestaHTTP Hacer(const std::string& peticion) {
    tcp::resolver resolvedor(io_);
    error_code ec;
    const auto destinos =
        resolvedor.resolve(direccion_.HostSinCorchetes(), std::to_string(direccion_.puerto), ec);
    if (ec) Fallar(ec, false, "Cannot resolve host \"" + direccion_.HostSinCorchetes() + "\": ");
    // No connect time-out of our own: the system's limit applies.
    if (!direccion_.tls) {
      SocketConPlazo socket(io_);
      socket.FijarPlazo(plazo_);
      Conectar(socket.Socket(), destinos);
      return Conversar(socket, peticion);
    }
    ssl::context contexto = ContextoTLS();
    ssl::stream<SocketConPlazo> tls(io_, contexto);
    tls.next_layer().FijarPlazo(plazo_);
    Conectar(tls.next_layer().Socket(), destinos);
    PrepararTLS(tls.native_handle());
    Correr([&](auto fin) { tls.async_handshake(ssl::stream_base::client, fin); }, ec);
    if (ec) {
      if (ec == asio::error::timed_out) Fallar(ec, false);
      const long verificacion = SSL_get_verify_result(tls.native_handle());
      std::string detalle;
      if (verificacion != X509_V_OK)
        detalle = std::string(" (") + X509_verify_cert_error_string(verificacion) + ")";
      throw ErrorTLS("TLS handshake failed: " + ec.message() + detalle + ".");
    }
    return Conversar(tls, peticion);
  }

 private:
  // TLS 1.2 only, the chain checked against the roots the system trusts (OpenSSL's
  // default paths, so SSL_CERT_FILE and SSL_CERT_DIR apply).
  static ssl::context ContextoTLS() {
    ssl::context contexto(ssl::context::tls_client);
    SSL_CTX* c = contexto.native_handle();
    if (!SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION) ||
        !SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION) || !SSL_CTX_set_default_verify_paths(c))
      throw ErrorTLS("Cannot set up the TLS client.");
    contexto.set_verify_mode(ssl::verify_peer);
    return contexto;
  }

  // Server name indication for a host name (never for an address literal) and the
  // check that the certificate is valid for the host.
  void PrepararTLS(SSL* s) {
    const std::string host = direccion_.HostSinCorchetes();
    X509_VERIFY_PARAM* parametros = SSL_get0_param(s);
    X509_VERIFY_PARAM_set_hostflags(parametros, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    error_code ec;
    asio::ip::make_address(host, ec);
    const bool esIP = !ec;
    const bool bien = esIP ? X509_VERIFY_PARAM_set1_ip_asc(parametros, host.c_str()) == 1
                           : SSL_set_tlsext_host_name(s, host.c_str()) == 1 &&
                                 X509_VERIFY_PARAM_set1_host(parametros, host.c_str(), 0) == 1;
    if (!bien) throw ErrorTLS("Cannot set up the TLS client for \"" + host + "\".");
  }

  void Conectar(tcp::socket& socket, const tcp::resolver::results_type& destinos) {
    error_code ec;
    asio::connect(socket, destinos, ec);
    if (ec) Fallar(ec, false);
  }

  // Starts one asynchronous operation and runs the io_context until it is over.
  template <class Iniciar>
  std::size_t Correr(Iniciar&& iniciar, error_code& ec) {
    std::size_t n = 0;
    iniciar([&](error_code e, auto... k) {
      ec = e;
      ((n = k), ...);
    });
    io_.restart();
    io_.run();
    return n;
  }

  template <class Flujo>
  RespuestaHTTP Conversar(Flujo& flujo, const std::string& peticion) {
    error_code ec;
    Correr([&](auto fin) { asio::async_write(flujo, asio::buffer(peticion), fin); }, ec);
    if (ec) Fallar(ec, true);

    LectorRespuesta lector;
    std::array<char, 16 * 1024> bufer;
    for (;;) {
      const std::size_t n =
          Correr([&](auto fin) { flujo.async_read_some(asio::buffer(bufer), fin); }, ec);
      if (n > 0 && lector.Agregar(std::string_view(bufer.data(), n))) break;
      // A TLS server that closes without close_notify ends the body all the same;
      // an answer cut short is still told by its Content-Length or chunks.
      if (ec == asio::error::eof || ec == ssl::error::stream_truncated) {
        lector.Cerrar();
        break;
      }
      if (ec) Fallar(ec, false);
    }
    return lector.Tomar();
  }

  asio::io_context io_;
  DireccionHTTP direccion_;
  std::optional<std::chrono::seconds> plazo_;
};

RespuestaHTTP Pedir(const std::string& direccion, std::optional<std::chrono::seconds> plazo,
                    AlmacenCookies& cookies) {
  const DireccionHTTP d = AnalizarDireccion(direccion);
  RespuestaHTTP r = Intercambio(d, plazo).Hacer(PeticionGET(d, cookies.CabeceraPara(d)));
  cookies.Guardar(r, d);
  return r;
}

bool Exito(const RespuestaHTTP& r) {
  return r.estado >= 200 && r.estado <= 299;
}

std::string NombreDeTipo(const std::exception& e) {
  int estado = 0;
  std::unique_ptr<char, void (*)(void*)> nombre(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado), std::free);
  return estado == 0 && nombre ? nombre.get() : typeid(e).name();
}

}  // namespace

std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos) {
  std::optional<std::chrono::seconds> plazo;
  if (segundos > 0) plazo = std::chrono::seconds(segundos);
  const std::string primera = plataforma::Utf8(direccion);
  AlmacenCookies cookies;  // lives for this call only

  RespuestaHTTP respuesta;
  try {
    respuesta = Pedir(primera, plazo, cookies);
  } catch (const plataforma::Error& e) {
    throw plataforma::Error(std::string(e.Clase()) + ": " + e.what());
  } catch (const std::exception& e) {
    throw plataforma::Error(NombreDeTipo(e) + ": " + e.what());
  }
  if (Exito(respuesta)) return respuesta.texto;
  if (respuesta.estado != 301) return u"";

  // Followed once; nothing of this second request is caught or rewritten.
  const std::string segunda = ResolverReferencia(primera, respuesta.Cabecera("Location"));
  respuesta = Pedir(segunda, plazo, cookies);
  if (!Exito(respuesta)) throw ErrorProtocoloHTTP(respuesta.lineaEstado, respuesta.estado);
  return respuesta.texto;
}
