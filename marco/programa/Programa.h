// The program's entry: load-time set-up, single instance, the application module and
// the main window, the message loop, and the tear-down in reverse order.
#pragma once

// True when the program must not go on: another instance holds the marker named after
// the application title, or the marker could not be made.
bool OtraInstanciaActiva();

// Runs the program; gives the process exit code.
int EjecutarPrograma(int argc, char** argv);
