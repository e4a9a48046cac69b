/*
 * Supplies Linux clock readings: local calendar time, whole seconds since boot, and the offset
 * from UTC of a given local time. Callers of RelojSistema share one clock object, built at the
 * first call.
 */
#include <ctime>

#include "plataforma/reloj.h"

namespace plataforma {
namespace {

class RelojLocal : public Reloj {
 public:
  FechaHora Ahora() const override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
};

}  // namespace

int64_t Reloj::Segundos() const {
  // CLOCK_BOOTTIME is CLOCK_MONOTONIC plus the time spent suspended.
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<int64_t>(t.tv_sec);
}

// mktime fills tm_gmtoff with seconds east of UTC: three hours west gives -10800.
int32_t DesfaseUtc(const FechaHora& local) {
  std::tm tm{};
  tm.tm_year = local.anio - 1900;
  tm.tm_mon = local.mes - 1;
  tm.tm_mday = local.dia;
  tm.tm_hour = local.hora;
  tm.tm_min = local.minuto;
  tm.tm_sec = local.segundo;
  tm.tm_isdst = -1;  // the zone's rules say whether summer time applies
  if (std::mktime(&tm) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int32_t>(tm.tm_gmtoff);
}

std::shared_ptr<Reloj> RelojSistema() {
  static auto reloj = std::make_shared<RelojLocal>();
  return reloj;
}

}  // namespace plataforma
