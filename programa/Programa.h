// The program's entry: load-time set-up, single instance, the application module and
// the main window, the message loop, and the tear-down in reverse order.
#pragma once

// True when the program must not go on: another instance holds the marker named after
// the application title, in this session or over the same data folder, or the
// session's marker could not be made.
bool OtraInstanciaActiva();

// Runs the program; gives the process exit code.
int EjecutarPrograma(int argc, char** argv);
