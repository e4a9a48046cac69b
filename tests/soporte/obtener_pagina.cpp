// One page fetch in a process of its own, for tests that look at the whole process.
// Usage: obtener_pagina <address> <report file>
// The report's first line is "page <characters>" or "failure <what()>", the second
// "VmHWM: <peak resident size> kB".
#include <exception>
#include <fstream>
#include <string>

#include "plataforma/texto.h"
#include "red/HTTP.h"

using red::ObtenerPagina;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string resultado;
  try {
    resultado = "page " + std::to_string(ObtenerPagina(plataforma::DesdeUtf8(argv[1]), 5).size());
  } catch (const std::exception& e) {
    resultado = std::string("failure ") + e.what();
  }
  // The peak of this address space. Not getrusage's ru_maxrss: that one carries over
  // exec, so it can be the spawning test's own peak.
  std::ifstream estado("/proc/self/status");
  std::string linea, pico;
  while (std::getline(estado, linea))
    if (linea.rfind("VmHWM:", 0) == 0) pico = linea;
  std::ofstream(argv[2]) << resultado << "\n" << pico << "\n";
  return 0;
}
