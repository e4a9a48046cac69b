/*
 * Turns the command line into one question, and that question into an answer made of output text,
 * error text and an exit code, without writing to a stream itself. LeerLineaDeOrdenes reduces the
 * arguments to a LineaDeOrdenes; Responder then takes that and either builds the text here or
 * hands the state summary and the page trial to their own functions. Both are told the Sistema,
 * because the toolkit's options are accepted, and mentioned in the help, on Linux only.
 */
#include "programa/nucleo/Opciones.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"
#include "programa/nucleo/Arranque.h"
#include "programa/nucleo/Prueba.h"
#include "version_cambiolo.h"

namespace programa::nucleo {

namespace {

// QGuiApplication's and QApplication's documented options (the toolkit reads them with
// one dash or two); those that take a value take it as the next word or after "=".
constexpr std::array<std::string_view, 12> kQtConValor{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
constexpr std::array<std::string_view, 6> kQtSinValor{"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "qmljsdebugger"};

// A template, since the two lists are arrays of different sizes and so of different types.
bool Contiene(const auto& lista, std::string_view nombre) {
  return std::find(lista.begin(), lista.end(), nombre) != lista.end();
}

}  // namespace

LineaDeOrdenes LeerLineaDeOrdenes(int argc, const char* const* argv, Sistema sistema) {
  const bool delToolkit = sistema == Sistema::Linux;
  LineaDeOrdenes r;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Must come before the dash test below, or "--" itself would end up as an unknown option.
    if (a == "--") break;
    if (a.size() < 2 || a.front() != '-') continue;  // "-" and plain words: not options
    Orden propia = Orden::Programa;
    ::cotizador::nucleo::OpcionEstado estado = ::cotizador::nucleo::OpcionEstado::Ninguna;
    if (a == "--help" || a == "-h")
      propia = Orden::Ayuda;
    else if (a == "--version")
      propia = Orden::Version;
    else if (a == "--probar" || a.starts_with("--probar="))
      propia = Orden::Probar;
    else if ((estado = ::cotizador::nucleo::LeerOpcionEstado(a)) !=
             ::cotizador::nucleo::OpcionEstado::Ninguna)
      propia = Orden::Estado;
    if (propia != Orden::Programa) {
      // Only the first of our options is kept, but the scan goes on: "--version --help" gives
      // Version, while "--version --nada" still ends as Desconocida.
      if (r.orden == Orden::Programa) {
        r.orden = propia;
        r.estado = estado;
        // "--probar" has 8 characters and the address starts after the "=", at index 9. A bare
        // "--probar=" gives an empty address, the same as "--probar".
        if (propia == Orden::Probar && a.size() > 8) r.direccion = std::string(a.substr(9));
      }
      continue;
    }
    std::string_view nombre = a.substr(a.starts_with("--") ? 2 : 1);
    // Without "=" the position is npos and the substr below keeps the whole name; "--style=x" is
    // looked up as "style".
    const auto igual = nombre.find('=');
    const bool conIgual = igual != std::string_view::npos;
    nombre = nombre.substr(0, igual);
    if (delToolkit && Contiene(kQtConValor, nombre)) {
      // In "-platform --help" the second word is thus a value and asks for no help. When the value
      // is missing at the end, i passes argc and the loop simply stops.
      if (!conIgual) ++i;  // its value, which may start with a dash
      continue;
    }
    if (delToolkit && Contiene(kQtSinValor, nombre)) continue;
    // Drops whatever an earlier option had set in r, and keeps the argument as typed, dashes and
    // "=" included.
    return {Orden::Desconocida, ::cotizador::nucleo::OpcionEstado::Ninguna, std::string(a), {}};
  }
  return r;
}

// The options and exit codes told here are those LeerLineaDeOrdenes and Responder work with, so a
// change there needs one here.
std::string TextoAyuda(Sistema sistema) {
  const bool linux = sistema == Sistema::Linux;
  std::string t =
      "Uso: cambiolo [OPCIÓN]\n"
      "Sigue la cotización del dólar estadounidense en una página de cambio: muestra los\n"
      "precios de compra y de venta y anota cada cambio en memo.txt, en la carpeta de\n";
  t += linux ? "datos ($XDG_DATA_HOME/korvex, si no ~/.local/share/korvex). Sin opciones abre la\n"
               "ventana.\n"
             : "datos (%LOCALAPPDATA%\\korvex). Sin opciones abre la ventana.\n";
  t += "\n"
       "  --estado        los últimos precios confirmados en una línea, para una barra\n"
       "                  de estado (no abre la ventana ni escribe nada)\n"
       "  --estado=json   lo mismo como un objeto JSON en una línea\n"
       "  --probar[=DIRECCIÓN]\n"
       "                  trae una vez la página (sin DIRECCIÓN, la que está en uso) y\n"
       "                  muestra los precios que da o qué marca le falta; no guarda nada\n"
       "  -h, --help      muestra esta ayuda y termina\n"
       "  --version       muestra la versión y termina\n"
       "\n";
  if (linux) t += "También acepta las opciones de Qt (-platform, -display, -style…).\n";
  t += "Códigos de salida: 0 bien; 1 sin precios (salvo con --estado=json) o error; 2 opción\n"
       "desconocida o dirección que no es http:// ni https://.\n";
  if (linux) t += "Más detalles: man cambiolo\n";
  return t;
}

namespace {

// An argument as typed, kept to one line of a terminal: a control character (a line
// break, an escape sequence) shows as "?".
std::string SinControles(std::string texto) {
  // The cast keeps bytes from 0x80 up out of the test where char is signed, so accented letters in
  // UTF-8 stay whole.
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return texto;
}

// The other quotes the user follows, in the user's order: only read from the store,
// which a status bar's question never writes. None when it cannot be read.
std::vector<std::u16string> NombresOtras() {
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\" + std::u16string(kNombrePrograma));
  std::vector<std::u16string> r;
  for (const auto& c : ::cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones)
    r.push_back(c.nombre);
  return r;
}

}  // namespace

// For Orden::Programa there is nothing to answer and a default Respuesta comes back, so a caller
// tells that case by linea.orden and not by the result.
Respuesta Responder(const LineaDeOrdenes& linea, Sistema sistema, const std::u16string& carpeta,
                    const plataforma::Reloj& reloj,
                    const ::cotizador::nucleo::FuncionObtener& obtener) {
  switch (linea.orden) {
    case Orden::Ayuda:
      return {TextoAyuda(sistema), "", 0};
    case Orden::Version:
      return {"cambiolo " CAMBIOLO_VERSION "\n", "", 0};
    case Orden::Desconocida:
      return {"",
              "cambiolo: opción desconocida: " + SinControles(linea.desconocida) +
                  " (pruebe «cambiolo --help»)\n",
              2};
    case Orden::Estado: {
      // The store is opened for this question only; the other cases never call NombresOtras.
      const ::cotizador::nucleo::RespuestaEstado r =
          ::cotizador::nucleo::ResponderEstado(linea.estado, carpeta, reloj, NombresOtras());
      return {plataforma::Utf8(r.salida), plataforma::Utf8(r.error), r.codigo};
    }
    case Orden::Probar:
      return ResponderPrueba(linea.direccion, obtener);
    case Orden::Programa:
      break;
  }
  return {};
}

}  // namespace programa::nucleo
