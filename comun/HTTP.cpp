#include "HTTP.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <typeinfo>
#include <vector>

#include "HTTP_confianza.h"
#include "HTTP_peticion.h"
#include "HTTP_proxy.h"
#include "HTTP_respuesta.h"
#include "texto.h"
#include "tipos.h"

namespace asio = boost::asio;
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
[[noreturn]] void Fallar(const error_code& ec, bool escritura) {
  if (ec == asio::error::timed_out)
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

// A name resolution on a thread of its own. The system's resolver cannot be
// interrupted and may wait for its name servers far longer than we will: when the
// exchange stops waiting, the thread finishes alone, and only this state, shared,
// outlives the exchange.
struct Resolucion {
  std::mutex m;
  bool hecha = false;
  bool abandonada = false;  // the exchange and its io_context may be gone
  error_code ec;
  std::vector<tcp::endpoint> destinos;
};

// One request and its answer over one connection (through a proxy's tunnel when the
// environment names one), run on a private io_context so that the call stays
// blocking. Every wait runs the io_context one handler at a time, so the overall
// limit and a cancellation, which arrive as handlers, end it whatever it waits for.
class Intercambio {
 public:
  Intercambio(const DireccionHTTP& d, const Limites& limites)
      : destino_(d),
        limites_(limites),
        total_(io_),
        relojConexion_(io_),
        inscripcion_(limites.cancelacion,
                     [this] { asio::post(io_, [this] { Cortar(Corte::cancelada); }); }) {
    if (inscripcion_.YaCancelada()) Cortar(Corte::cancelada);
    if (limites_.fin) {
      total_.expires_at(*limites_.fin);
      total_.async_wait([this](error_code ec) {
        if (!ec) Cortar(Corte::total);
      });
    }
  }

  RespuestaHTTP Hacer(const std::string& peticion) {
    Comprobar();
    const std::optional<ProxyHTTP> proxy = ProxyPara(destino_);
    if (!destino_.tls) {
      SocketConPlazo socket(io_);
      Establecer(socket, proxy);
      return Conversar(socket, peticion);
    }
    ssl::context contexto = ContextoTLS();
    ssl::stream<SocketConPlazo> tls(io_, contexto);
    Establecer(tls.next_layer(), proxy);
    // Inside a tunnel too, the name and the certificate are the server's, not the proxy's.
    PrepararTLS(tls.native_handle());
    error_code ec;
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
  // TLS 1.2 only, the chain checked against the roots the system trusts.
  static ssl::context ContextoTLS() {
    ssl::context contexto(ssl::context::tls_client);
    SSL_CTX* c = contexto.native_handle();
    if (!SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION) ||
        !SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION) || !CargarRaicesDelSistema(c))
      throw ErrorTLS("Cannot set up the TLS client.");
    contexto.set_verify_mode(ssl::verify_peer);
    return contexto;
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
  void Establecer(SocketConPlazo& s, const std::optional<ProxyHTTP>& proxy) {
    s.FijarPlazo(limites_.lectura);
    abierto_ = &s.Socket();
    const std::string host = proxy ? proxy->HostSinCorchetes() : destino_.HostSinCorchetes();
    const uint16_t puerto = proxy ? proxy->puerto : destino_.puerto;
    const std::string quien = std::string(proxy ? "proxy " : "") +
                              (proxy ? proxy->host : destino_.host) + ":" + std::to_string(puerto);
    const auto destinos = Resolver(host, puerto, proxy ? "proxy host" : "host");
    Conectar(s.Socket(), destinos, quien);
    if (proxy) AbrirTunel(s, *proxy);
  }

  std::vector<tcp::endpoint> Resolver(const std::string& host, uint16_t puerto, const char* que) {
    error_code ec;
    const auto ip = asio::ip::make_address(host, ec);
    if (!ec) return {tcp::endpoint(ip, puerto)};

    auto r = std::make_shared<Resolucion>();
    const auto trabajo = asio::make_work_guard(io_);  // run_one() waits for the wake-up
    std::thread([r, host, puerto, ex = io_.get_executor()] {
      asio::io_context propio;
      tcp::resolver resolvedor(propio);
      error_code e;
      const auto resultados = resolvedor.resolve(host, std::to_string(puerto), e);
      std::lock_guard l(r->m);
      r->ec = e;
      for (const auto& x : resultados) r->destinos.push_back(x.endpoint());
      r->hecha = true;
      if (!r->abandonada) asio::post(ex, [] {});
    }).detach();
    struct Abandonar {
      Resolucion& r;
      ~Abandonar() {
        std::lock_guard l(r.m);
        r.abandonada = true;
      }
    } abandonar{*r};
    for (;;) {
      {
        std::lock_guard l(r->m);
        if (r->hecha) break;
      }
      Comprobar();
      UnPaso();
    }
    if (r->ec)
      throw ErrorSocket(std::string("Cannot resolve ") + que + " \"" + host +
                        "\": " + r->ec.message() + ".");
    return r->destinos;
  }

  // Every address of the host in turn, all of them within the connect limit.
  void Conectar(tcp::socket& socket, const std::vector<tcp::endpoint>& destinos,
                const std::string& quien) {
    const unsigned turno = ++turnoConexion_;
    conexionVencida_ = false;
    if (limites_.conexion) {
      relojConexion_.expires_after(*limites_.conexion);
      relojConexion_.async_wait([this, turno](error_code ec) {
        if (ec || turno != turnoConexion_) return;
        conexionVencida_ = true;
        CerrarSocket();  // ends the attempt under way and the ones after it
      });
    }
    error_code ec;
    Correr(
        [&](auto fin) {
          asio::async_connect(socket, destinos,
                              [fin](error_code e, const tcp::endpoint&) mutable { fin(e); });
        },
        ec);
    ++turnoConexion_;
    relojConexion_.cancel();
    if (conexionVencida_)
      throw ErrorTiempoAgotado("Connect timed out after " +
                               std::to_string(limites_.conexion->count()) + " s.");
    if (ec) throw ErrorSocket("Cannot connect to " + quien + ": " + ec.message() + ".");
  }

  // Asks the proxy for a tunnel to the server. Its answer is read one byte at a time:
  // what follows the blank line belongs to the tunnel.
  void AbrirTunel(SocketConPlazo& s, const ProxyHTTP& proxy) {
    const std::string peticion = PeticionCONNECT(destino_, proxy);
    error_code ec;
    Correr([&](auto fin) { asio::async_write(s, asio::buffer(peticion), fin); }, ec);
    if (ec) Fallar(ec, true);
    RespuestaHTTP respuesta;
    try {
      LectorRespuesta lector(Pedido::CONNECT);
      char c = 0;
      for (;;) {
        const std::size_t n =
            Correr([&](auto fin) { s.async_read_some(asio::buffer(&c, 1), fin); }, ec);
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

  // Starts one asynchronous operation and runs the io_context until it is over. A cut
  // from outside closes the socket, which ends the operation, and is raised then.
  template <class Iniciar>
  std::size_t Correr(Iniciar&& iniciar, error_code& ec) {
    bool hecho = false;
    std::size_t n = 0;
    iniciar([&](error_code e, auto... k) {
      ec = e;
      ((n = k), ...);
      hecho = true;
    });
    bool cerrado = false;
    while (!hecho) {
      if (corte_ != Corte::ninguno && !cerrado) {
        cerrado = true;
        CerrarSocket();
        continue;
      }
      UnPaso();
    }
    Comprobar();
    return n;
  }

  void UnPaso() {
    if (io_.stopped()) io_.restart();
    io_.run_one();
  }

  void Cortar(Corte c) {
    if (corte_ == Corte::ninguno) corte_ = c;
  }

  void CerrarSocket() {
    error_code ignorado;
    if (abierto_) abierto_->close(ignorado);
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
  tcp::socket* abierto_ = nullptr;
  asio::steady_timer total_;
  asio::steady_timer relojConexion_;
  unsigned turnoConexion_ = 0;  // tells a stale expiry from the one of the connect under way
  bool conexionVencida_ = false;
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
    throw plataforma::Error(std::string(e.Clase()) + ": " + e.what());
  } catch (const std::exception& e) {
    throw plataforma::Error(plataforma::NombreDeTipo(typeid(e)) + ": " + e.what());
  }
  if (Exito(respuesta)) return std::move(respuesta.texto);
  if (respuesta.estado != 301) return u"";

  // Followed once; nothing of this second request is caught or rewritten.
  const std::string segunda = ResolverReferencia(primera, respuesta.Cabecera("Location"));
  respuesta = {};  // not held while the second answer arrives
  respuesta = Pedir(segunda, limites, cookies);
  if (!Exito(respuesta)) throw ErrorProtocoloHTTP(respuesta.lineaEstado, respuesta.estado);
  return std::move(respuesta.texto);
}

std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos) {
  return ObtenerPagina(direccion, OpcionesObtencion{segundos, segundos, kSegundosTotalObtencion});
}
