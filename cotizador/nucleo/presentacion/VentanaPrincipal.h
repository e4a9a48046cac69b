// What the main window and the tray show, and what the user's input there means, for
// any front: texts, their order, colours as RGB numbers, places in 96-DPI pixels. A
// front measures text, draws and forwards; the rules here are the same for all.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/TextoPrecio.h"
#include "cotizador/nucleo/presentacion/Geometria.h"

namespace cotizador::nucleo::presentacion {

// ---- The window's own texts and colours ----

inline constexpr std::u16string_view kTituloCompra = u"COMPRA";
inline constexpr std::u16string_view kTituloVenta = u"VENTA";
inline constexpr std::u16string_view kCredito = u"Desarrollado por korvex";
// The program's name as the desktop shows it: the alerts' sender, the tray's first tooltip.
inline constexpr std::u16string_view kNombreAplicacion = u"Cambiolo";
// The tray icon's tooltip before any price.
inline constexpr std::u16string_view kTooltipInicial = kNombreAplicacion;

inline constexpr Rgb kFondo = 0xffffff;
inline constexpr Rgb kColorTexto = 0x000000;
// Prices no longer current: a light grey, so the stale value is still readable.
inline constexpr Rgb kColorPrecioVencido = 0xa0a0a0;
// The line under the prices: a grey that stays readable on white; red while journal
// lines wait in memory, since a kill would lose them.
inline constexpr Rgb kColorLinea = 0x5a5a5a;
inline constexpr Rgb kColorLineaPendientes = 0xb00000;
// The prices' drop shadow.
inline constexpr Rgb kColorSombra = 0x808080;

// How a price reads: "$" and the number, "—" when it is not known.
using cotizador::nucleo::TextoPrecio;

// The names a screen reader gives the window and its parts.
struct NombresAcceso {
  std::u16string_view ventana = kNombreAplicacion;
  std::u16string_view descripcion = u"Cotización del dólar: compra, venta y diario de cambios";
  std::u16string_view logo = u"Logotipo de Cambiolo";
  std::u16string_view panelCompra = u"Compra";
  std::u16string_view panelVenta = u"Venta";
  std::u16string_view precioCompra = u"Precio de compra";
  std::u16string_view precioVenta = u"Precio de venta";
  std::u16string_view confirmacion = u"Confirmación de los precios";
  std::u16string_view estado = u"Estado de la actualización";
  std::u16string_view diario = u"Diario de cambios de precio";
  std::u16string_view descripcionDiario =
      u"Cada cambio de precio anotado, el más reciente al final";
  std::u16string_view barra = u"Barra de estado";
  std::u16string_view progreso = u"Tiempo hasta la próxima actualización";
};
inline constexpr NombresAcceso kNombres{};

// ---- The line under the prices ----

struct PartesLinea {
  // "Confirmados a las 14:32", "Sin confirmar desde 14:32" once the prices are grey, or
  // empty.
  std::u16string confirmado;
  std::u16string movimiento;     // the selling price's move, or empty
  std::u16string pendientes;     // journal lines waiting for the file, or empty
  std::u16string archivoDiario;  // the journal file, named in the warning's tooltip
  std::u16string motivo;         // why grey prices are not confirmed, in a few words, or empty
};

struct Linea {
  std::u16string texto;
  std::u16string tooltip;  // empty: none
  Rgb color = kColorLinea;
  bool operator==(const Linea&) const = default;
};

// The confirmation, the reason, the move and the warning, joined by " · ". The line
// always fits (`cabe`, the front's measure of the line's width): where the whole does
// not, the move gives way first (it is in the tray's tooltip and the alert too), then
// the reason, then the confirmation, each shortened with "…" while a letter of it fits
// and left out after that, and the tooltip holds what gave way in full. The warning of
// waiting lines never gives way, and its tooltip names the journal file.
Linea ComponerLinea(const PartesLinea& partes,
                    const std::function<bool(std::u16string_view)>& cabe);

// ---- Menus ----

enum class Accion {
  Actualizar,
  Preferencias,
  Historial,
  Cotizaciones,  // the "Cotizaciones" window, offered once other quotes are followed
  Calculadora,
  AcercaDe,
  Mostrar,
  Salir,
  Copiar,
  SeleccionarTodo,
  Separador
};

struct EntradaMenu {
  Accion accion;
  // Empty for a separator. The letter after "&" is the entry's access key, as both
  // toolkits mark it ("&&" for an "&" itself).
  std::u16string_view texto;
  std::u16string_view atajo;  // the key shown beside it, or empty
  bool operator==(const EntradaMenu&) const = default;
};

// The window's context menu, in order; `conCotizaciones`: other quotes are followed,
// and "Cotizaciones…" follows "Historial…". Without them the menus are as they were.
const std::vector<EntradaMenu>& MenuVentana(bool conCotizaciones = false);
// The journal box's: its own entries, then the window's.
const std::vector<EntradaMenu>& MenuDiario(bool conCotizaciones = false);
// The tray icon's menu, in order.
const std::vector<EntradaMenu>& MenuBandeja(bool conCotizaciones = false);
// An entry's text with its access key, for a front that names its actions once.
std::u16string_view TextoDe(Accion accion);
// A text with its access key's mark taken out: "Acerca &de" reads "Acerca de".
std::u16string SinAcceso(std::u16string_view texto);

// ---- "Acerca de" ----

struct TextosAcercaDe {
  std::u16string titulo;  // the box's caption
  std::u16string nombre;  // in bold, with the version after it
  std::u16string version;
  std::u16string descripcion;  // a paragraph
  std::u16string credito;      // a paragraph
  std::u16string datos;        // where the program keeps its files
  std::u16string pagina;       // the quote page in use, without any credentials in it
};
TextosAcercaDe AcercaDe(std::u16string_view version, std::u16string_view carpetaDatos,
                        std::u16string_view pagina);

// ---- Closing and the window's place ----

enum class AlCerrar { Terminar, OcultarEnBandeja };
// Only the user's own close (the frame's button, Alt+F4) can leave the program in the
// tray, and only when the user chose that and a tray is there to come back from: the
// tray's "Salir" and an end asked from outside always end it.
AlCerrar DecidirCierre(bool delUsuario, bool seguirEnBandeja, bool hayBandeja);

enum class AlPulsarBandeja { Mostrar, Ocultar };
// A click on the tray icon shows the window that is not on show (hidden, or minimised)
// and hides again the one that is, as a second click on a taskbar button does; the
// menu's "Mostrar" and a click on an alert only ever show it.
AlPulsarBandeja DecidirPulsacionBandeja(bool visible, bool minimizada);

// A later start the running program hears of (the instance's marker refused it): a
// window hidden in the tray is shown, or the user would take the program for gone;
// otherwise nothing, as a second start never does anything else (the window is there to
// be found).
enum class AnteOtroArranque { Nada, MostrarVentana };
AnteOtroArranque DecidirOtroArranque(bool ocultaEnBandeja);

// Where the frame goes, given the place it was kept at (its top-left corner and its size
// now) and the screens' usable areas: there when every part of it lies on some screen;
// moved inside the screen it overlaps most, as little as it takes, when part of it
// would be outside every screen (a screen now smaller, or scaled); nothing when no part
// of it lies on any (a screen no longer attached), and the desktop then places it.
std::optional<Rectangulo> LugarDeLaVentana(const Rectangulo& guardado,
                                           const std::vector<Rectangulo>& pantallas);

}  // namespace cotizador::nucleo::presentacion
