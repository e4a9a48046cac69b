// Local wall-clock time, injectable so that tests choose the moment.
#pragma once

#include <cstdint>
#include <memory>

namespace plataforma {

struct FechaHora {
  int anio = 0;  // four digits
  int mes = 0;   // 1..12
  int dia = 0;   // 1..31
  int hora = 0;  // 0..23
  int minuto = 0;
  int segundo = 0;

  bool operator==(const FechaHora&) const = default;
};

class Reloj {
 public:
  virtual ~Reloj() = default;
  virtual FechaHora Ahora() const = 0;
  // Seconds on a clock that never goes back and keeps counting while the machine
  // sleeps, for how long ago something happened: the wall clock can be set back, and a
  // clock that stops during sleep would make old prices look recent after a resume.
  virtual int64_t Segundos() const;
};

// The system's local time.
std::shared_ptr<Reloj> RelojSistema();

// How far the local time `local` is ahead of UTC, in seconds (negative west of
// Greenwich), by the rules of the zone in force; an hour that a change to summer time
// skips or repeats takes one of the offsets around it.
int32_t DesfaseUtc(const FechaHora& local);

}  // namespace plataforma
