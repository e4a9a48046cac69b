// The Windows program's entry: the load-time set-up, the single instance, the module,
// the main window and the message loop, and the orderly end.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

// True when this start must end at once: another instance holds the session's marker
// "Cambiolo", the marker could not be made at all, or another instance holds the data
// folder's. Takes the markers as its side effect.
bool OtraInstanciaActiva();

// The whole run; gives the process exit code.
int EjecutarProgramaWin(int comoMostrar);
