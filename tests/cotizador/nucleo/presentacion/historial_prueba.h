// The history model over a small journal, for the model's and the chart's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/presentacion/ModeloHistorial.h"
#include "dobles.h"
#include "entorno.h"

inline int64_t M(int a, int mes, int d, int h, int min) {
  return cotizador::nucleo::MinutoDe({a, mes, d, h, min, 0});
}

// Two weeks of changes, a line written by hand among them, both time separators.
inline constexpr char kDiario[] =
    "28/02 09:00 COMPRA 0 -> 1000\r\n"
    "28/02 09:00 VENTA 0 -> 1040\r\n"
    "10/03 12:30 VENTA 1040 -> 1050\r\n"
    "revisar la venta del lunes\r\n"
    "14/03 09.15 COMPRA 1000 -> 1010\r\n"
    "14/03 10:05 VENTA 1050 -> 1060\r\n"
    "14/03 10:05 COMPRA 1010 -> 1020\r\n";

// What each range shows of kDiario with the clock at 14/03/2025 10:25: where it starts,
// and both prices' steps, the last value carried to now. The windows of both systems
// must show these.
struct EscalonesDelRango {
  int64_t desde = 0;
  cotizador::nucleo::Serie compra, venta;
};
inline EscalonesDelRango EscalonesDe(cotizador::nucleo::presentacion::Rango rango) {
  using cotizador::nucleo::presentacion::Rango;
  const int64_t ahora = M(2025, 3, 14, 10, 25);
  switch (rango) {
    case Rango::Hoy:
      return {M(2025, 3, 14, 0, 0),
              {{M(2025, 3, 14, 0, 0), 1000},
               {M(2025, 3, 14, 9, 15), 1010},
               {M(2025, 3, 14, 10, 5), 1020},
               {ahora, 1020}},
              {{M(2025, 3, 14, 0, 0), 1050}, {M(2025, 3, 14, 10, 5), 1060}, {ahora, 1060}}};
    case Rango::Semana:
      return {M(2025, 3, 7, 10, 25),
              {{M(2025, 3, 7, 10, 25), 1000},
               {M(2025, 3, 14, 9, 15), 1010},
               {M(2025, 3, 14, 10, 5), 1020},
               {ahora, 1020}},
              {{M(2025, 3, 7, 10, 25), 1040},
               {M(2025, 3, 10, 12, 30), 1050},
               {M(2025, 3, 14, 10, 5), 1060},
               {ahora, 1060}}};
    case Rango::Mes:
    case Rango::Todo:
      // The journal begins within the month: both show all of it.
      return {rango == Rango::Mes ? M(2025, 2, 12, 10, 25) : M(2025, 2, 28, 9, 0),
              {{M(2025, 2, 28, 9, 0), 1000},
               {M(2025, 3, 14, 9, 15), 1010},
               {M(2025, 3, 14, 10, 5), 1020},
               {ahora, 1020}},
              {{M(2025, 2, 28, 9, 0), 1040},
               {M(2025, 3, 10, 12, 30), 1050},
               {M(2025, 3, 14, 10, 5), 1060},
               {ahora, 1060}}};
  }
  return {};
}

// The journal handed over as the main window hands its bytes; no file is at the path,
// so the lines' year comes from the clock (14/03/2025 10:25 unless a test moves it). A
// chart of 720 by 300.
class HistorialPrueba : public ::testing::Test {
 protected:
  std::unique_ptr<cotizador::nucleo::presentacion::ModeloHistorial> Abrir(
      cotizador::nucleo::presentacion::Rango rango = cotizador::nucleo::presentacion::Rango::Hoy) {
    auto m = std::make_unique<cotizador::nucleo::presentacion::ModeloHistorial>(
        (entorno.Raiz() / "sin-memo.txt").u16string(), reloj);
    m->TomarBytesDe([this]() -> std::optional<std::string_view> { return diario; });
    m->FijarTamano(720, 300);
    m->FijarRango(rango);
    m->Recargar();
    return m;
  }

  EntornoTemporal entorno;
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::string diario = kDiario;
};
