#include "red/HTTP.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

// Before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "plataforma/tipos.h"
#include "red/HTTP_contexto.h"
#include "red/HTTP_peticion.h"
#include "red/HTTP_proxy.h"
#include "red/HTTP_respuesta.h"
#include "red/resolucion.h"

namespace red {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Reloj = std::chrono::steady_clock;

// A running fetch's hook on its token: while it lives, Cancelar() calls `aviso`. Both
// take the token's lock, so the hook is never called once it is gone.
class InscripcionCancelacion {
 public:
  InscripcionCancelacion(CancelacionObtencion* token, std::function<void()> aviso) : token_(token) {
    if (!token_) return;
    std::lock_guard l(token_->m_);
    cancelada_ = token_->cancelada_;
    if (!cancelada_) {
      aviso_ = token_->avisos_.insert(token_->avisos_.end(), std::move(aviso));
      inscrita_ = true;
    }
  }
  ~InscripcionCancelacion() {
    if (!inscrita_) return;
    std::lock_guard l(token_->m_);
    token_->avisos_.erase(aviso_);
  }
  InscripcionCancelacion(const InscripcionCancelacion&) = delete;
  InscripcionCancelacion& operator=(const InscripcionCancelacion&) = delete;

  // Cancelled before the hook was set.
  bool YaCancelada() const { return cancelada_; }

 private:
  CancelacionObtencion* token_;
  std::list<std::function<void()>>::iterator aviso_;
  bool inscrita_ = false;
  bool cancelada_ = false;
};

void CancelacionObtencion::Cancelar() {
  std::lock_guard l(m_);
  if (cancelada_) return;
  cancelada_ = true;
  for (auto& aviso : avisos_) aviso();
}

namespace {

// The stream under a fetch: beast's TCP stream with its deadline set anew before each
// single read and each single write. Placed under the TLS stream it bounds each send
// and each receive of the handshake one by one, as a plain read is bounded, rather
// than the handshake as a whole.
//
// It reads from the socket as much as has arrived, up to kLectura bytes, and hands it
// on in the pieces asked for. The TLS stream asks for at most one record and a little
// (17 KiB) at a time, and for nothing at all to let a read it could answer from what it
// holds end later: a socket read and a deadline armed for each of those cost Windows
// several system calls (under Wine, each a round trip to its server) at every record of
// a page. A piece already here ends later as well, never within the call that asks for it.
class FlujoConPlazo {
 public:
  using executor_type = beast::tcp_stream::executor_type;
  using lowest_layer_type = tcp::socket;
  static constexpr std::size_t kLectura = 64 * 1024;

  explicit FlujoConPlazo(asio::io_context& io) : flujo_(io), lectura_(kLectura) {}

  void FijarPlazo(std::optional<std::chrono::seconds> plazo) { plazo_ = plazo; }
  beast::tcp_stream& Flujo() { return flujo_; }
  lowest_layer_type& lowest_layer() { return flujo_.socket(); }
  const lowest_layer_type& lowest_layer() const { return flujo_.socket(); }
  executor_type get_executor() { return flujo_.get_executor(); }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto manejador, const Buffers& destino) {
          if (desde_ < hasta_ || asio::buffer_size(destino) == 0) {
            const std::size_t n = Entregar(destino);
            asio::post(flujo_.get_executor(),
                       [m = std::move(manejador), n]() mutable { m(error_code{}, n); });
            return;
          }
          Armar();
          flujo_.async_read_some(asio::buffer(lectura_), [this, destino, m = std::move(manejador)](
                                                             error_code ec, std::size_t n) mutable {
            desde_ = 0;
            hasta_ = n;
            m(ec, Entregar(destino));
          });
        },
        token, buffers);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    Armar();
    return flujo_.async_write_some(buffers, std::forward<Token>(token));
  }

 private:
  void Armar() {
    if (plazo_)
      flujo_.expires_after(*plazo_);
    else
      flujo_.expires_never();
  }

  // Copies what has been read and not yet handed on into `destino`, as much as fits.
  template <class Buffers>
  std::size_t Entregar(const Buffers& destino) {
    const std::size_t n =
        asio::buffer_copy(destino, asio::buffer(lectura_.data() + desde_, hasta_ - desde_));
    desde_ += n;
    return n;
  }

  beast::tcp_stream flujo_;
  std::optional<std::chrono::seconds> plazo_;
  std::vector<char> lectura_;
  std::size_t desde_ = 0, hasta_ = 0;  // what lectura_ holds that was not handed on
};

bool EsErrorTLS(const error_code& ec) {
  return ec.category() == asio::error::get_ssl_category() ||
         ec.category() == ssl::error::get_stream_category();
}

