// The Windows journal box over a journal of ten million lines (or the number given), in the
// main window as the program shows it: memo.txt is written to a temporary folder, read as
// the program reads it (mapped) and shown; then the box is sent to its top, which reads the
// whole journal, back to its end, and scrolled a page at a time. Prints the wall time of
// each step, the line the box shows where it ends, and the working set after each; ends
// with code 1 when the first or the last line is not the one shown.
//
// Usage (under Wine, on a display): bench_vista_diario_win.exe [lines, default 10000000]
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/diario_largo.h"
#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/IndiceDiario.h"
#include "cotizador/win/MainWin.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

namespace {

using Reloj = std::chrono::steady_clock;

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

double MbEnUso() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof(c);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c))) return -1;
  return static_cast<double>(c.WorkingSetSize) / (1024.0 * 1024.0);
}

// Runs `paso`, paints the box and tells how long both took and what the box then holds.
template <class F>
void Medir(const char* que, TVistaDiarioWin& caja, F paso) {
  const auto t0 = Reloj::now();
  paso();
  RedrawWindow(caja.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  GdiFlush();
  Bombear();
  const double ms = std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
  std::printf("%-44s %9.1f ms   filas %9zu   en uso %7.1f MB\n", que, ms, caja.FilasTotales(),
              MbEnUso());
}

std::string Arriba(const TVistaDiarioWin& caja, int fila) {
  const int y =
      cotizador::nucleo::presentacion::kMargenDiario + fila * caja.AltoFila() + caja.AltoFila() / 2;
  const auto linea = caja.LineaEn(y);
  return linea ? plataforma::Utf8(caja.TextoLinea(*linea)) : "<ninguna>";
}

}  // namespace

int main(int argc, char** argv) {
  const long lineas = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10'000'000;
  if (lineas < 2) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{
      sizeof(icc), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);

  const auto carpeta = std::filesystem::temp_directory_path() /
                       ("bench-diario-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(carpeta);
  const auto ruta = carpeta / "memo.txt";
  std::string primera, ultima;
  {
    const std::string texto = DiarioLargo(lineas, 60 * 24 * 400);
    primera = texto.substr(0, texto.find('\r'));
    const size_t fin = texto.size() - 2;  // the last line's CR
    const size_t inicio = texto.rfind('\n', fin - 1) + 1;
    ultima = texto.substr(inicio, fin - inicio);
    std::ofstream(ruta, std::ios::binary) << texto;
    std::printf("diario: %ld líneas, %.1f MB\n", lineas, static_cast<double>(texto.size()) / 1e6);
  }

  TMainWin ventana(u"Cotización del dólar");
  ventana.Mostrar();
  Bombear();
  TVistaDiarioWin& caja = ventana.Memo1;
  cotizador::nucleo::Diario diario;
  Medir("leído y mostrado, su final a la vista", caja, [&] {
    diario.Cargar(std::move(plataforma::LeerVersion(ruta.u16string()).bytes));
    ventana.MostrarDiario(diario);
  });
  const int ultimaFila = static_cast<int>(caja.FilasEnVista()) - 2;  // above the empty one
  const bool finBien = Arriba(caja, ultimaFila) == ultima;
  Medir("al principio (lee el diario entero)", caja,
        [&] { SendMessageW(caja.Hwnd(), WM_VSCROLL, SB_TOP, 0); });
  const bool principioBien = Arriba(caja, 0) == primera;
  std::printf("primera línea a la vista: %s\n", Arriba(caja, 0).c_str());
  Medir("de vuelta al final", caja, [&] { SendMessageW(caja.Hwnd(), WM_VSCROLL, SB_BOTTOM, 0); });
  std::printf("última línea a la vista: %s\n", Arriba(caja, ultimaFila).c_str());
  Medir("1.000 páginas hacia arriba, pintada cada una", caja, [&] {
    for (int i = 0; i < 1000; ++i) {
      SendMessageW(caja.Hwnd(), WM_VSCROLL, SB_PAGEUP, 0);
      UpdateWindow(caja.Hwnd());
    }
  });
  Medir("una línea agregada", caja, [&] {
    diario.Agregar(u"15/03 09:00 VENTA 1050 -> 1060");
    ventana.AgregarAlDiario(diario, u"");
  });

  ventana.Cerrar();
  Bombear();
  std::error_code ec;
  std::filesystem::remove_all(carpeta, ec);
  if (!finBien || !principioBien) {
    std::printf("FALLO: %s\n", finBien ? "la primera línea no se ve" : "la última línea no se ve");
    return 1;
  }
  return 0;
}
