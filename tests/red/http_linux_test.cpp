// ObtenerPagina's tests that need Linux: a name server of the test's own in a private
// mount namespace, and the peak memory of a fetch in a process of its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "espacio_privado.h"
#include "obtencion_prueba.h"
#include "proceso.h"

using red::CancelacionObtencion;
using red::ErrorRespuestaHTTP;
using red::ErrorTiempoAgotado;
using red::OpcionesObtencion;

namespace prueba_red {
namespace {

// How many entries a folder holds (a process's threads, its open descriptors).
size_t Entradas(const std::filesystem::path& carpeta) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(carpeta),
                                           std::filesystem::directory_iterator()));
}

TEST_F(ObtenerPaginaTest, LaResolucionDeNombresSeCancelaYTieneLimite) {
  EN_ESPACIO_PRIVADO(120s);
  // A name server on loopback that takes every query and never answers, named by a
  // resolv.conf of our own over the system's one, in this namespace only.
  const int dns = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(dns, 0);
  std::string servidor;
  for (int i = 2; i < 20 && servidor.empty(); ++i) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    a.sin_addr.s_addr = htonl(0x7F000000u + static_cast<uint32_t>(i));  // 127.0.0.i
    if (::bind(dns, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
      servidor = "127.0.0." + std::to_string(i);
  }
  ASSERT_FALSE(servidor.empty()) << "no loopback address free for a name server";
  const auto resolv = entorno_.Raiz() / "resolv.conf";
  EscribirTodo(resolv, "nameserver " + servidor + "\noptions timeout:30 attempts:1\n");
  ASSERT_EQ(::mount(resolv.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  espacio::Montaje montaje("/etc/resolv.conf");
  const std::string direccion = "http://cotizacion.invalid/dolar";
  const size_t hilos = Entradas("/proc/self/task");
  const size_t descriptores = Entradas("/proc/self/fd");

  CancelacionObtencion cancelacion;
  CancelarLuego luego(cancelacion);
  EsperarCancelada(direccion, cancelacion);
  EXPECT_LT(Reloj::now() - luego.Cuando(), 2s) << "after Cancelar()";

  const auto inicio = Reloj::now();
  EXPECT_EQ(FalloReescrito(direccion, OpcionesObtencion{5, 5, 1}),
            "ErrorTiempoAgotado: Fetch timed out after 1 s.");
  EXPECT_LT(Reloj::now() - inicio, 4s);
  // The lookups given up left neither a thread nor a descriptor behind.
  EXPECT_EQ(Entradas("/proc/self/task"), hilos);
  EXPECT_EQ(Entradas("/proc/self/fd"), descriptores);

  // The queries reached our server: the waits were the name resolution's.
  pollfd p{dns, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  ::close(dns);
}

TEST_F(ObtenerPaginaTest, UnCuerpoEnormeNoLlenaLaMemoria) {
  const std::string grande(40u << 20, 'x');
  std::string enTrozos = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (size_t i = 0; i < grande.size(); i += 1u << 20)
    enTrozos += "100000\r\n" + grande.substr(i, 1u << 20) + "\r\n";
  enTrozos += "0\r\n\r\n";
  const std::string demasiado =
      "failure ErrorRespuestaHTTP: The answer's body is larger than 16 MiB.";
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::string resultado;
  };
  const Caso casos[] = {
      {"Content-Length", RespuestaHttp(200, "OK", {}, grande), demasiado},
      {"until the close", "HTTP/1.1 200 OK\r\n\r\n" + grande, demasiado},
      {"chunked", enTrozos, demasiado},
      // The largest page taken, decoded to text: the real peak of a fetch.
      {"at the limit", RespuestaHttp(200, "OK", {}, grande.substr(0, 16u << 20)),
       "page " + std::to_string(16u << 20)},
  };
  ServidorPrueba s;
  const auto informe = entorno_.Raiz() / "informe.txt";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    s.Encolar(c.bytes);
    // In a process of its own, so that its peak resident size is the fetch's.
    ProcesoPrueba hijo(CarpetaBinarios() / "obtener_pagina", {}, {s.Direccion(), informe.string()});
    ASSERT_EQ(hijo.Esperar(60s), 0);
    std::ifstream f(informe);
    std::string resultado, nombre, unidad;
    long picoKiB = 0;
    std::getline(f, resultado);
    f >> nombre >> picoKiB >> unidad;
    EXPECT_EQ(resultado, c.resultado);
    ASSERT_EQ(nombre + unidad, "VmHWM:kB");
    EXPECT_LT(picoKiB, 100 * 1000) << "peak resident size, KiB";
  }
}

}  // namespace
}  // namespace prueba_red
