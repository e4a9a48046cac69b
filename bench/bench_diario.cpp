// The main window over the journal that its caller put in the data folder, in one
// process that starts as the program does: the time from the caller's start of this
// process until the window is shown and painted, the cost of each recorded price change
// (the settings file and the journal line, as the refresh records it), apart for the
// lines that cross a page boundary of the file with the bytes they wrote, and the
// resident memory after each step.
//
// Usage: bench_diario <start, seconds since the epoch> [recordings, default 200]
// Runs with QT_QPA_PLATFORM=offscreen and fresh XDG folders, set by its caller
// (bench/medir_diario.sh), which also puts memo.txt and Cambiolo.ini in place.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/estado_proceso.h"
#include "comun/Funcion_u.h"
#include "cotizador/qt/Main_u.h"
#include "cotizador/http/ObtencionHttp.h"
#include "plataforma/texto.h"

using comun::CarpetaDatos;
using cotizador::nucleo::Precio;

namespace {

double AhoraEpoca() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Notes when the journal box has been painted: the event loop's next turn comes after
// the paint and the flush of the whole window.
class Pintado : public QObject {
 public:
  bool visto = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) visto = true;
    return false;
  }
};

// Bytes this process has handed to write calls so far (/proc/self/io, wchar).
long EscritoPorElProceso() {
  std::ifstream io("/proc/self/io");
  std::string clave;
  long valor = 0;
  while (io >> clave >> valor)
    if (clave == "wchar:") return valor;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "uso: %s <inicio epoch> [grabaciones]\n", argv[0]);
    return 2;
  }
  const double inicio = std::strtod(argv[1], nullptr);
  const long grabaciones = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 200;
  QApplication app(argc, argv);

  DependenciasMain dep;
  dep.carpetaDatos = CarpetaDatos();
  dep.carpetaAplicacion = plataforma::DesdeUtf8(std::filesystem::temp_directory_path().string());
  dep.direccion = u"http://127.0.0.1:9/";
  dep.mostrarError = [](const QString& m) {
    std::fprintf(stderr, "error: %s\n", m.toLocal8Bit().constData());
  };
  dep.obtener = cotizador::http::ObtenerPorHttp();
  TMain ventana(std::move(dep));
  ventana.Timer1->stop();
  const double creada = AhoraEpoca();

  Pintado pintado;
  auto* caja = ventana.findChild<QAbstractScrollArea*>(QStringLiteral("Memo1"));
  if (!caja) return 3;
  caja->viewport()->installEventFilter(&pintado);
  ventana.show();
  while (!pintado.visto) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
  const double pintada = AhoraEpoca();
  std::printf("ventana_creada_ms=%.0f ventana_pintada_ms=%.0f rss_kib=%ld\n",
              (creada - inicio) * 1000, (pintada - inicio) * 1000, EstadoKib("VmRSS"));

  // Each recording is one change of a price, the buying and the selling one in turn, as
  // a refresh that finds it records it: the settings file, then the journal line. Their
  // lines differ in length, so that some cross a page boundary of memo.txt whatever
  // its size; those are counted apart too, with the bytes the recording wrote.
  std::vector<double> ms, cruces;
  long maximoEscritoCruce = 0;
  ms.reserve(static_cast<size_t>(grabaciones));
  const std::filesystem::path memo =
      std::filesystem::path(plataforma::Utf8(CarpetaDatos())) / "memo.txt";
  int32_t valores[] = {ventana.Ciclo().Registro().Compra(), ventana.Ciclo().Registro().Venta()};
  for (long i = 0; i < grabaciones; ++i) {
    const Precio precio = i % 2 ? Precio::Venta : Precio::Compra;
    int32_t& valor = valores[i % 2];
    valor += i % 4 < 2 ? 10 : -5;
    const auto antes = std::filesystem::file_size(memo);
    const long escritoAntes = EscritoPorElProceso();
    const auto t0 = std::chrono::steady_clock::now();
    ventana.Ciclo().Registro().Fijar(precio, valor);
    const double m =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ms.push_back(m);
    const auto despues = std::filesystem::file_size(memo);
    if (despues > antes && antes / 4096 != (despues - 1) / 4096) {
      cruces.push_back(m);
      maximoEscritoCruce = std::max(maximoEscritoCruce, EscritoPorElProceso() - escritoAntes);
    }
    QCoreApplication::processEvents();
  }
  if (!ms.empty()) {
    double suma = 0;
    for (double m : ms) suma += m;
    std::sort(ms.begin(), ms.end());
    const auto cuantil = [&ms](double q) {
      return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    };
    std::printf(
        "grabaciones=%zu mediana_ms=%.3f media_ms=%.3f p90_ms=%.3f p99_ms=%.3f maximo_ms=%.3f\n",
        ms.size(), cuantil(0.5), suma / static_cast<double>(ms.size()), cuantil(0.9), cuantil(0.99),
        ms.back());
  }
  if (!cruces.empty()) {
    std::sort(cruces.begin(), cruces.end());
    std::printf("cruces_de_pagina=%zu mediana_ms=%.3f maximo_ms=%.3f maximo_escrito_bytes=%ld\n",
                cruces.size(), cruces[cruces.size() / 2], cruces.back(), maximoEscritoCruce);
  }
  std::printf("despues rss_kib=%ld pico_kib=%ld\n", EstadoKib("VmRSS"), EstadoKib("VmHWM"));
  return 0;
}
