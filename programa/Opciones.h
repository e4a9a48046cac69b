// The command line's own questions (--help, --version, --estado), answered before the
// toolkit, the set-up, the data folder or the instance marker are touched.
#pragma once

#include <string>
#include <string_view>

#include "cotizador/nucleo/ResumenEstado.h"

enum class Orden { Programa, Ayuda, Version, Estado, Desconocida };

struct LineaDeOrdenes {
  Orden orden = Orden::Programa;
  nucleo::OpcionEstado estado = nucleo::OpcionEstado::Ninguna;
  std::string desconocida;  // the first option not known, for Desconocida
};

// The first of --help, --version or --estado[=…] decides; an option that is neither
// ours nor one the toolkit documents (-platform, -style, -display…, with one dash or
// two) makes the whole line Desconocida, wherever it stands. Words without a dash are
// left alone, as before, and "--" ends the options.
LineaDeOrdenes LeerLineaDeOrdenes(int argc, const char* const* argv);

// The usage text for --help, in Spanish, ending with a line break.
std::string_view TextoAyuda();
