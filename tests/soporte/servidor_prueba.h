// A scripted HTTP and HTTPS server on 127.0.0.1 for tests.
//
// It listens on an ephemeral port and serves one request per connection, one
// connection at a time: it reads the request up to its blank line, records its raw
// bytes, sends the next scripted answer (or the fixed answer when none is queued)
// and closes. With neither, it closes without a byte. With TLS it makes its own
// throwaway test CA, whose certificate it writes to ArchivoCA() for a test to name
// in SSL_CERT_FILE. It stops when destroyed (the destructor joins the thread) or
// after OpcionesServidor::vidaMaxima; every wait inside is bounded. Creating one
// prepares the system's sockets (zocalos.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zocalos.h"

namespace prueba {

// One scripted answer. The pieces go out as they are, with `pausa` before each piece
// after the first; then the connection closes, or with `mantenerAbierta` stays open,
// silent, until the server stops. No pieces and mantenerAbierta: a server that takes
// the request and never answers. With `sinCloseNotify` a TLS connection ends without
// its close_notify, as a cut on the way (or an attacker) ends it.
struct Respuesta {
  std::vector<std::string> trozos{};
  std::chrono::milliseconds pausa{0};
  bool mantenerAbierta = false;
  bool sinCloseNotify = false;
};

// Takes the request and never answers.
inline Respuesta Silencio() {
  return Respuesta{{}, {}, true};
}

// The bytes one at a time, `pausa` apart: a server that drips a valid answer.
Respuesta Goteo(std::string_view bytes, std::chrono::milliseconds pausa);

// "HTTP/1.1 <estado> <razon>", the headers, a Content-Length for the body unless the
// headers give Content-Length or Transfer-Encoding, the blank line and the body.
std::string RespuestaHttp(int estado, std::string_view razon,
                          const std::vector<std::pair<std::string, std::string>>& cabeceras = {},
                          std::string_view cuerpo = "");

// A quote page as the site serves it, with both prices in its markup.
std::string PaginaCotizacion(int compra, int venta);

// What the server saw of one accepted connection.
struct Conexion {
  std::string peticion;    // raw request bytes up to and including the blank line
  std::string versionTLS;  // "TLSv1.2"...; empty for plain TCP or a failed handshake
  std::string nombreSNI;   // the server name the client sent, if any
};

struct OpcionesServidor {
  bool tls = false;
  bool soloTLS13 = false;  // refuse every version but TLS 1.3
  bool caducado = false;   // a certificate whose validity ended an hour ago
  // What the certificate is valid for: host names, and addresses written as such.
  std::vector<std::string> nombresCertificado = {"localhost", "127.0.0.1"};
  std::chrono::seconds vidaMaxima{300};
};

class ServidorPrueba {
 public:
  explicit ServidorPrueba(OpcionesServidor opciones = {});
  ~ServidorPrueba();
  ServidorPrueba(const ServidorPrueba&) = delete;
  ServidorPrueba& operator=(const ServidorPrueba&) = delete;

  uint16_t Puerto() const;
  // "http://<host>:<port><ruta>", "https://" with TLS.
  std::string Direccion(std::string_view ruta = "/", std::string_view host = "127.0.0.1") const;
  // PEM file of the test CA that signed the server's certificate; empty without TLS.
  std::filesystem::path ArchivoCA() const;

  // Queues an answer for the next connection that brings a request.
  void Encolar(Respuesta respuesta);
  void Encolar(std::string bytes);
  // Answers every request without a queued answer with 200, this body and content
  // type; calling it again changes the answer from the next request on.
  void ServirSiempre(std::string cuerpo, std::string tipo = "text/html; charset=utf-8");

  // Every accepted connection so far, in order.
  std::vector<Conexion> Conexiones() const;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// A listener on 127.0.0.1 that never answers. A connection to it completes (the kernel
// queues it) and what the client sends stays unread, with a small receive buffer so
// that a large send soon waits: a peer that takes the connection and then says
// nothing, not even a TLS handshake. With `llena` its backlog is filled first, so
// that the kernel drops further connection attempts and a connect waits as for a
// host that does not answer.
class EscuchaSinAceptar {
 public:
  explicit EscuchaSinAceptar(bool llena = false);
  ~EscuchaSinAceptar();
  EscuchaSinAceptar(const EscuchaSinAceptar&) = delete;
  EscuchaSinAceptar& operator=(const EscuchaSinAceptar&) = delete;

  uint16_t Puerto() const { return puerto_; }
  // "<esquema>://127.0.0.1:<port><ruta>".
  std::string Direccion(std::string_view esquema = "http", std::string_view ruta = "/") const;
  // With `llena`: whether a connect really waits here on this kernel (tried once,
  // when the listener was made).
  bool ConectarEspera() const { return conectarEspera_; }
  // The bytes clients have sent so far, all unread. Takes the waiting connections off
  // the queue to count them, and keeps them, still unread. Not with `llena`.
  size_t BytesSinLeer();

 private:
  Zocalo escucha_ = kSinZocalo;
  std::vector<Zocalo> conexiones_;  // those that fill the backlog, or those taken to count
  uint16_t puerto_ = 0;
  bool conectarEspera_ = false;
};

// What a ProxyPrueba saw of one client connection.
struct Tunel {
  std::string enClaro;  // every byte the client sent before the proxy answered
  std::string destino;  // "host:port" of the CONNECT line
};

// An HTTP proxy on 127.0.0.1 that opens CONNECT tunnels, one connection at a time.
// It records what each client sent in the clear, answers with `respuesta`, and when
// that is a 2xx relays the bytes both ways. It tunnels only to loopback targets
// (anything else gets 403), and stops when destroyed or after `vidaMaxima`.
class ProxyPrueba {
 public:
  explicit ProxyPrueba(std::string respuesta = "HTTP/1.1 200 Connection established\r\n\r\n",
                       std::chrono::seconds vidaMaxima = std::chrono::seconds(300));
  ~ProxyPrueba();
  ProxyPrueba(const ProxyPrueba&) = delete;
  ProxyPrueba& operator=(const ProxyPrueba&) = delete;

  uint16_t Puerto() const;
  // "http://[<credenciales>@]127.0.0.1:<port>", as a proxy variable holds it.
  std::string Direccion(std::string_view credenciales = "") const;
  std::vector<Tunel> Tuneles() const;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace prueba
