/*
 * Forks a child that writes without pause, kills it after a random wait, and uses its wait status
 * to tell a death by signal from an early exit. A byte sent through a pipe orders the two
 * processes: the parent's wait begins when it arrives. The generator stays in the parent and
 * advances with the rounds, so one seed fixes the sequence of waits.
 */
#include "escritor_interrumpido.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

EscritorInterrumpido::EscritorInterrumpido() : semilla_(std::random_device{}()), azar_(semilla_) {
  std::cout << "seed " << semilla_ << "\n";
}

::testing::AssertionResult EscritorInterrumpido::Ronda(const Preparar& preparar, int desde) {
  int tubo[2];
  if (::pipe(tubo) != 0) return ::testing::AssertionFailure() << "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tubo[0]);
    try {
      const Escritor escribir = preparar();
      // Said once the writer is ready, so the time to the kill does not depend on how
      // long the fork or the loading took.
      if (::write(tubo[1], "1", 1) != 1) ::_exit(4);
      const auto fin = std::chrono::steady_clock::now() + 60s;
      for (int n = desde; std::chrono::steady_clock::now() < fin; ++n) escribir(n);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(tubo[1]);
  char listo;
  // A child that leaves while preparing closes the last write end, so read gives 0 here instead of
  // blocking.
  const bool preparado = pid > 0 && ::read(tubo[0], &listo, 1) == 1;
  ::close(tubo[0]);
  if (pid < 0) return ::testing::AssertionFailure() << "fork failed";
  if (preparado) {
    // Halfway between the two logarithms lies about 8.06, and exp(8.06) is near 3,160 us: half the
    // waits are shorter than that.
    std::uniform_real_distribution<double> exponente(std::log(50.0), std::log(200'000.0));
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long>(std::exp(exponente(azar_)))));
  }
  ::kill(pid, SIGKILL);
  int estado = 0;
  if (::waitpid(pid, &estado, 0) != pid) return ::testing::AssertionFailure() << "waitpid failed";
  if (!preparado) return ::testing::AssertionFailure() << "the writer did not start: " << estado;
  if (!WIFSIGNALED(estado))
    return ::testing::AssertionFailure() << "the writer ended before it was killed: " << estado;
  return ::testing::AssertionSuccess();
}
