// A writer killed at a random moment, round after round, for tests of what a crash
// leaves in a file. Each round forks a child that makes its writer, tells the parent
// it is ready, then writes version after version until SIGKILL comes. The time to the
// kill spreads evenly in its logarithm from 50 us to 200 ms, so kills land from before
// the first write to after many, whatever a write takes on this disk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>

class EscritorInterrumpido {
 public:
  // What the child writes: version n, then n + 1, and so on.
  using Escritor = std::function<void(int n)>;
  // Runs in the child before it says it is ready (loading what the writer needs), and
  // gives the writer.
  using Preparar = std::function<Escritor()>;

  EscritorInterrumpido();  // takes a new seed and prints it

  unsigned Semilla() const { return semilla_; }

  // One round, writing from version `desde` on. Fails when the child could not start,
  // failed to prepare or ended before the kill.
  ::testing::AssertionResult Ronda(const Preparar& preparar, int desde);

 private:
  unsigned semilla_;
  std::mt19937 azar_;
};
