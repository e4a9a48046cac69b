// Local wall-clock time, injectable so that tests choose the moment.
#pragma once

#include <memory>

namespace plataforma {

struct FechaHora {
  int anio = 0;  // four digits
  int mes = 0;   // 1..12
  int dia = 0;   // 1..31
  int hora = 0;  // 0..23
  int minuto = 0;
  int segundo = 0;
};

class Reloj {
 public:
  virtual ~Reloj() = default;
  virtual FechaHora Ahora() const = 0;
};

// The system's local time.
std::shared_ptr<Reloj> RelojSistema();

}  // namespace plataforma
