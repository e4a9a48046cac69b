/*
 * Sorts the command line into a single order. LeerLineaDeOrdenes walks the words once: the
 * program's own options are tried first, then the two lists of toolkit names, and a dashed word
 * found in none of them ends the walk as Desconocida. Toolkit options are only stepped over, and
 * argv is left unchanged for the toolkit to read.
 */
#include "programa/Opciones.h"

#include <algorithm>
#include <array>

namespace {

// QGuiApplication's and QApplication's documented options (the toolkit reads them with
// one dash or two); those that take a value take it as the next word or after "=".
constexpr std::array<std::string_view, 12> kQtConValor{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 6> kQtSinValor{"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "qmljsdebugger"};

bool Contiene(const auto& lista, std::string_view nombre) {
  return std::find(lista.begin(), lista.end(), nombre) != lista.end();
}

}  // namespace

LineaDeOrdenes LeerLineaDeOrdenes(int argc, const char* const* argv) {
  LineaDeOrdenes r;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    // The size is tested first because front() needs a word that is not empty.
    if (a.size() < 2 || a.front() != '-') continue;  // "-" and plain words: not options
    Orden propia = Orden::Programa;
    nucleo::OpcionEstado estado = nucleo::OpcionEstado::Ninguna;
    if (a == "--help" || a == "-h")
      propia = Orden::Ayuda;
    else if (a == "--version")
      propia = Orden::Version;
    else if ((estado = nucleo::LeerOpcionEstado(a)) != nucleo::OpcionEstado::Ninguna)
      propia = Orden::Estado;
    if (propia != Orden::Programa) {
      // A later option of ours changes nothing, but the walk goes on, so "--help --foo" still ends
      // as Desconocida.
      if (r.orden == Orden::Programa) {
        r.orden = propia;
        r.estado = estado;
      }
      continue;
    }
    std::string_view nombre = a.substr(a.starts_with("--") ? 2 : 1);
    const auto igual = nombre.find('=');
    const bool conIgual = igual != std::string_view::npos;
    // Without "=", igual is npos and the whole name stays; "--style=fusion" leaves "style".
    nombre = nombre.substr(0, igual);
    if (Contiene(kQtConValor, nombre)) {
      // In "-style --help" the second word is thus a value, not a request for help. When no word
      // follows, i passes the end and the loop stops.
      if (!conIgual) ++i;  // its value, which may start with a dash
      continue;
    }
    if (Contiene(kQtSinValor, nombre)) continue;
    // Drops any order found earlier and keeps the word as typed, with its dashes and any "=" part.
    return {Orden::Desconocida, nucleo::OpcionEstado::Ninguna, std::string(a)};
  }
  return r;
}

std::string_view TextoAyuda() {
  return "Uso: cambiolo [OPCIÓN]\n"
         "Sigue la cotización del dólar estadounidense en una página de cambio: muestra los\n"
         "precios de compra y de venta y anota cada cambio en memo.txt, en la carpeta de\n"
         "datos ($XDG_DATA_HOME/korvex, si no ~/.local/share/korvex). Sin opciones abre la\n"
         "ventana.\n"
         "\n"
         "  --estado        los últimos precios confirmados en una línea, para una barra\n"
         "                  de estado (no abre la ventana ni escribe nada)\n"
         "  --estado=json   lo mismo como un objeto JSON en una línea\n"
         "  -h, --help      muestra esta ayuda y termina\n"
         "  --version       muestra la versión y termina\n"
         "\n"
         "También acepta las opciones de Qt (-platform, -display, -style…).\n"
         "Códigos de salida: 0 bien; 1 sin precios o error; 2 opción desconocida.\n"
         "Más detalles: man cambiolo\n";
}
