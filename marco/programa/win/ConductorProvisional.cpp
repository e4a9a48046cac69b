/*
 * Counts window ticks toward a retry of the journal lines not yet written, and at the close stores
 * the window's position and makes a last attempt at those lines. The constructor installs both
 * handlers, loads the journal and prices, and then puts the window back in its old place. Errors
 * in loading or in the position store are reported and the program goes on.
 */
#include "ConductorProvisional.h"

#include <climits>
#include <cstdio>

#include "Ventana.h"
#include "sonido.h"
#include "texto.h"

namespace {

constexpr char16_t kSubrutaPosicion[] = u"Main";
constexpr int kTicsEntreActualizaciones = 60;

}  // namespace

ConductorProvisional::ConductorProvisional(TMainWin& ventana, TMainWin::Eventos eventos,
                                           plataforma::AlmacenRegistro& almacen,
                                           std::u16string carpetaDatos)
    : ventana_(ventana),
      almacen_(almacen),
      registro_({std::move(carpetaDatos), plataforma::RelojSistema(),
                 plataforma::CrearReproductorSistema()},
                ventana) {
  // Both handlers capture `this`, so the driver must outlive the last tick or close the window
  // delivers.
  eventos.tic = [this] { Tic(); };
  eventos.cerrar = [this] { Cerrar(); };
  ventana_.FijarEventos(std::move(eventos));
  try {
    registro_.Cargar();
  } catch (const std::exception& e) {
    win32::ReportarFallo(plataforma::DesdeUtf8(e.what()));
  }
  RestaurarPosicion();
}

void ConductorProvisional::Tic() {
  ++partes_;
  // `total_` starts at 1, so the first tick completes the count at once; after that it takes 60,
  // and the pane shows 0 to 59 of 60.
  if (partes_ == total_) {
    // Where the refresh will run. Journal lines a full disk held back get a try.
    registro_.GrabarPendientes();
    partes_ = 0;
    total_ = kTicsEntreActualizaciones;
  }
  ventana_.FijarProgreso(partes_, total_);
}

void ConductorProvisional::Cerrar() {
  // Comes first because the normal path returns on the next line.
  GuardarPosicion();
  if (registro_.GrabarPendientes()) return;
  const auto& lineas = registro_.LineasPendientes();
  std::u16string mensaje = u"No se pudieron escribir " +
                           plataforma::DesdeUtf8(std::to_string(lineas.size())) +
                           u" líneas del diario en \"" + registro_.ArchivoDiario() +
                           u"\"; quedan copiadas en la salida de errores.";
  std::string salida = plataforma::AAnsi(mensaje) + "\n";
  for (const auto& l : lineas) salida += plataforma::AAnsi(l) + "\n";
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
  win32::ReportarFallo(mensaje);
}

void ConductorProvisional::RestaurarPosicion() {
  try {
    const int32_t x = almacen_.LeerEntero(kSubrutaPosicion, u"Left", INT32_MIN);
    const int32_t y = almacen_.LeerEntero(kSubrutaPosicion, u"Top", INT32_MIN);
    // INT32_MIN stands for a missing value, as negative coordinates are valid on a monitor left of
    // the main one. Half a pair moves nothing.
    if (x != INT32_MIN && y != INT32_MIN) ventana_.MoverA(POINT{x, y});
  } catch (const std::exception& e) {
    win32::ReportarFallo(plataforma::DesdeUtf8(e.what()));
  }
}

void ConductorProvisional::GuardarPosicion() {
  try {
    const POINT p = ventana_.Posicion();
    almacen_.EscribirEntero(kSubrutaPosicion, u"Left", p.x);
    almacen_.EscribirEntero(kSubrutaPosicion, u"Top", p.y);
  } catch (const std::exception& e) {
    win32::ReportarFallo(plataforma::DesdeUtf8(e.what()));
  }
}
