// The Windows program's entry: the load-time set-up, the single instance, the module,
// the main window and the message loop, and the orderly end.
#pragma once

#include <windows.h>

#include "marco/win/KVDialogoWin.h"
#include "plataforma/almacen_registro.h"

// The application module of the Windows program: the settings store rooted at the
// program's key and the styled message dialogs. The heartbeat, the log and the image
// list are the Qt module's still (marco/KVAplicacion_u).
class TAplicacionWin {
 public:
  TAplicacionWin();
  plataforma::AlmacenRegistro Registry;
  win32::TDialogosWin Dialogos;
};

// True when this start must end at once: another instance holds the session's marker
// "Cambiolo", the marker could not be made at all, or another instance holds the data
// folder's. Takes the markers as its side effect.
bool OtraInstanciaActiva();

// The whole run; gives the process exit code.
int EjecutarProgramaWin(int comoMostrar);
