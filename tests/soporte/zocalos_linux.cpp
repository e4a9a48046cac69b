/*
 * Puts IPv4 loopback TCP sockets behind portable functions made of Linux calls. A test server
 * listens with EscuchaLocal, which reports the port the kernel picked, and takes connections with
 * Aceptar, while ConectaEn opens the client side within a time limit. Handles travel as Zocalo
 * values, with kSinZocalo for no socket, and whoever receives one ends it with Cerrar. The only
 * state shared between calls is the process-wide SIGPIPE setting.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "zocalos.h"

namespace prueba {
namespace {

sockaddr_in Local(uint16_t puerto) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(puerto);
  return a;
}

int Fd(Zocalo z) {
  return static_cast<int>(z);
}

}  // namespace

void PrepararZocalos() {
  static std::once_flag una;
  std::call_once(una, [] { std::signal(SIGPIPE, SIG_IGN); });
}

Zocalo EscuchaLocal(int cola, uint16_t& puerto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("test server: socket failed");
  // Port 0 lets the kernel pick a free port, which getsockname writes back into `a` after the
  // bind.
  sockaddr_in a = Local(0);
  socklen_t largo = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, cola) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
    ::close(fd);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  puerto = ntohs(a.sin_port);
  return fd;
}

Zocalo Aceptar(Zocalo escucha) {
  const int fd = ::accept4(Fd(escucha), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kSinZocalo : fd;
}

bool ConectaEn(uint16_t puerto, std::chrono::milliseconds plazo, Zocalo& z) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Set before connecting, so the caller holds a descriptor to close even when the result is
  // false. The socket stays non-blocking after a success until FijarBloqueante changes it.
  z = fd < 0 ? kSinZocalo : fd;
  if (fd < 0) return false;
  const sockaddr_in a = Local(puerto);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, static_cast<int>(plazo.count())) <= 0) return false;
  // POLLOUT also arrives for a refused connect, so only SO_ERROR at 0 means success.
  int error = 0;
  socklen_t largo = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo) == 0 && error == 0;
}

int EsperarLectura(const Zocalo* zocalos, bool* listos, int n, std::chrono::milliseconds plazo) {
  std::vector<pollfd> p(static_cast<size_t>(n));
  // poll ignores negative descriptors, so kSinZocalo entries keep their index and come out as not
  // ready.
  for (int i = 0; i < n; ++i)
    p[static_cast<size_t>(i)] = {zocalos[i] == kSinZocalo ? -1 : Fd(zocalos[i]), POLLIN, 0};
  const int r = ::poll(p.data(), p.size(), static_cast<int>(plazo.count()));
  // A signal that cuts the wait short counts as nothing ready; listos is not written here.
  if (r < 0) return errno == EINTR ? 0 : -1;
  for (int i = 0; i < n; ++i)
    listos[i] = (p[static_cast<size_t>(i)].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return r;
}

long Recibir(Zocalo z, char* bytes, std::size_t n) {
  return ::recv(Fd(z), bytes, n, 0);
}

long Enviar(Zocalo z, const char* bytes, std::size_t n) {
  return ::send(Fd(z), bytes, n, MSG_NOSIGNAL);
}

void CerrarEnvio(Zocalo z) {
  ::shutdown(Fd(z), SHUT_WR);
}

void Cerrar(Zocalo z) {
  if (z != kSinZocalo) ::close(Fd(z));
}

void FijarPlazos(Zocalo z, std::chrono::seconds plazo) {
  const timeval limite{static_cast<time_t>(plazo.count()), 0};
  ::setsockopt(Fd(z), SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  ::setsockopt(Fd(z), SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
}

void FijarBloqueante(Zocalo z, bool bloqueante) {
  const int flags = ::fcntl(Fd(z), F_GETFL);
  ::fcntl(Fd(z), F_SETFL, bloqueante ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

void FijarBufferRecepcion(Zocalo z, int bytes) {
  ::setsockopt(Fd(z), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

std::size_t BytesPorLeer(Zocalo z) {
  int n = 0;
  return ::ioctl(Fd(z), FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Listening for a moment finds a free port, and closing it makes connections there be refused
// while no other program takes it.
uint16_t PuertoCerrado() {
  uint16_t puerto = 0;
  Cerrar(EscuchaLocal(1, puerto));
  return puerto;
}

}  // namespace prueba