// The failure of one step of the exchange as one of our kinds. `escritura` tells a
// send from a receive for the time-out message.
[[noreturn]] void Fallar(const error_code& ec, bool escritura) {
  if (ec == beast::error::timeout)
    throw ErrorTiempoAgotado(escritura ? "Write timed out." : "Read timed out.");
  if (EsErrorTLS(ec)) throw ErrorTLS(ec.message() + ".");
  throw ErrorSocket(ec.message() + ".");
}

// Why an exchange was cut short from outside the operation under way.
enum class Corte { ninguno, cancelada, total };

struct Limites {
  std::optional<std::chrono::seconds> lectura, conexion;
  std::optional<Reloj::time_point> fin;  // of the whole call
  int32_t segundosTotal = 0;
  CancelacionObtencion* cancelacion = nullptr;
};

// The completion token of every step: the error comes back as a value, not thrown.
auto ConError(error_code& ec) {
  return asio::redirect_error(asio::use_awaitable, ec);
}

// One request and its answer over one connection (through a proxy's tunnel when the
// environment names one), run as one coroutine on a private io_context so that the
// call stays blocking. The overall limit and a cancellation arrive as handlers on that
// io_context and close the stream, which ends whatever step waits on it.
class Intercambio {
 public:
  Intercambio(const DireccionHTTP& d, const Limites& limites)
      : destino_(d),
        limites_(limites),
        total_(io_),
        espera_(io_),
        inscripcion_(limites.cancelacion,
                     [this] { asio::post(io_, [this] { Cortar(Corte::cancelada); }); }) {
    if (inscripcion_.YaCancelada()) Cortar(Corte::cancelada);
  }

  RespuestaHTTP Hacer(const std::string& peticion) {
    Comprobar();
    const std::optional<ProxyHTTP> proxy = ProxyPara(destino_);
    if (limites_.fin) {
      total_.expires_at(*limites_.fin);
      total_.async_wait([this](error_code ec) {
        if (!ec) Cortar(Corte::total);
      });
    }
    std::exception_ptr fallo;
    Corte corteAlTerminar = Corte::ninguno;
    asio::co_spawn(io_, Conversacion(peticion, proxy), [&](std::exception_ptr e) {
      fallo = e;
      corteAlTerminar = corte_;
      total_.cancel();
    });
    io_.run();
    // A cut ends the step under way with an error of its own; the cut is the reason.
    if (corteAlTerminar != Corte::ninguno) Comprobar();
    if (fallo) std::rethrow_exception(fallo);
    return std::move(respuesta_);
  }

 private:
  // What a cut closes while `flujo` lives.
  struct Abierto {
    Intercambio& i;
    Abierto(Intercambio& intercambio, FlujoConPlazo& flujo) : i(intercambio) {
      i.abierto_ = &flujo.Flujo();
    }
    ~Abierto() { i.abierto_ = nullptr; }
  };

  asio::awaitable<void> Conversacion(std::string peticion, std::optional<ProxyHTTP> proxy) {
    if (!destino_.tls) {
      FlujoConPlazo flujo(io_);
      Abierto abierto(*this, flujo);
      co_await Establecer(flujo, proxy);
      co_await Conversar(flujo, peticion);
      co_return;
    }
    // Held until the exchange ends, whatever replaces it for later fetches meanwhile.
    const std::shared_ptr<ssl::context> contexto = ContextoTLS();
    ssl::stream<FlujoConPlazo> tls(io_, *contexto);
    Abierto abierto(*this, tls.next_layer());
    co_await Establecer(tls.next_layer(), proxy);
    // Inside a tunnel too, the name and the certificate are the server's, not the proxy's.
    PrepararTLS(tls.native_handle());
    Comprobar();
    error_code ec;
    co_await tls.async_handshake(ssl::stream_base::client, ConError(ec));
    if (ec) {
      if (ec == beast::error::timeout) Fallar(ec, false);
      const long verificacion = SSL_get_verify_result(tls.native_handle());
      std::string detalle;
      if (verificacion != X509_V_OK)
        detalle = std::string(" (") + X509_verify_cert_error_string(verificacion) + ")";
      throw ErrorTLS("TLS handshake failed: " + ec.message() + detalle + ".",
                     verificacion != X509_V_OK);
    }
    co_await Conversar(tls, peticion);
  }

