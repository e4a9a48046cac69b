/*
 * Starts the Windows program, passing the show mode in and the exit code out.
 */
#include "programa/win/ProgramaWin.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int comoMostrar) {
  return EjecutarProgramaWin(comoMostrar);
}
