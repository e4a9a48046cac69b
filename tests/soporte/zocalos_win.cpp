// Winsock. SOCKET values fit in Zocalo; INVALID_SOCKET is kSinZocalo. Windows sends no
// SIGPIPE, and sockets are not inherited by the programs the tests start unless asked.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <stdexcept>
#include <vector>

#include "zocalos.h"

namespace prueba {
namespace {

// Lets Aceptar and ConectaEn turn a failed SOCKET into kSinZocalo with a plain cast, without a
// test of their own.
static_assert(static_cast<Zocalo>(INVALID_SOCKET) == kSinZocalo);

sockaddr_in Local(uint16_t puerto) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(puerto);
  return a;
}

SOCKET S(Zocalo z) {
  return static_cast<SOCKET>(z);
}

}  // namespace

void PrepararZocalos() {
  static std::once_flag una;
  // If the start-up throws, call_once leaves the flag unset, so the next caller tries again.
  std::call_once(una, [] {
    WSADATA datos;
    if (::WSAStartup(MAKEWORD(2, 2), &datos) != 0)
      throw std::runtime_error("test server: WSAStartup failed");
  });
}

Zocalo EscuchaLocal(int cola, uint16_t& puerto) {
  // Winsock refuses every socket call before WSAStartup, so both functions that create sockets
  // start here.
  PrepararZocalos();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::runtime_error("test server: socket failed");
  sockaddr_in a = Local(0);
  int largo = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, cola) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
    ::closesocket(s);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  puerto = ntohs(a.sin_port);
  return static_cast<Zocalo>(s);
}

Zocalo Aceptar(Zocalo escucha) {
  return static_cast<Zocalo>(::accept(S(escucha), nullptr, nullptr));
}

bool ConectaEn(uint16_t puerto, std::chrono::milliseconds plazo, Zocalo& z) {
  PrepararZocalos();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The caller gets the handle before the connect is tried and has to close it even when the
  // result is false.
  z = static_cast<Zocalo>(s);
  if (s == INVALID_SOCKET) return false;
  // Without this, connect would block for the system's own time limit and plazo would not count.
  FijarBloqueante(z, false);
  const sockaddr_in a = Local(puerto);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
  if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
  // select, not WSAPoll: WSAPoll does not report a failed connect on every Windows.
  fd_set escritura, fallo;
  FD_ZERO(&escritura);
  FD_ZERO(&fallo);
  FD_SET(s, &escritura);
  FD_SET(s, &fallo);
  const long ms = static_cast<long>(plazo.count());
  // Splits the limit into whole seconds and microseconds: 1500 ms gives {1, 500000}.
  timeval t{ms / 1000, (ms % 1000) * 1000};
  if (::select(0, nullptr, &escritura, &fallo, &t) <= 0) return false;
  // A finished connect marks the socket writable and a failed one marks it in `fallo`, so no
  // further error query is needed.
  return FD_ISSET(s, &escritura) && !FD_ISSET(s, &fallo);
}

int EsperarLectura(const Zocalo* zocalos, bool* listos, int n, std::chrono::milliseconds plazo) {
  fd_set lectura;
  FD_ZERO(&lectura);
  bool alguno = false;
  // Clears each flag first, so the early returns below leave listos all false. An fd_set holds
  // FD_SETSIZE sockets, which bounds how many can be watched at once.
  for (int i = 0; i < n; ++i) {
    listos[i] = false;
    if (zocalos[i] == kSinZocalo) continue;
    FD_SET(S(zocalos[i]), &lectura);
    alguno = true;
  }
  const long ms = static_cast<long>(plazo.count());
  timeval t{ms / 1000, (ms % 1000) * 1000};
  if (!alguno) {
    ::Sleep(static_cast<DWORD>(ms));  // select refuses empty sets
    return 0;
  }
  // select keeps in `lectura` only the sockets that are ready; its first argument is ignored on
  // Windows.
  const int r = ::select(0, &lectura, nullptr, nullptr, &t);
  if (r <= 0) return r;
  for (int i = 0; i < n; ++i)
    listos[i] = zocalos[i] != kSinZocalo && FD_ISSET(S(zocalos[i]), &lectura);
  return r;
}

// Winsock takes the length as an int, so n must not exceed INT_MAX. The result is 0 when the peer
// has finished sending and negative on an error.
long Recibir(Zocalo z, char* bytes, std::size_t n) {
  return ::recv(S(z), bytes, static_cast<int>(n), 0);
}

long Enviar(Zocalo z, const char* bytes, std::size_t n) {
  return ::send(S(z), bytes, static_cast<int>(n), 0);
}

void CerrarEnvio(Zocalo z) {
  ::shutdown(S(z), SD_SEND);
}

void Cerrar(Zocalo z) {
  if (z != kSinZocalo) ::closesocket(S(z));
}

void FijarPlazos(Zocalo z, std::chrono::seconds plazo) {
  // In milliseconds, as a DWORD, where POSIX takes a timeval.
  const DWORD ms = static_cast<DWORD>(plazo.count() * 1000);
  ::setsockopt(S(z), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  ::setsockopt(S(z), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

void FijarBloqueante(Zocalo z, bool bloqueante) {
  // FIONBIO turns on non-blocking mode with a non-zero value, the reverse of `bloqueante`.
  u_long no = bloqueante ? 0 : 1;
  ::ioctlsocket(S(z), FIONBIO, &no);
}

void FijarBufferRecepcion(Zocalo z, int bytes) {
  ::setsockopt(S(z), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

std::size_t BytesPorLeer(Zocalo z) {
  u_long n = 0;
  return ::ioctlsocket(S(z), FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
}

// The port was free a moment ago and nothing listens on it after Cerrar, so a connect there fails
// unless another program takes it first.
uint16_t PuertoCerrado() {
  uint16_t puerto = 0;
  Cerrar(EscuchaLocal(1, puerto));
  return puerto;
}

}  // namespace prueba
