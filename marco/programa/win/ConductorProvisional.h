// What drives the Win32 window until the refresh cycle of the core drives it: the
// journal and the last known prices loaded and recorded through RegistroPrecios, the
// tick counted on the progress pane, the window's place kept under "Main". This build
// has no page fetch, so a completed count starts the next one and fetches nothing.
#pragma once

#include "MainWin.h"
#include "RegistroPrecios.h"
#include "almacen_registro.h"

class ConductorProvisional {
 public:
  // Takes the window's tick and close; `eventos` brings the entry's own (the regional
  // change, the end of the window), which stay when the cycle replaces this driver.
  ConductorProvisional(TMainWin& ventana, TMainWin::Eventos eventos,
                       plataforma::AlmacenRegistro& registro, std::u16string carpetaDatos);

 private:
  void Tic();
  void Cerrar();
  void RestaurarPosicion();
  void GuardarPosicion();

  TMainWin& ventana_;
  plataforma::AlmacenRegistro& almacen_;
  RegistroPrecios registro_;
  int partes_ = 0;
  int total_ = 1;
};
