/*
 * Passes the command line to EjecutarPrograma and exits with its code.
 */
#include "programa/qt/Programa.h"

int main(int argc, char** argv) {
  return EjecutarPrograma(argc, argv);
}
