// The load-time set-up: what runs once per process before anything else of the
// program. Its first half fixes the folders and forces the regional settings, its
// second the program's own decimal separator.
#pragma once

#include <string>

namespace comun {

// Runs once at process start. Fixes the application folder and the data folder (the
// latter created when missing), then writes the forced regional settings: decimal
// point ".", thousands separator ",", time format "HH:mm:ss" and list separator ";"
// for the system default locale and for the current user, every start, whatever they
// hold. Throws the error of CarpetaDatos, or plataforma::Error with the text of the
// first setting that cannot be written; the settings after it are not attempted and
// those before it stay written. With `ajustarRegional` false (the user's choice in the
// preferences) the regional settings are neither written nor read: only the folders.
void InicializarFuncion(bool ajustarRegional);
void InicializarFuncion();  // the described start: with the regional settings

// The folder values fixed by InicializarFuncion; empty before it has run.
const std::u16string& CarpetaAplicacionFijada();
const std::u16string& CarpetaDatosFijada();

// Sets the program's own decimal separator to ".", whatever the regional settings held.
void InicializarDefines();

// The whole load-time set-up, once per process before anything else of the program:
// InicializarFuncion, then InicializarDefines. A failure of the first is raised and
// the second is not run. The program's own decimal point does not depend on
// `ajustarRegional`: it is the program's, not the system's.
void ConfiguracionDeCarga(bool ajustarRegional);
void ConfiguracionDeCarga();  // the described start: with the regional settings

}  // namespace comun
