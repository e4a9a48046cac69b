// The few socket calls of the loopback test servers (servidor_prueba.h), over each
// system's sockets: zocalos_linux.cpp (POSIX), zocalos_win.cpp (Winsock).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace prueba {

// A socket: a descriptor on Linux, a SOCKET on Windows.
using Zocalo = std::intptr_t;
inline constexpr Zocalo kSinZocalo = -1;

// Once per process before any other call: Winsock started; on Linux SIGPIPE ignored,
// so that a peer that hangs up early cannot kill the tests.
void PrepararZocalos();

// A listener on 127.0.0.1, on an ephemeral port given through `puerto`; throws.
Zocalo EscuchaLocal(int cola, uint16_t& puerto);
// The next waiting connection; kSinZocalo when none.
Zocalo Aceptar(Zocalo escucha);
// Starts a connection to 127.0.0.1:`puerto` and tells whether it completes within
// `plazo`; the socket through `z` (to keep or close), left non-blocking.
bool ConectaEn(uint16_t puerto, std::chrono::milliseconds plazo, Zocalo& z);

// Waits up to `plazo` until one of `n` sockets can be read (or its peer closed);
// `listos[i]` says which. Negative on failure, 0 when none is ready.
int EsperarLectura(const Zocalo* zocalos, bool* listos, int n, std::chrono::milliseconds plazo);
long Recibir(Zocalo z, char* bytes, std::size_t n);
long Enviar(Zocalo z, const char* bytes, std::size_t n);
void CerrarEnvio(Zocalo z);
void Cerrar(Zocalo z);

// Each blocking receive and send of `z` waits at most `plazo`.
void FijarPlazos(Zocalo z, std::chrono::seconds plazo);
void FijarBloqueante(Zocalo z, bool bloqueante);
void FijarBufferRecepcion(Zocalo z, int bytes);
// Bytes received and not read yet.
std::size_t BytesPorLeer(Zocalo z);

// A loopback port on which nothing listens.
uint16_t PuertoCerrado();

}  // namespace prueba
