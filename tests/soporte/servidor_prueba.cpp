/*
 * Plays the remote side of network tests over loopback: a scripted HTTP or TLS server, a listener
 * that leaves its clients waiting, and a CONNECT proxy. Server and proxy each run one thread,
 * started last in the constructor, whose loop takes a connection and handles it to its end before
 * the next. Test code and that thread share the scripted answers and the records of what arrived
 * under a mutex, while an atomic flag asks the thread to stop. Waits for incoming data are mostly
 * cut into short slices so that the flag is noticed soon. The destructors set it and join, so the
 * state outlives the thread. The silent listener has no thread and works only inside its caller's
 * calls.
 */
#include "servidor_prueba.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

namespace prueba {
namespace {

using Reloj = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bound on each wait for the client inside one connection.
constexpr auto kEsperaCliente = 5s;

// The release function is part of the type, so the deleter holds no state and a pointer made empty
// already knows how to free what it gets later.
template <class T, void (*F)(T*)>
struct Liberar {
  void operator()(T* p) const { F(p); }
};
using Clave = std::unique_ptr<EVP_PKEY, Liberar<EVP_PKEY, EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Liberar<X509, X509_free>>;
using ContextoTLS = std::unique_ptr<SSL_CTX, Liberar<SSL_CTX, SSL_CTX_free>>;

// Used only during TLS setup, which runs in the constructor's thread, so the exception reaches the
// test that made the server instead of ending the program from the server's thread.
void Exigir(bool bien, const std::string& que) {
  if (!bien) throw std::runtime_error("test server: " + que);
}

Clave ClaveNueva() {
  Clave k(EVP_EC_gen("P-256"));
  Exigir(k != nullptr, "cannot make a key");
  return k;
}

// The context names issuer and subject because values such as "hash" and "keyid" are computed from
// those certificates. The subject's public key must therefore be set before this is called.
void AgregarExtension(X509* cert, X509* emisor, int nid, const std::string& valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emisor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
  Exigir(ext != nullptr, "bad certificate extension " + valor);
  // The certificate takes a copy, placed last because of the -1, so `ext` is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `clave`, signed by `emisor` with `claveEmisor` (itself when null).
// `nombres` (host names or IP addresses) makes a server certificate, none a CA.
// `caducado`: valid for a day that ended an hour ago.
Certificado HacerCertificado(EVP_PKEY* clave, const std::string& nombreComun, X509* emisor,
                             EVP_PKEY* claveEmisor, const std::vector<std::string>& nombres,
                             bool caducado = false) {
  // Shared by the whole process so that no two certificates repeat a serial number; atomic because
  // tests may make servers from several threads. The first TLS server gives 1 to its CA and 2 to
  // its own certificate.
  static std::atomic<long> serie{1};
  Certificado c(X509_new());
  X509* x = c.get();
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serie++);
  // Offsets in seconds from now. An expired certificate runs from 25 hours ago to 1 hour ago; a
  // current one starts an hour back, which tolerates a clock slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(x), caducado ? -25 * 3600 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), caducado ? -3600 : 7 * 24 * 3600);
  X509_set_pubkey(x, clave);
  X509_NAME* sujeto = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(sujeto, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(nombreComun.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(x, emisor ? X509_get_subject_name(emisor) : sujeto);
  X509* firmante = emisor ? emisor : x;
  // Comes first because on the CA it is the identifier that "keyid" later copies into the server's
  // certificate.
  AgregarExtension(x, firmante, NID_subject_key_identifier, "hash");
  if (nombres.empty()) {
    AgregarExtension(x, firmante, NID_basic_constraints, "critical,CA:TRUE");
    AgregarExtension(x, firmante, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    std::string alternativos;
    for (const auto& n : nombres) {
      ASN1_OCTET_STRING* ip = a2i_IPADDRESS(n.c_str());
      alternativos += (alternativos.empty() ? "" : ",");
      alternativos += (ip ? "IP:" : "DNS:") + n;
      ASN1_OCTET_STRING_free(ip);
    }
    AgregarExtension(x, firmante, NID_authority_key_identifier, "keyid");
    AgregarExtension(x, firmante, NID_basic_constraints, "critical,CA:FALSE");
    AgregarExtension(x, firmante, NID_key_usage, "critical,digitalSignature");
    AgregarExtension(x, firmante, NID_ext_key_usage, "serverAuth");
    AgregarExtension(x, firmante, NID_subject_alt_name, alternativos);
  }
  // Signing has to be the last step, since the signature covers every field and extension above.
  // The call returns the signature's size, 0 on failure.
  Exigir(X509_sign(x, claveEmisor ? claveEmisor : clave, EVP_sha256()) > 0, "cannot sign");
  return c;
}

// HTTP header names ignore case. The casts are needed because tolower is undefined for negative
// char values.
bool IgualSinCaso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Sends all of `bytes` on a plain socket; false when the peer is gone.
bool EnviarTodo(Zocalo z, std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes, so the rest goes round again.
    const long k = Enviar(z, bytes.data(), bytes.size());
    if (k <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(k));
  }
  return true;
}

// Whether `z` has something to read (or its peer closed) within `plazo`.
bool Legible(Zocalo z, std::chrono::milliseconds plazo) {
  bool listo = false;
  return EsperarLectura(&z, &listo, 1, plazo) > 0 && listo;
}

// A new empty folder in the system's temporary folder.
std::filesystem::path CarpetaNueva() {
  std::random_device azar;
  for (int intento = 0; intento < 100; ++intento) {
    const auto carpeta = std::filesystem::temp_directory_path() /
                         ("cambiolo-ca-" + std::to_string(azar()) + std::to_string(azar()));
    // False means that the name already exists, so another is drawn; other failures throw by
    // themselves.
    if (std::filesystem::create_directory(carpeta)) return carpeta;
  }
  throw std::runtime_error("test server: cannot make a temporary folder");
}

// Reads the three digits after "HTTP/1.1 ", at positions 9 to 11, hence the minimum of 12
// characters. "HTTP/1.1 407 X" gives 407; a shorter line, or one without digits there, gives 0.
int EstadoDe(std::string_view lineaEstado) {
  return lineaEstado.size() >= 12 ? std::atoi(std::string(lineaEstado.substr(9, 3)).c_str()) : 0;
}

}  // namespace

std::string RespuestaHttp(int estado, std::string_view razon,
                          const std::vector<std::pair<std::string, std::string>>& cabeceras,
                          std::string_view cuerpo) {
  std::string r = "HTTP/1.1 " + std::to_string(estado) + " " + std::string(razon) + "\r\n";
  // A length or encoding given by the caller is kept as written, even if it disagrees with the
  // body, so a test can script a mismatched answer. Without one, 200, "OK" and the body "hola"
  // give "HTTP/1.1 200 OK", "Content-Length: 4", a blank line and "hola".
  bool delimitada = false;
  for (const auto& [nombre, valor] : cabeceras) {
    r += nombre + ": " + valor + "\r\n";
    delimitada = delimitada || IgualSinCaso(nombre, "Content-Length") ||
                 IgualSinCaso(nombre, "Transfer-Encoding");
  }
  if (!delimitada) r += "Content-Length: " + std::to_string(cuerpo.size()) + "\r\n";
  r += "\r\n";
  r += cuerpo;
  return r;
}

// What stands before the mutex, apart from the atomic flag, is set before the thread starts and
// not changed by the test's side afterwards, so it is read without a lock. The mutex guards the
// queue, the fixed answer and the connection records.
struct ServidorPrueba::Estado {
  OpcionesServidor opciones;
  Zocalo escucha = kSinZocalo;
  uint16_t puerto = 0;
  std::filesystem::path carpeta;  // holds the CA file
  ContextoTLS tls;
  std::atomic<bool> parar{false};

  mutable std::mutex m;
  std::deque<Respuesta> cola;
  std::optional<Respuesta> fija;
  std::vector<Conexion> conexiones;

  std::thread hilo;

  // One accepted connection: plain socket or TLS over it.
  struct Canal {
    // A plain pair of handles, copied freely and without a destructor: whoever holds the last copy
    // in use must pass it to Soltar exactly once.
    Zocalo fd;
    SSL* ssl = nullptr;
  };
  std::vector<Canal> retenidas;  // answered with silence; closed when the server stops

  // Also runs when the constructor throws after making the folder, because the state already
  // exists by then. The error code keeps a failed removal from throwing out of a destructor.
  ~Estado() {
    std::error_code ec;
    if (!carpeta.empty()) std::filesystem::remove_all(carpeta, ec);
  }

  void PrepararTLS();
  void Bucle();
  void Atender(Zocalo fd);
  long Recibir(Canal& c, char* b, size_t n, Reloj::time_point hasta);
  bool Enviar(Canal& c, std::string_view bytes);
  void Dormir(std::chrono::milliseconds t);
  void CerrarOrdenado(Canal& c, bool closeNotify = true);
  static void Soltar(Canal& c);
};

void ServidorPrueba::Estado::PrepararTLS() {
  Clave claveCA = ClaveNueva();
  Certificado ca = HacerCertificado(claveCA.get(), "Cambiolo test CA", nullptr, nullptr, {});
  Clave claveServidor = ClaveNueva();
  // The first name doubles as the common name. at() throws on an empty list, which
  // HacerCertificado would otherwise take as a request for a CA.
  Certificado servidor =
      HacerCertificado(claveServidor.get(), opciones.nombresCertificado.at(0), ca.get(),
                       claveCA.get(), opciones.nombresCertificado, opciones.caducado);

  carpeta = CarpetaNueva();
  FILE* f = std::fopen((carpeta / "ca.pem").string().c_str(), "w");
  Exigir(f != nullptr, "cannot write the CA file");
  const bool escrito = PEM_write_X509(f, ca.get()) == 1;
  // fclose stands first in the condition so that the file is closed even when the write failed; it
  // also reports errors that surface only when the buffer is flushed.
  Exigir(std::fclose(f) == 0 && escrito, "cannot write the CA file");

  tls.reset(SSL_CTX_new(TLS_server_method()));
  SSL_CTX* c = tls.get();
  // The context keeps its own references to certificate and key, so the local owners may go when
  // this function ends. The CA's key goes with them and is never written out.
  Exigir(c && SSL_CTX_use_certificate(c, servidor.get()) == 1 &&
             SSL_CTX_use_PrivateKey(c, claveServidor.get()) == 1 &&
             SSL_CTX_set_min_proto_version(c, opciones.soloTLS13 ? TLS1_3_VERSION : TLS1_2_VERSION),
         "cannot set up TLS");
}

long ServidorPrueba::Estado::Recibir(Canal& c, char* b, size_t n, Reloj::time_point hasta) {
  // Bytes OpenSSL has already decrypted no longer show on the socket, so waiting on it could stall
  // with data at hand. They are therefore checked before each wait.
  while (!(c.ssl && SSL_pending(c.ssl) > 0)) {
    if (parar || Reloj::now() >= hasta) return -1;
    bool listo = false;
    const int r = EsperarLectura(&c.fd, &listo, 1, 50ms);
    if (r > 0) break;
    if (r < 0) return -1;
  }
  // Readable may mean only part of a TLS record; SSL_read then blocks for the rest, bounded by the
  // time limits Atender sets on the socket.
  return c.ssl ? SSL_read(c.ssl, b, static_cast<int>(n)) : prueba::Recibir(c.fd, b, n);
}

bool ServidorPrueba::Estado::Enviar(Canal& c, std::string_view bytes) {
  // An empty piece sends nothing and succeeds, so SSL_write never gets a length of zero.
  while (!bytes.empty()) {
    const long k = c.ssl ? SSL_write(c.ssl, bytes.data(), static_cast<int>(bytes.size()))
                         : prueba::Enviar(c.fd, bytes.data(), bytes.size());
    if (k <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(k));
  }
  return true;
}

// Sleeps in 5 ms steps so that a long scripted pause does not hold up the destructor's join.
void ServidorPrueba::Estado::Dormir(std::chrono::milliseconds t) {
  const auto hasta = Reloj::now() + t;
  while (!parar && Reloj::now() < hasta) std::this_thread::sleep_for(5ms);
}

void ServidorPrueba::Estado::Soltar(Canal& c) {
  // SSL_set_fd leaves the descriptor to its caller, so freeing the TLS object does not close the
  // socket and both calls are needed.
  if (c.ssl) SSL_free(c.ssl);
  Cerrar(c.fd);
}

// Ends our side and waits (bounded) for the client to close, so that bytes the client
// sent and we did not read never turn the close into a reset that loses the answer.
void ServidorPrueba::Estado::CerrarOrdenado(Canal& c, bool closeNotify) {
  // Without the close_notify the client sees only the TCP end, which is how it can tell a
  // truncated TLS stream from a finished one.
  if (c.ssl && closeNotify) SSL_shutdown(c.ssl);
  CerrarEnvio(c.fd);
  const auto hasta = Reloj::now() + 2s;
  char b[4096];
  while (!parar && Reloj::now() < hasta) {
    // Reads the raw socket even under TLS: the bytes are thrown away, and only the end of the
    // stream matters.
    if (Legible(c.fd, 50ms) && prueba::Recibir(c.fd, b, sizeof b) <= 0) break;
  }
  Soltar(c);
}

void ServidorPrueba::Estado::Atender(Zocalo fd) {
  FijarPlazos(fd, kEsperaCliente);
  size_t indice;
  {
    std::lock_guard l(m);
    // Recorded before the handshake, so a client that rejects the certificate still leaves an
    // entry, with its TLS fields empty. The lock is not held during the handshake, which lets
    // Conexiones() answer meanwhile.
    conexiones.emplace_back();
    indice = conexiones.size() - 1;
  }
  Canal c{fd};
  if (tls) {
    c.ssl = SSL_new(tls.get());
    SSL_set_fd(c.ssl, static_cast<int>(fd));  // a SOCKET fits, as OpenSSL expects
    if (SSL_accept(c.ssl) != 1) {
      Soltar(c);
      return;
    }
    const char* sni = SSL_get_servername(c.ssl, TLSEXT_NAMETYPE_host_name);
    std::lock_guard l(m);
    conexiones[indice].versionTLS = SSL_get_version(c.ssl);
    conexiones[indice].nombreSNI = sni ? sni : "";
  }

  std::string peticion;
  // One deadline for the whole request, so a client that sends a byte now and then cannot extend
  // it.
  const auto hasta = Reloj::now() + kEsperaCliente;
  char b[4096];
  // Searches all the text gathered so far, because the blank line may arrive split between two
  // reads.
  while (peticion.find("\r\n\r\n") == std::string::npos && peticion.size() < 64 * 1024) {
    const long n = Recibir(c, b, sizeof b, hasta);
    if (n <= 0) break;
    peticion.append(b, static_cast<size_t>(n));
  }
  std::optional<Respuesta> respuesta;
  {
    std::lock_guard l(m);
    conexiones[indice].peticion = peticion;
    // Only a complete request uses up a queued answer; a connection that breaks off earlier leaves
    // the queue as it was. The fixed answer is copied, not moved, so it serves again, and when it
    // is unset `respuesta` stays empty.
    if (peticion.find("\r\n\r\n") != std::string::npos) {
      if (!cola.empty()) {
        respuesta = std::move(cola.front());
        cola.pop_front();
      } else {
        respuesta = fija;
      }
    }
  }
  if (respuesta) {
    for (size_t i = 0; i < respuesta->trozos.size() && !parar; ++i) {
      if (i > 0) Dormir(respuesta->pausa);
      if (!Enviar(c, respuesta->trozos[i])) break;
    }
    if (respuesta->mantenerAbierta) {
      // The list takes over the handles, so this path must not close them; Bucle does when it
      // ends.
      retenidas.push_back(c);
      return;
    }
  }
  CerrarOrdenado(c, !respuesta || !respuesta->sinCloseNotify);
}

void ServidorPrueba::Estado::Bucle() {
  const auto fin = Reloj::now() + opciones.vidaMaxima;
  while (!parar && Reloj::now() < fin) {
    if (!Legible(escucha, 50ms)) continue;
    const Zocalo fd = Aceptar(escucha);
    if (fd != kSinZocalo) Atender(fd);
  }
  // Closed by the thread itself, so the sockets go both when the destructor asks and when the
  // server's maximum life runs out.
  Cerrar(escucha);
  for (auto& c : retenidas) Soltar(c);
  retenidas.clear();
}

ServidorPrueba::ServidorPrueba(OpcionesServidor opciones) : e_(std::make_unique<Estado>()) {
  PrepararZocalos();
  e_->opciones = std::move(opciones);
  if (e_->opciones.tls) e_->PrepararTLS();

  // The port is known and the kernel queues connections from here on, so a client may connect as
  // soon as the constructor returns, even before the thread first runs.
  e_->escucha = EscuchaLocal(16, e_->puerto);
  e_->hilo = std::thread([this] { e_->Bucle(); });
}

ServidorPrueba::~ServidorPrueba() {
  // Must precede the join, which would otherwise wait until the maximum life is over.
  e_->parar = true;
  e_->hilo.join();
}

uint16_t ServidorPrueba::Puerto() const {
  return e_->puerto;
}

std::string ServidorPrueba::Direccion(std::string_view ruta, std::string_view host) const {
  return std::string(e_->opciones.tls ? "https://" : "http://") + std::string(host) + ":" +
         std::to_string(e_->puerto) + std::string(ruta);
}

std::filesystem::path ServidorPrueba::ArchivoCA() const {
  return e_->carpeta.empty() ? std::filesystem::path() : e_->carpeta / "ca.pem";
}

void ServidorPrueba::Encolar(Respuesta respuesta) {
  std::lock_guard l(e_->m);
  e_->cola.push_back(std::move(respuesta));
}

void ServidorPrueba::Encolar(std::string bytes) {
  Encolar(Respuesta{{std::move(bytes)}});
}

void ServidorPrueba::ServirSiempre(std::string cuerpo, std::string tipo) {
  std::lock_guard l(e_->m);
  e_->fija = Respuesta{{RespuestaHttp(200, "OK", {{"Content-Type", tipo}}, cuerpo)}};
}

std::vector<Conexion> ServidorPrueba::Conexiones() const {
  // Gives a copy, so the test can inspect it while the server goes on. The last entry may still
  // lack its request, which is filled in only after reading ends.
  std::lock_guard l(e_->m);
  return e_->conexiones;
}

std::string PaginaCotizacion(int compra, int venta) {
  return "<html><body>\n<div class=\"compra\"><div class=\"label\">Compra</div><div "
         "class=\"val\">$" +
         std::to_string(compra) +
         "</div></div>\n<div class=\"venta\"><div class=\"label\">Venta</div><div "
         "class=\"val\">$" +
         std::to_string(venta) + "</div></div>\n</body></html>\n";
}

Respuesta Goteo(std::string_view bytes, std::chrono::milliseconds pausa) {
  Respuesta r;
  // One piece per byte, so the pauses add up: 100 bytes at 20 ms take 99 pauses, about 2 seconds.
  for (char c : bytes) r.trozos.emplace_back(1, c);
  r.pausa = pausa;
  return r;
}

// ---- A listener that never accepts ----

EscuchaSinAceptar::EscuchaSinAceptar(bool llena) {
  // Linux keeps backlog + 1 connections waiting for accept(); once they are there it
  // drops new SYNs instead of refusing them, and the client retries for minutes.
  escucha_ = EscuchaLocal(llena ? 0 : 64, puerto_);
  if (!llena) {
    // Inherited by the connections: they take a few KiB, then the sender's buffer fills.
    FijarBufferRecepcion(escucha_, 4096);
    FijarBloqueante(escucha_, false);  // for BytesSinLeer
    return;
  }
  // Typically the first attempt completes and is kept to occupy the queue, and the second gets no
  // answer within 300 ms, which sets `conectarEspera_`. If the very first fails, or all eight
  // complete, it stays false and a test can tell that connects do not wait here.
  for (int i = 0; i < 8; ++i) {
    Zocalo fd = kSinZocalo;
    if (ConectaEn(puerto_, std::chrono::milliseconds(300), fd)) {
      conexiones_.push_back(fd);
      continue;
    }
    Cerrar(fd);
    conectarEspera_ = !conexiones_.empty();
    break;
  }
}

EscuchaSinAceptar::~EscuchaSinAceptar() {
  for (Zocalo fd : conexiones_) Cerrar(fd);
  Cerrar(escucha_);
}

size_t EscuchaSinAceptar::BytesSinLeer() {
  // Ends when no connection is waiting, which needs the listener to be non-blocking as the
  // constructor left it.
  for (Zocalo fd; (fd = Aceptar(escucha_)) != kSinZocalo;) {
    FijarBloqueante(fd, false);
    conexiones_.push_back(fd);
  }
  size_t total = 0;
  // Asks for the unread count without reading, so each call gives the full total again rather than
  // what is new.
  for (Zocalo fd : conexiones_) total += BytesPorLeer(fd);
  return total;
}

std::string EscuchaSinAceptar::Direccion(std::string_view esquema, std::string_view ruta) const {
  return std::string(esquema) + "://127.0.0.1:" + std::to_string(puerto_) + std::string(ruta);
}

// ---- CONNECT proxy ----

struct ProxyPrueba::Estado {
  std::string respuesta;
  std::chrono::seconds vidaMaxima;
  Zocalo escucha = kSinZocalo;
  uint16_t puerto = 0;
  std::atomic<bool> parar{false};
  mutable std::mutex m;
  std::vector<Tunel> tuneles;
  std::thread hilo;

  void Bucle();
  void Atender(Zocalo cliente);
  void Relevar(Zocalo cliente, Zocalo destino);
};

void ProxyPrueba::Estado::Atender(Zocalo cliente) {
  FijarPlazos(cliente, kEsperaCliente);
  std::string enClaro;
  const auto hasta = Reloj::now() + kEsperaCliente;
  char b[4096];
  while (enClaro.find("\r\n\r\n") == std::string::npos && enClaro.size() < 64 * 1024 && !parar &&
         Reloj::now() < hasta) {
    if (!Legible(cliente, 50ms)) continue;
    const long n = prueba::Recibir(cliente, b, sizeof b);
    if (n <= 0) break;
    enClaro.append(b, static_cast<size_t>(n));
  }
  // Whatever else the client sent before any answer counts as sent in the clear.
  while (Legible(cliente, 100ms)) {
    const long n = prueba::Recibir(cliente, b, sizeof b);
    if (n <= 0) break;
    enClaro.append(b, static_cast<size_t>(n));
  }
  Tunel t{enClaro, ""};
  const size_t espacio = enClaro.find(' ');
  if (enClaro.rfind("CONNECT ", 0) == 0)
    t.destino = enClaro.substr(espacio + 1, enClaro.find(' ', espacio + 1) - espacio - 1);
  {
    std::lock_guard l(m);
    // Stored before any answer goes out, so a client that has seen the answer finds its tunnel
    // already in Tuneles().
    tuneles.push_back(t);
  }
  // The scripted answer decides the course: with a 407, say, the client gets that text and the
  // connection closes without a tunnel.
  const int estado = EstadoDe(respuesta);
  if (t.destino.empty() || estado < 200 || estado > 299) {
    EnviarTodo(cliente, t.destino.empty() ? "HTTP/1.1 400 Bad Request\r\n\r\n" : respuesta);
    Cerrar(cliente);
    return;
  }
  // Only loopback: whatever a test asks, no byte leaves the machine.
  const size_t dosPuntos = t.destino.rfind(':');
  const std::string host = t.destino.substr(0, dosPuntos);
  const int puertoDestino = std::atoi(t.destino.substr(dosPuntos + 1).c_str());
  Zocalo destino = kSinZocalo;
  // The name is only compared, never resolved: ConectaEn takes just a port and goes to 127.0.0.1.
  // The target is reached before the 2xx is sent, so the client hears of success only once there
  // is something to relay to.
  if (host != "127.0.0.1" && host != "localhost") {
    EnviarTodo(cliente, "HTTP/1.1 403 Forbidden\r\n\r\n");
  } else if (puertoDestino <= 0 || puertoDestino > 65535 ||
             !ConectaEn(static_cast<uint16_t>(puertoDestino), std::chrono::milliseconds(2000),
                        destino)) {
    EnviarTodo(cliente, "HTTP/1.1 502 Bad Gateway\r\n\r\n");
  } else if (EnviarTodo(cliente, respuesta)) {
    Relevar(cliente, destino);
  }
  Cerrar(destino);
  Cerrar(cliente);
}

// Copies bytes both ways until both sides have closed, passing each close on.
void ProxyPrueba::Estado::Relevar(Zocalo cliente, Zocalo destino) {
  // ConectaEn leaves the socket non-blocking. EnviarTodo takes a failed send as a lost peer, so a
  // momentarily full buffer would cut the tunnel without this.
  FijarBloqueante(destino, true);
  FijarPlazos(destino, kEsperaCliente);
  const Zocalo fds[2] = {cliente, destino};
  bool abierto[2] = {true, true};
  const auto fin = Reloj::now() + 60s;
  char b[16 * 1024];
  while ((abierto[0] || abierto[1]) && !parar && Reloj::now() < fin) {
    // A socket at the end of its stream stays readable, so a finished side is left out; otherwise
    // each wait would return at once and the loop would spin.
    const Zocalo esperados[2] = {abierto[0] ? fds[0] : kSinZocalo,
                                 abierto[1] ? fds[1] : kSinZocalo};
    bool listos[2] = {false, false};
    if (EsperarLectura(esperados, listos, 2, 50ms) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!abierto[i] || !listos[i]) continue;
      const long n = prueba::Recibir(fds[i], b, sizeof b);
      if (n <= 0) {
        abierto[i] = false;
        // Passes on only the end of this direction: with i = 0 the client has finished sending,
        // and the target's remaining answer still flows back.
        CerrarEnvio(fds[1 - i]);
      } else if (!EnviarTodo(fds[1 - i], std::string_view(b, static_cast<size_t>(n)))) {
        // A failed send ends both directions; Atender then closes the two sockets.
        return;
      }
    }
  }
}

void ProxyPrueba::Estado::Bucle() {
  const auto fin = Reloj::now() + vidaMaxima;
  while (!parar && Reloj::now() < fin) {
    if (!Legible(escucha, 50ms)) continue;
    const Zocalo fd = Aceptar(escucha);
    if (fd != kSinZocalo) Atender(fd);
  }
  Cerrar(escucha);
}

ProxyPrueba::ProxyPrueba(std::string respuesta, std::chrono::seconds vidaMaxima)
    : e_(std::make_unique<Estado>()) {
  PrepararZocalos();
  e_->respuesta = std::move(respuesta);
  e_->vidaMaxima = vidaMaxima;
  e_->escucha = EscuchaLocal(16, e_->puerto);
  e_->hilo = std::thread([this] { e_->Bucle(); });
}

ProxyPrueba::~ProxyPrueba() {
  e_->parar = true;
  e_->hilo.join();
}

uint16_t ProxyPrueba::Puerto() const {
  return e_->puerto;
}

std::string ProxyPrueba::Direccion(std::string_view credenciales) const {
  return "http://" + (credenciales.empty() ? "" : std::string(credenciales) + "@") +
         "127.0.0.1:" + std::to_string(e_->puerto);
}

std::vector<Tunel> ProxyPrueba::Tuneles() const {
  std::lock_guard l(e_->m);
  return e_->tuneles;
}

}  // namespace prueba
