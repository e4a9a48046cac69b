/*
 * Reads the system's local time, to the second, through one shared clock object made on first
 * request and returned to every caller.
 */
#include <windows.h>

#include "reloj.h"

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

std::shared_ptr<Reloj> RelojSistema() {
  static auto reloj = std::make_shared<RelojLocal>();
  return reloj;
}

}  // namespace plataforma