  // Server name indication for a host name (never for an address literal) and the
  // check that the certificate is valid for the host.
  void PrepararTLS(SSL* s) {
    const std::string host = destino_.HostSinCorchetes();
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

  // The TCP connection to the server, or to the proxy and through its tunnel.
  asio::awaitable<void> Establecer(FlujoConPlazo& s, const std::optional<ProxyHTTP>& proxy) {
    const std::string host = proxy ? proxy->HostSinCorchetes() : destino_.HostSinCorchetes();
    const uint16_t puerto = proxy ? proxy->puerto : destino_.puerto;
    const std::string quien = std::string(proxy ? "proxy " : "") +
                              (proxy ? proxy->host : destino_.host) + ":" + std::to_string(puerto);
    const auto destinos = co_await Resolver(host, puerto, proxy.has_value());
    co_await Conectar(s.Flujo(), destinos, quien, proxy.has_value());
    s.FijarPlazo(limites_.lectura);
    if (proxy) co_await AbrirTunel(s, *proxy);
  }

  asio::awaitable<std::vector<tcp::endpoint>> Resolver(const std::string& host, uint16_t puerto,
                                                       bool esProxy) {
    error_code ec;
    const auto ip = asio::ip::make_address(host, ec);
    if (!ec) co_return std::vector<tcp::endpoint>{tcp::endpoint(ip, puerto)};

    // The lookup's thread wakes this wait; a cut cancels it. Either way the loop sees why.
    red::Resolucion resolucion(host, puerto,
                               [this] { asio::post(io_, [this] { espera_.cancel(); }); });
    while (!resolucion.Hecha()) {
      Comprobar();
      espera_.expires_at(asio::steady_timer::time_point::max());
      co_await espera_.async_wait(ConError(ec));
    }
    if (resolucion.Error())
      throw ErrorSocket(std::string("Cannot resolve ") + (esProxy ? "proxy host" : "host") + " \"" +
                            host + "\": " + resolucion.Error().message() + ".",
                        esProxy);
    co_return resolucion.Destinos();
  }

  // Every address of the host in turn, all of them within the connect limit.
  asio::awaitable<void> Conectar(beast::tcp_stream& flujo,
                                 const std::vector<tcp::endpoint>& destinos,
                                 const std::string& quien, bool esProxy) {
    Comprobar();
    if (limites_.conexion)
      flujo.expires_after(*limites_.conexion);
    else
      flujo.expires_never();
    error_code ec;
    co_await flujo.async_connect(destinos, ConError(ec));
    if (ec == beast::error::timeout)
      throw ErrorTiempoAgotado(
          "Connect timed out after " + std::to_string(limites_.conexion->count()) + " s.", esProxy);
    if (ec) throw ErrorSocket("Cannot connect to " + quien + ": " + ec.message() + ".", esProxy);
  }

  // Asks the proxy for a tunnel to the server. Its answer is read one byte at a time:
  // what follows the blank line belongs to the tunnel.
  asio::awaitable<void> AbrirTunel(FlujoConPlazo& s, const ProxyHTTP& proxy) {
    const std::string peticion = PeticionCONNECT(destino_, proxy);
    error_code ec;
    Comprobar();
    co_await asio::async_write(s, asio::buffer(peticion), ConError(ec));
    if (ec) Fallar(ec, true);
    RespuestaHTTP respuesta;
    try {
      LectorRespuesta lector(Pedido::CONNECT);
      char c = 0;
      for (;;) {
        Comprobar();
        const std::size_t n = co_await s.async_read_some(asio::buffer(&c, 1), ConError(ec));
        if (n > 0 && lector.Agregar(std::string_view(&c, 1))) break;
        if (ec == asio::error::eof) {
          lector.Cerrar();
          break;
        }
        if (ec) Fallar(ec, false);
      }
      respuesta = lector.Tomar();
    } catch (const ErrorRespuestaHTTP& e) {
      throw ErrorProxy(std::string("Bad answer from the proxy: ") + e.what());
    }
    if (respuesta.estado < 200 || respuesta.estado > 299)
      throw ErrorProxy("Proxy refused the tunnel: " + respuesta.lineaEstado + ".");
  }

  template <class Flujo>
  asio::awaitable<void> Conversar(Flujo& flujo, const std::string& peticion) {
    error_code ec;
    Comprobar();
    co_await asio::async_write(flujo, asio::buffer(peticion), ConError(ec));
    if (ec) Fallar(ec, true);

    LectorRespuesta lector;
    std::vector<char> bufer(16 * 1024);
    for (;;) {
      Comprobar();
      const std::size_t n = co_await flujo.async_read_some(asio::buffer(bufer), ConError(ec));
      if (n > 0 && lector.Agregar(std::string_view(bufer.data(), n))) break;
      if (ec == asio::error::eof) {
        lector.Cerrar();
        break;
      }
      // The TCP stream ended without TLS's close_notify. Over TLS only that message says
      // the server meant to stop there: anyone on the way can cut a connection, and an
      // answer whose body runs to the close (no Content-Length, no chunks) would pass
      // for a whole one, a page cut after its buying price giving that price alone. An
      // answer complete by its own framing has ended the loop before this read.
      if (ec == ssl::error::stream_truncated)
        throw ErrorRespuestaHTTP(
            "The connection was cut without TLS close_notify before the answer was complete.");
      if (ec) Fallar(ec, false);
    }
    respuesta_ = lector.Tomar();
  }

  // Runs on the io_context's thread: ends the step under way, and the steps after it
  // raise the cut before they start.
  void Cortar(Corte c) {
    if (corte_ == Corte::ninguno) corte_ = c;
    if (abierto_) {
      // Cancelled before closed: under Wine 8 a close alone does not always end an
      // overlapped send still under way, and the fetch would wait on it for ever.
      error_code ec;
      abierto_->socket().cancel(ec);
      abierto_->close();
    }
    espera_.cancel();
  }

  void Comprobar() const {
    if (corte_ == Corte::cancelada) throw ErrorCancelada("Fetch cancelled.");
    if (corte_ == Corte::total || (limites_.fin && Reloj::now() >= *limites_.fin))
      throw ErrorTiempoAgotado("Fetch timed out after " + std::to_string(limites_.segundosTotal) +
                               " s.");
  }

  asio::io_context io_;  // first in, last out: every object a handler touches dies before it
  DireccionHTTP destino_;
  Limites limites_;
  Corte corte_ = Corte::ninguno;
  beast::tcp_stream* abierto_ = nullptr;  // the stream of the step under way, if any
  asio::steady_timer total_;
  asio::steady_timer espera_;  // of the name lookup
  RespuestaHTTP respuesta_;
  InscripcionCancelacion inscripcion_;  // last in, first out: no call after the exchange
};

RespuestaHTTP Pedir(const std::string& direccion, const Limites& limites, AlmacenCookies& cookies) {
  const DireccionHTTP d = AnalizarDireccion(direccion);
  RespuestaHTTP r = Intercambio(d, limites).Hacer(PeticionGET(d, cookies.CabeceraPara(d)));
  cookies.Guardar(r, d);
  return r;
}

bool Exito(const RespuestaHTTP& r) {
  return r.estado >= 200 && r.estado <= 299;
}

}  // namespace

