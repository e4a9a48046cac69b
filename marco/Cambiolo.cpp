/*
 * Builds QApplication before the window, which as a widget needs it, then returns the event loop's
 * exit code.
 */
#include <QApplication>

#include "Funcion_u.h"
#include "Main_u.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  DependenciasMain dep;
  dep.carpetaDatos = CarpetaDatos();
  dep.carpetaAplicacion = CarpetaAplicacion();
  dep.sonido = plataforma::CrearReproductorSistema();
  TMain w(std::move(dep));
  w.show();
  return app.exec();
}
