// The main window's refresh cycle run many times over, fast: the window is built as
// the program builds it, its timer stopped, and its tick handler called directly, 60
// calls per refresh after the first, each refresh a real fetch from the address given.
// Prints the resident memory and open descriptors after the first refresh and at
// checkpoints up to the last, so that growth per refresh shows, and the longest time
// the window's thread was held without running its event loop while refreshing
// (measured by a zero-interval timer: the largest gap between two of its firings).
//
// Usage: bench_refrescos <address> [refreshes, default 1000]
// Runs with QT_QPA_PLATFORM=offscreen and fresh XDG folders, set by its caller; the CA
// to trust comes from SSL_CERT_FILE.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "comun/Funcion_u.h"
#include "cotizador/qt/Main_u.h"
#include "cotizador/http/ObtencionHttp.h"
#include "plataforma/texto.h"

using comun::CarpetaDatos;

namespace {

long RssKiB() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::strtol(linea.c_str() + 6, nullptr, 10);
  return -1;
}

long Descriptores() {
  long n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;  // the one the listing itself holds open
}

long LineasDiario(const std::u16string& texto) {
  long n = 0;
  for (char16_t c : texto) n += c == u'\n';
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "uso: %s <dirección> [actualizaciones]\n", argv[0]);
    return 2;
  }
  const long total = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000;
  if (total < 1) return 2;

  DependenciasMain dep;
  dep.carpetaDatos = CarpetaDatos();
  dep.carpetaAplicacion = plataforma::DesdeUtf8(std::filesystem::temp_directory_path().string());
  dep.direccion = plataforma::DesdeUtf8(argv[1]);
  dep.mostrarError = [](const QString& m) {
    std::fprintf(stderr, "error: %s\n", m.toLocal8Bit().constData());
  };
  dep.obtener = cotizador::http::ObtenerPorHttp();
  TMain ventana(std::move(dep));
  ventana.Timer1->stop();

  const long descriptoresAntes = Descriptores();
  const long rssAntes = RssKiB();
  std::printf("antes        rss_kib=%ld fds=%ld\n", rssAntes, descriptoresAntes);

  // The event loop's pulse: the largest gap between two firings is the longest hold.
  QElapsedTimer reloj;
  reloj.start();
  qint64 retencionMaximaNs = 0;
  QTimer pulso;
  pulso.setInterval(0);
  QObject::connect(&pulso, &QTimer::timeout, [&] {
    retencionMaximaNs = std::max(retencionMaximaNs, reloj.nsecsElapsed());
    reloj.restart();
  });
  pulso.start();

  long fallidas = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (long hechas = 0; hechas < total;) {
    // The first refresh comes on the first tick, each later one on the 60th.
    const int tics = hechas == 0 ? 1 : 60;
    for (int t = 0; t < tics; ++t) {
      reloj.restart();
      ventana.Timer1Timer();
      if (!ventana.Actualizando()) continue;
      QEventLoop bucle;
      QObject::connect(&ventana, &TMain::ActualizacionTerminada, &bucle, &QEventLoop::quit);
      bucle.exec();
    }
    ++hechas;
    if (ventana.lbStatus->text() == QStringLiteral("Error")) ++fallidas;
    if (hechas == 1 || hechas == 10 || hechas == 100 || hechas % 250 == 0 || hechas == total)
      std::printf("refresco %-4ld rss_kib=%ld fds=%ld\n", hechas, RssKiB(), Descriptores());
  }
  const double segundos =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::printf("refrescos=%ld fallidos=%ld lineas_diario=%ld segundos=%.2f por_refresco_ms=%.2f\n",
              total, fallidas, LineasDiario(ventana.Ciclo().Registro().TextoDiario()), segundos,
              1000.0 * segundos / static_cast<double>(total));
  std::printf("retencion_maxima_del_hilo_ms=%.2f\n", static_cast<double>(retencionMaximaNs) / 1e6);
  return fallidas == 0 ? 0 : 1;
}
