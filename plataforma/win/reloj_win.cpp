/*
 * Reads the local date and time, the time since system start in whole seconds and the offset from
 * UTC, through Windows calls. RelojSistema gives its callers one shared clock object.
 */
#include <windows.h>

#include "plataforma/reloj.h"

namespace plataforma {
namespace {

class RelojLocal : public Reloj {
 public:
  FechaHora Ahora() const override {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
  }
};

}  // namespace

// The milliseconds since the system started, sleep and hibernation included.
int64_t Reloj::Segundos() const {
  return static_cast<int64_t>(::GetTickCount64() / 1000);
}

// Converts the local time to UTC with the system's current time zone and subtracts: 12:00 local
// against 15:00 UTC gives -10800. A date that cannot be converted gives 0, the same as no offset.
int32_t DesfaseUtc(const FechaHora& local) {
  SYSTEMTIME l{};
  l.wYear = static_cast<WORD>(local.anio);
  l.wMonth = static_cast<WORD>(local.mes);
  l.wDay = static_cast<WORD>(local.dia);
  l.wHour = static_cast<WORD>(local.hora);
  l.wMinute = static_cast<WORD>(local.minuto);
  l.wSecond = static_cast<WORD>(local.segundo);
  SYSTEMTIME u{};
  FILETIME fl, fu;
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &l, &u) || !::SystemTimeToFileTime(&l, &fl) ||
      !::SystemTimeToFileTime(&u, &fu))
    return 0;
  const auto cien = [](const FILETIME& f) {
    return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  // FILETIME counts hundreds of nanoseconds.
  return static_cast<int32_t>((cien(fl) - cien(fu)) / 10'000'000);
}

std::shared_ptr<Reloj> RelojSistema() {
  // Made at the first call, and only once even if several threads arrive together.
  static auto reloj = std::make_shared<RelojLocal>();
  return reloj;
}

}  // namespace plataforma
