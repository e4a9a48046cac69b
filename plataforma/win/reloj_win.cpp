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

std::shared_ptr<Reloj> RelojSistema() {
  static auto reloj = std::make_shared<RelojLocal>();
  return reloj;
}

}  // namespace plataforma
