#include <windows.h>

#include "bench/cpu_proceso.h"

// Under Wine this counts the process's own threads only: the time its requests cost
// Wine's server is the server's, which medir_windows.sh measures apart.
double CpuProcesoMs() {
  FILETIME creado, terminado, nucleo, usuario;
  if (!GetProcessTimes(GetCurrentProcess(), &creado, &terminado, &nucleo, &usuario)) return 0;
  auto ms = [](const FILETIME& f) {
    return ((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
  };
  return ms(nucleo) + ms(usuario);
}
