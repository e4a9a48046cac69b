// A figure of this process from /proc/self/status, for the benchmarks' memory lines.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// The field's value in kB ("VmRSS", "VmHWM"); -1 where there is none.
inline long EstadoKib(const char* campo) {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  const std::string prefijo = std::string(campo) + ":";
  while (std::getline(estado, linea))
    if (linea.rfind(prefijo, 0) == 0)
      return std::strtol(linea.c_str() + prefijo.size(), nullptr, 10);
  return -1;
}
