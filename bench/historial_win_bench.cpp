// The Windows history window opening over a long journal, as historial_bench.cpp does
// for the Linux one: a memo.txt of 1,000,000 lines is written to a temporary folder,
// then read and drawn as the window does at every opening, five times over. Prints the
// median and the slowest wall time of the parse of text already in memory, of the
// reading of the file with it, of the whole opening (read, thin to the chart's columns,
// show and paint the "Todo" range, a new window each time as the Linux bench makes it),
// of the same with the bytes the main window holds, of an opening of the window kept
// from the one before (as the program reopens it), and of one paint of the chart alone;
// then the peak working set an opening adds.
//
// Usage (under Wine, on a display): bench_historial_win.exe [lines, default 1000000]
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>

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
#include "cotizador/nucleo/Historial.h"
#include "cotizador/win/HistorialWin.h"
#include "plataforma/archivos.h"

using cotizador::nucleo::CargarHistorial;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::MinutoDe;

namespace {

using Reloj = std::chrono::steady_clock;

double Ms(Reloj::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Informar(const char* que, std::vector<double> tiempos) {
  std::sort(tiempos.begin(), tiempos.end());
  std::printf("%-58s mediana %8.1f ms   máximo %8.1f ms\n", que, tiempos[tiempos.size() / 2],
              tiempos.back());
}

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// An opening as the program makes it, painted whole before it returns; the points drawn.
size_t Abrir(const std::u16string& ruta, std::optional<std::string_view> bytes) {
  THistorialWin ventana(ruta, plataforma::RelojSistema());
  if (bytes) ventana.TomarBytesDe([bytes] { return bytes; });
  ventana.FijarRango(THistorialWin::Rango::Todo);
  ventana.Abrir();
  RedrawWindow(ventana.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  Bombear();
  return ventana.Modelo().PuntosCompra().size() + ventana.Modelo().PuntosVenta().size();
}

// The peak working set that `abrir` adds over the working set before it. The system
// keeps one peak for the process's life, so this tells only an opening that reaches a
// new peak (the first ones, taken first); -1 for one that stays under an earlier peak.
template <typename F>
long PicoExtraKb(F&& abrir) {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof(c);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c))) return -1;
  const SIZE_T antes = c.WorkingSetSize, picoAntes = c.PeakWorkingSetSize;
  abrir();
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c)) ||
      c.PeakWorkingSetSize <= picoAntes)
    return -1;
  return static_cast<long>((c.PeakWorkingSetSize - antes) / 1024);
}

void InformarMemoria(const char* que, long kb) {
  if (kb < 0)
    std::printf("memoria extra en el pico (PeakWorkingSetSize), %s: bajo un pico anterior\n", que);
  else
    std::printf("memoria extra en el pico (PeakWorkingSetSize), %s: %.1f MB\n", que, kb / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const long lineas = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  if (lineas < 1) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  const auto carpeta = std::filesystem::temp_directory_path() /
                       ("bench-historial-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(carpeta);
  const auto ruta = carpeta / "memo.txt";
  {
    // Ending now, as the file's modification time says.
    const std::string texto = DiarioLargo(lineas, MinutoDe(plataforma::RelojSistema()->Ahora()));
    std::ofstream(ruta, std::ios::binary) << texto;
    std::printf("diario: %ld líneas, %.1f MB\n", lineas, texto.size() / 1e6);
  }
  const std::u16string ruta16 = ruta.u16string();
  const std::string bytes = plataforma::LeerBytes(ruta16);

  // Taken first, while no freed memory is kept in the process for later use; the first
  // opening also bears the one-time cost of a first window (classes, fonts).
  const long extraEnMemoria = PicoExtraKb([&] { Abrir(ruta16, bytes); });
  const long extraArchivo = PicoExtraKb([&] { Abrir(ruta16, std::nullopt); });

  std::vector<double> analisis, lectura, apertura, aperturaEnMemoria, pintura;
  size_t puntos = 0;
  for (int vuelta = 0; vuelta < 5; ++vuelta) {
    auto t0 = Reloj::now();
    const Historial enMemoria = LeerHistorial(bytes, plataforma::RelojSistema()->Ahora());
    analisis.push_back(Ms(Reloj::now() - t0));

    t0 = Reloj::now();
    const Historial h = CargarHistorial(ruta16, plataforma::RelojSistema()->Ahora());
    lectura.push_back(Ms(Reloj::now() - t0));
    if (static_cast<long>(h.compra.size() + h.venta.size()) != lineas || h.omitidas != 0) {
      std::fprintf(stderr, "el diario no se leyó entero\n");
      return 1;
    }

    t0 = Reloj::now();
    puntos = Abrir(ruta16, std::nullopt);
    apertura.push_back(Ms(Reloj::now() - t0));

    // As the program opens it: with the journal's bytes its window already holds.
    t0 = Reloj::now();
    if (Abrir(ruta16, bytes) != puntos) return 1;
    aperturaEnMemoria.push_back(Ms(Reloj::now() - t0));
  }
  std::vector<double> reapertura;
  {
    // The window made once and opened again, as the program keeps it between openings:
    // hidden by its close, then read and painted afresh.
    THistorialWin ventana(ruta16, plataforma::RelojSistema());
    ventana.TomarBytesDe([&]() -> std::optional<std::string_view> { return bytes; });
    ventana.FijarRango(THistorialWin::Rango::Todo);
    ventana.Abrir();
    Bombear();
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
      SendMessageW(ventana.Hwnd(), WM_CLOSE, 0, 0);
      Bombear();
      const auto t0 = Reloj::now();
      ventana.Abrir();
      RedrawWindow(ventana.Hwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      GdiFlush();
      reapertura.push_back(Ms(Reloj::now() - t0));
    }
  }
  {
    // The chart alone, painted again as a resize or a moved readout paints it.
    THistorialWin ventana(ruta16, plataforma::RelojSistema());
    ventana.TomarBytesDe([&]() -> std::optional<std::string_view> { return bytes; });
    ventana.FijarRango(THistorialWin::Rango::Todo);
    ventana.Abrir();
    Bombear();
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
      const auto t0 = Reloj::now();
      RedrawWindow(ventana.Grafico.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      GdiFlush();
      pintura.push_back(Ms(Reloj::now() - t0));
    }
  }
  Informar("análisis del texto ya leído (LeerHistorial)", analisis);
  Informar("lectura del diario (CargarHistorial)", lectura);
  Informar("apertura de la ventana, rango Todo (leer+dibujar)", apertura);
  Informar("apertura con los bytes que la ventana ya tiene (dibujar)", aperturaEnMemoria);
  Informar("reapertura de la ventana ya hecha, con los bytes", reapertura);
  Informar("una pintura del gráfico (GDI, doble búfer)", pintura);
  std::printf("puntos dibujados: %zu de %ld\n", puntos, lineas);
  InformarMemoria("leyendo el diario", extraArchivo);
  InformarMemoria("con los bytes que la ventana ya tiene", extraEnMemoria);
  std::filesystem::remove_all(carpeta);
  return 0;
}
