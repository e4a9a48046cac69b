// The program's entry: load-time set-up, single instance, the application module and
// the main window, the message loop, and the tear-down in reverse order.
#pragma once

// True when the program must not go on: another instance holds the marker named after
// the application title, in this session or over the same data folder, or the
// session's marker could not be made.
bool OtraInstanciaActiva();

class QCoreApplication;
class QTranslator;

// Gives the toolkit's own texts (the file dialog, the text fields' context menus, the
// dialogs' buttons) in Spanish, as every window of the program speaks, whatever the
// user's language. The translator is the application's child; nothing when the
// translations are not installed.
QTranslator* CargarTraducciones(QCoreApplication& app);

// Runs the program; gives the process exit code.
int EjecutarPrograma(int argc, char** argv);
