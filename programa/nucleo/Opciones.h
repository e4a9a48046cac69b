// The command line's own questions (--help, --version, --estado), answered before any
// toolkit, the set-up, the data folder or the instance marker are touched; the same for
// both systems' entries.
#pragma once

#include <string>
#include <string_view>

#include "cotizador/nucleo/ResumenEstado.h"
#include "plataforma/reloj.h"

namespace programa::nucleo {

enum class Orden { Programa, Ayuda, Version, Estado, Desconocida };

struct LineaDeOrdenes {
  Orden orden = Orden::Programa;
  ::cotizador::nucleo::OpcionEstado estado = ::cotizador::nucleo::OpcionEstado::Ninguna;
  std::string desconocida;  // the first option not known, for Desconocida
};

// The system whose entry reads the line: on Linux the toolkit's own options are taken
// too; the Windows program has no toolkit to take them.
enum class Sistema { Linux, Windows };

// The first of --help, --version or --estado[=…] decides; an option that is neither
// ours nor one the toolkit documents (-platform, -style, -display…, with one dash or
// two, on Linux) makes the whole line Desconocida, wherever it stands. Words without a
// dash are left alone, and "--" ends the options. UTF-8 arguments.
LineaDeOrdenes LeerLineaDeOrdenes(int argc, const char* const* argv,
                                  Sistema sistema = Sistema::Linux);

// The usage text for --help, in Spanish, ending with a line break.
std::string TextoAyuda(Sistema sistema = Sistema::Linux);

// What a question of the line prints (UTF-8) and its exit code.
struct Respuesta {
  std::string salida, error;
  int codigo = 0;
};
// The answer to Ayuda, Version or Desconocida; Estado reads the data folder `carpeta`
// at `reloj`'s time. Not for Programa.
Respuesta Responder(const LineaDeOrdenes& linea, Sistema sistema, const std::u16string& carpeta,
                    const plataforma::Reloj& reloj);

}  // namespace programa::nucleo
