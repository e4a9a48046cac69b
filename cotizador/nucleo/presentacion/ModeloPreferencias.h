// The preferences dialog without a toolkit: its rows and every text it shows, the values
// its fields start with (from the application store and the session's entry), the
// checks of what the user typed with their messages, and the saving. A window builds
// its controls from Filas(), keeps `campos` up to date as the user edits, and shows the
// message Aceptar() answers; it decides nothing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/presentacion/EdicionCotizaciones.h"
#include "plataforma/inicio_sesion.h"

namespace plataforma {
class AlmacenRegistro;
}
namespace cotizador::nucleo {
class ProbadorPagina;
}

namespace cotizador::nucleo::presentacion {

// What the dialog offers beyond the store depends on the desktop it runs on.
struct OpcionesPreferencias {
  // A tray is there to come back from: "Al cerrar, seguir en la bandeja" can work.
  bool hayBandeja = false;
  // What starts with the session; none: the option is not offered here.
  std::optional<plataforma::ProgramaInicio> inicio;
  // "Probar" beside the address: the program's page fetch, and how its result comes back
  // to the dialog's thread. Without both the button is not offered.
  cotizador::nucleo::FuncionObtener obtener = {};
  cotizador::nucleo::EncolarEnDueno encolar = {};
};

// This program as the session would start it: the installed desktop entry's id and the
// running program file; nothing where the system cannot start programs with the
// session from here.
std::optional<plataforma::ProgramaInicio> InicioDeCambiolo();

inline constexpr std::u16string_view kTituloPreferencias = u"Preferencias";
inline constexpr std::u16string_view kTextoAceptar = u"Aceptar";
inline constexpr std::u16string_view kTextoCancelar = u"Cancelar";
inline constexpr std::u16string_view kNombreBotonesPreferencias = u"Aceptar o cancelar";
// The address field's least width, in 96-DPI pixels: a usual address fits.
inline constexpr int kAnchoMinimoDireccion = 320;

// The dialog's controls.
enum class Control {
  Direccion,        // text: the quote page address
  Probar,           // button beside the address: does that page serve the prices?
  Prueba,           // note under the address: what "Probar" found
  Entorno,          // note: $CAMBIOLO_URL overrides the address
  Periodo,          // list: minutes between refreshes
  Avisos,           // box: desktop alerts on a change
  Umbral,           // text: the least move, in %
  Niveles,          // text: prices whose crossing alerts
  InicioSesion,     // box: start with the session
  SeguirEnBandeja,  // box: closing leaves the program in the tray
  AjustarRegional,  // box: each start writes the fixed regional settings
};

// One row of the dialog's form, as Filas() gives them top to bottom.
struct FilaPreferencias {
  Control control = Control::Direccion;
  std::u16string etiqueta;    // in the form's label column; empty: nothing there
  bool todoElAncho = false;   // across both columns: a box, which its own text names
  std::u16string texto;       // a box's or the note's own text
  std::u16string indicacion;  // what an empty text field shows
  std::u16string nombreAccesible, descripcionAccesible;
  std::u16string consejo;  // tooltip
  bool visible = true;
  // A button after the field (Control::Probar for the address), its text with its access
  // key marked by "&" and its tooltip; empty: none.
  std::u16string boton, consejoBoton;
};

// The fields' values, as the dialog shows them.
struct CamposPreferencias {
  std::u16string direccion;  // the stored address; empty: the build's
  bool avisos = true;
  std::u16string umbral;   // "1,5"; empty: any change
  std::u16string niveles;  // "1000;1100"
  int minutos = 1;         // one of cotizador::nucleo::kMinutosRefresco
  bool inicioSesion = false;
  bool seguirEnBandeja = false;
  bool ajustarRegional = true;
  bool operator==(const CamposPreferencias&) const = default;
};

// "1 minuto", "5 minutos": how the list names a period.
std::u16string TextoPeriodo(int minutos);

// The error text's colour (0xRRGGBB) on a dialog filled with `fondo`: dark red on a
// light fill, light red on a dark one, so that it reads under either theme.
uint32_t ColorError(uint32_t fondo);

// What the dialog could not take, or could not save.
struct ErrorPreferencias {
  std::optional<Control> campo;  // the field to go back to; none when saving failed
  std::u16string texto;
  // A quote of the other quotes' list at fault (campo is none then): the one to choose
  // and its field to go back to.
  std::optional<ErrorCotizacion> cotizacion{};
  bool operator==(const ErrorPreferencias&) const = default;
};

// What "Probar" has to show under the address.
struct EstadoPrueba {
  std::u16string texto;  // empty: nothing (no check yet, or the address changed since)
  bool fallo = false;    // the page does not serve both prices: shown as an error
  bool probando = false;
  bool operator==(const EstadoPrueba&) const = default;
};

class ModeloPreferencias {
 public:
  // Reads the store, whether the session entry is there, and $CAMBIOLO_URL.
  ModeloPreferencias(plataforma::AlmacenRegistro& almacen, OpcionesPreferencias opciones);
  // Gives up a check under way.
  ~ModeloPreferencias();

  // What the fields hold; the window writes each edit here.
  CamposPreferencias campos;
  // The other quotes' list, below the form; the window forwards its edits here.
  EdicionCotizaciones otras;

  // The rows, top to bottom, with their texts as they are now.
  std::vector<FilaPreferencias> Filas() const;
  // Whether a control takes input now: the alert rules wait for the alerts to be on,
  // and an option this desktop cannot give is shown, disabled; so is the start with
  // the session while the user has it turned off in the system's own start-up list,
  // which only that list undoes.
  bool Activo(Control control) const;

  // Checks the fields and, when each can be taken, stores them and adds or removes the
  // session entry (only when that changed: one edited by hand stays as it is, and one
  // the system's start-up list has turned off is left alone). Nothing
  // when all went well; else what to show, with the field at fault.
  std::optional<ErrorPreferencias> Aceptar();
  // The refusal Aceptar() last gave, while it stands.
  const std::optional<ErrorPreferencias>& Error() const { return error_; }
  // The window wrote an edit of `control` into `campos`: when that field was the one at
  // fault and can now be taken, the refusal goes. True when it went, for the window to
  // take its message away. A failure to save stays until the next Aceptar().
  bool Editado(Control control);

  // "Probar": the address as typed (empty: the build's) fetched once and read as a
  // refresh reads it, off the dialog's thread, nothing saved. `cambio` runs on the
  // dialog's thread once the result is in; Prueba() says what to show meanwhile.
  void Probar(std::function<void()> cambio);
  EstadoPrueba Prueba() const;

 private:
  // What is wrong with the field of `control` as `campos` holds it; nothing when it can
  // be taken (or it is no field that can be wrong).
  std::optional<ErrorPreferencias> Comprobar(Control control) const;
  std::optional<ErrorPreferencias> Guardar();

  plataforma::AlmacenRegistro& almacen_;
  OpcionesPreferencias opciones_;
  std::optional<std::u16string> entorno_;    // $CAMBIOLO_URL when the dialog opened
  std::vector<OtraCotizacion> otrasLeidas_;  // the list as the store held it
  bool inicioApagado_ = false;               // turned off in the system's start-up list
  std::optional<ErrorPreferencias> error_;
  std::u16string probada_;  // the field's text when "Probar" was pressed
  EstadoPrueba prueba_;
  // Last: it goes first, giving up a check whose result would reach this model.
  std::unique_ptr<cotizador::nucleo::ProbadorPagina> probador_;
};

}  // namespace cotizador::nucleo::presentacion
