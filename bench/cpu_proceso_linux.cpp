/*
 * Adds the user and system times from getrusage.
 */
#include <sys/resource.h>

#include "bench/cpu_proceso.h"

double CpuProcesoMs() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  // 2 s and 500000 us give 2500.
  return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
         (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}