std::u16string ObtenerPagina(const std::u16string& direccion, const OpcionesObtencion& opciones) {
  Limites limites;
  if (opciones.segundosLectura > 0)
    limites.lectura = std::chrono::seconds(opciones.segundosLectura);
  if (opciones.segundosConexion > 0)
    limites.conexion = std::chrono::seconds(opciones.segundosConexion);
  if (opciones.segundosTotal > 0) {
    limites.fin = Reloj::now() + std::chrono::seconds(opciones.segundosTotal);
    limites.segundosTotal = opciones.segundosTotal;
  }
  limites.cancelacion = opciones.cancelacion;
  const std::string primera = plataforma::Utf8(direccion);
  AlmacenCookies cookies;  // lives for this call only

  RespuestaHTTP respuesta;
  try {
    respuesta = Pedir(primera, limites, cookies);
  } catch (const ErrorCancelada&) {
    throw;  // not a failure: the caller tells it by its kind
  } catch (const plataforma::Error& e) {
    throw ErrorPrimeraPeticion(std::string(e.Clase()) + ": " + e.what(), std::current_exception());
  } catch (const std::exception& e) {
    throw ErrorPrimeraPeticion(plataforma::NombreDeTipo(typeid(e)) + ": " + e.what(),
                               std::current_exception());
  }
  if (opciones.estado) *opciones.estado = respuesta.estado;
  if (Exito(respuesta)) return std::move(respuesta.texto);
  if (respuesta.estado != 301) return u"";

  // Followed once; nothing of this second request is caught or rewritten.
  const std::string segunda = ResolverReferencia(primera, respuesta.Cabecera("Location"));
  // An https page is only ever followed to another https one: a plain http answer
  // could come from anyone on the path.
  if (UsaTLS(primera) && !UsaTLS(segunda))
    throw ErrorRedireccion("Redirect from https to a plain http address refused: \"" +
                           plataforma::DireccionParaMensaje(segunda) + "\".");
  respuesta = {};  // not held while the second answer arrives
  respuesta = Pedir(segunda, limites, cookies);
  if (opciones.estado) *opciones.estado = respuesta.estado;
  if (!Exito(respuesta)) throw ErrorProtocoloHTTP(respuesta.lineaEstado, respuesta.estado);
  return std::move(respuesta.texto);
}

std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos) {
  return ObtenerPagina(direccion, OpcionesObtencion{segundos, segundos, kSegundosTotalObtencion});
}

}  // namespace red
