// One change sound in a process of its own, for tests that read what the sound path
// writes to standard error. Usage: reproducir_sonido <wav file> <standard error file>
// Standard error goes to the file from the start; the process stays long enough for
// the driver to open the device and give up on it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "plataforma/sonido.h"
#include "plataforma/texto.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) return 3;
  ::close(fd);
  auto reproductor = plataforma::CrearReproductorSistema();
  reproductor->Reproducir(plataforma::DesdeUtf8(argv[1]));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  return 0;
}
