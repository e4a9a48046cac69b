// Opening the history chart over a long journal: a memo.txt of 1,000,000 lines (one
// change a minute, so nearly two years and two year changes) is written to a temporary
// folder, then read and drawn as the window does at every opening, five times over.
// Prints the median and the slowest wall time of the parse of text already in memory, of
// the reading of the file with it, and of the whole opening (read, thin to the chart's
// columns, lay out and paint the "Todo" range), and of the day's move as a start reads it
// (backwards from the end, today's lines only); then the peak memory an opening adds,
// reading the file and with the bytes held.
//
// Usage: bench_historial [lines, default 1000000]
#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/diario_largo.h"
#include "bench/estado_proceso.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/qt/VentanaHistorial.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

using cotizador::nucleo::CargarHistorial;
using cotizador::nucleo::FechaDeMinuto;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::MinutoDe;

namespace {

using Reloj = std::chrono::steady_clock;

// The peak resident memory that `abrir` adds over what the process held before it: the
// kernel's high-water mark is set back to the present (clear_refs 5) first.
template <typename F>
long PicoExtraKb(F&& abrir) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long antes = EstadoKib("VmRSS");
  abrir();
  const long pico = EstadoKib("VmHWM");
  return antes < 0 || pico < 0 ? -1 : pico - antes;
}

double Ms(Reloj::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Informar(const char* que, std::vector<double> tiempos) {
  std::sort(tiempos.begin(), tiempos.end());
  std::printf("%-44s mediana %8.1f ms   máximo %8.1f ms\n", que, tiempos[tiempos.size() / 2],
              tiempos.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long lineas = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  if (lineas < 1) return 2;

  const auto carpeta = std::filesystem::temp_directory_path() /
                       ("bench-historial-" + std::to_string(QCoreApplication::applicationPid()));
  std::filesystem::create_directories(carpeta);
  const auto ruta = carpeta / "memo.txt";
  {
    // Ending now, as the file's modification time says.
    const auto reloj = plataforma::RelojSistema();
    const int64_t fin = MinutoDe(reloj->Ahora());
    const std::string texto = DiarioLargo(lineas, fin);
    std::ofstream(ruta, std::ios::binary) << texto;
    std::printf("diario: %ld líneas, %.1f MB\n", lineas, texto.size() / 1e6);
  }
  const std::u16string ruta16 = plataforma::DesdeUtf8(ruta.string());

  std::vector<double> analisis, lectura, apertura, aperturaEnMemoria, movimiento;
  const std::string bytes = plataforma::LeerBytes(ruta16);
  // The extra peak memory of an opening, taken first, while no freed memory is kept in
  // the process for later use; the first opening also bears the toolkit's one-time cost
  // of a first window (fonts, styles).
  const long extraEnMemoria = PicoExtraKb([&] {
    TVentanaHistorial ventana(ruta16, plataforma::RelojSistema());
    ventana.TomarBytesDe([&]() -> std::optional<std::string_view> { return bytes; });
    ventana.FijarRango(TVentanaHistorial::Rango::Todo);
    ventana.show();
    ventana.Recargar();
    (void)ventana.grab();
  });
  const long extraArchivo = PicoExtraKb([&] {
    TVentanaHistorial ventana(ruta16, plataforma::RelojSistema());
    ventana.FijarRango(TVentanaHistorial::Rango::Todo);
    ventana.show();
    ventana.Recargar();
    (void)ventana.grab();
  });
  size_t puntos = 0;
  for (int vuelta = 0; vuelta < 5; ++vuelta) {
    auto t0 = Reloj::now();
    const Historial enMemoria = LeerHistorial(bytes, plataforma::RelojSistema()->Ahora());
    analisis.push_back(Ms(Reloj::now() - t0));

    t0 = Reloj::now();
    const auto m = cotizador::nucleo::MovimientoDeVenta(bytes, plataforma::RelojSistema()->Ahora());
    movimiento.push_back(Ms(Reloj::now() - t0));
    if (!m.venta) {
      std::fprintf(stderr, "el movimiento no halló el precio de venta\n");
      return 1;
    }

    t0 = Reloj::now();
    const Historial h = CargarHistorial(ruta16, plataforma::RelojSistema()->Ahora());
    lectura.push_back(Ms(Reloj::now() - t0));
    if (static_cast<long>(h.compra.size() + h.venta.size()) != lineas || h.omitidas != 0) {
      std::fprintf(stderr, "el diario no se leyó entero\n");
      return 1;
    }

    t0 = Reloj::now();
    TVentanaHistorial ventana(ruta16, plataforma::RelojSistema());
    ventana.FijarRango(TVentanaHistorial::Rango::Todo);
    ventana.show();
    ventana.Recargar();
    const QPixmap dibujo = ventana.grab();  // a full paint of the window
    apertura.push_back(Ms(Reloj::now() - t0));
    puntos = ventana.PuntosCompra().size() + ventana.PuntosVenta().size();
    if (dibujo.isNull()) return 1;

    // As the program opens it: with the journal's bytes its window already holds.
    t0 = Reloj::now();
    TVentanaHistorial conBytes(ruta16, plataforma::RelojSistema());
    conBytes.TomarBytesDe([&]() -> std::optional<std::string_view> { return bytes; });
    conBytes.FijarRango(TVentanaHistorial::Rango::Todo);
    conBytes.show();
    conBytes.Recargar();
    const QPixmap otro = conBytes.grab();
    aperturaEnMemoria.push_back(Ms(Reloj::now() - t0));
    if (otro.isNull() || conBytes.PuntosCompra().size() + conBytes.PuntosVenta().size() != puntos)
      return 1;
  }
  Informar("análisis del texto ya leído (LeerHistorial)", analisis);
  Informar("lectura del diario (CargarHistorial)", lectura);
  Informar("apertura del gráfico, rango Todo (leer+dibujar)", apertura);
  Informar("apertura con los bytes que la ventana ya tiene (dibujar)", aperturaEnMemoria);
  Informar("movimiento del día (MovimientoDeVenta)", movimiento);
  std::printf("puntos dibujados: %zu de %ld\n", puntos, lineas);

  std::printf("memoria extra en el pico (VmHWM), leyendo el diario: %.1f MB\n",
              extraArchivo / 1024.0);
  std::printf("memoria extra en el pico (VmHWM), con los bytes que la ventana ya tiene: %.1f MB\n",
              extraEnMemoria / 1024.0);
  std::filesystem::remove_all(carpeta);
  return 0;
}
