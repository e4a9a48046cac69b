// The preferences dialog on Win32: the quote page's address, how often it is fetched,
// the change alerts, starting with the session, closing to the tray and the regional
// settings at start. Its rows, texts, checks, messages and saving are the core's
// (ModeloPreferencias), as in the Qt dialog; this window lays the controls out at its
// DPI, forwards every edit and shows what the model answers.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "win32/Acceso.h"
#include "win32/Tareas.h"
#include "win32/Ventana.h"

namespace plataforma {
class AlmacenRegistro;
}

class TPreferenciasWin : public win32::Ventana {
 public:
  using Control = cotizador::nucleo::presentacion::Control;

  // The window class, to find the dialog on the screen.
  static constexpr const wchar_t* kClase = L"CambioloPreferencias";
  // The controls' identifiers: a row's field and its label by the row's control, the
  // line that says what could not be taken; the buttons are IDOK and IDCANCEL.
  static constexpr int IdCampo(Control c) { return 1000 + static_cast<int>(c); }
  static constexpr int IdEtiqueta(Control c) { return 1100 + static_cast<int>(c); }
  static constexpr int kIdError = 1200;
  // The other quotes: their list, its buttons (Agregar, Quitar, Subir, Bajar, in that
  // order from kIdAgregarOtra) and the chosen one's fields.
  static constexpr int kIdGrupoOtras = 1300, kIdListaOtras = 1301, kIdAgregarOtra = 1302,
                       kIdQuitarOtra = 1303, kIdSubirOtra = 1304, kIdBajarOtra = 1305,
                       kIdNombreOtra = 1306, kIdDireccionOtra = 1307, kIdAvisarOtra = 1308,
                       kIdEtiquetaNombreOtra = 1309, kIdEtiquetaDireccionOtra = 1310;

  // Made hidden, over `dueno` (centred on it; on the screen when null), with the
  // fields as the store and the session's entry hold them. With opciones.obtener,
  // "Probar" beside the address fetches through it, its result posted back here.
  TPreferenciasWin(plataforma::AlmacenRegistro& almacen,
                   cotizador::nucleo::presentacion::OpcionesPreferencias opciones, HWND dueno);
  ~TPreferenciasWin() override;

  // Shows the dialog and waits, the owner taking no input meanwhile, until it is
  // accepted with what could be stored, or cancelled (Cancelar, Escape, the close
  // button). True when the preferences were saved. A quit request that comes first
  // ends the wait and reaches the caller's loop.
  bool Ejecutar();
  // Shows it without waiting, its first field focused.
  void Mostrar();
  bool Guardado() const { return guardado_; }
  bool Terminado() const { return terminado_; }
  UINT Dpi() const { return dpi_; }

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  struct Fila {
    cotizador::nucleo::presentacion::FilaPreferencias datos;
    HWND etiqueta = nullptr;  // none when the row has no label
    HWND campo = nullptr;
  };

  void CrearControles();
  void CrearFuentes();
  // Places every control for the window's DPI, sizes the frame to them and, when
  // `sugerido` is given (a DPI change), moves it there.
  void Disponer(const RECT* sugerido = nullptr);
  HWND Campo(Control c) const;
  // The model's answer to what the user edited.
  void AlCambiar(int id, int notificacion);
  void Aceptar();
  void Terminar(bool guardado);
  void Anotar(HWND campo, const cotizador::nucleo::presentacion::FilaPreferencias& fila);
  void CrearOtras();
  // The other quotes' list, buttons and fields as the model holds them.
  void MostrarOtras();
  // An edit or a button of the other quotes' part; false for another control's.
  bool AlCambiarOtras(int id, int notificacion);
  // Lays the other quotes' part out from `y`, `contenido` wide; gives where it ends.
  int DisponerOtras(HDC hdc, int y, int contenido);
  HWND Otro(int id) const { return GetDlgItem(h_, id); }
  bool mostrandoOtras_ = false;  // the fields are being filled: not the user's edits
  // Whether a row is on show now: what "Probar" found is, once there is something.
  bool Mostrada(const Fila& f) const;
  // What the model says of "Probar" now: the note under the address and the button.
  void MostrarPrueba();

  // Before the model: the check's worker hands its result here, and the model, which
  // waits for that worker, goes first.
  win32::ColaTareas tareas_;
  cotizador::nucleo::presentacion::ModeloPreferencias modelo_;
  HWND dueno_;
  UINT dpi_ = 96;
  win32::Fuente fuente_;
  std::vector<Fila> filas_;
  HWND error_ = nullptr, aceptar_ = nullptr, cancelar_ = nullptr;
  HWND probar_ = nullptr;  // beside the address; none without a page fetch
  win32::InfoEmergente consejos_;
  // Made once COM is up, in the constructor; what a screen reader says beyond the labels.
  std::unique_ptr<win32::AnotacionesAcceso> anotaciones_;
  COLORREF colorError_ = 0;
  bool centrado_ = false;
  bool guardado_ = false, terminado_ = false;
};

// Opens the preferences over `dueno` and waits for them to be saved or cancelled; true
// when saved, and the caller then has the refresh cycle take them
// (CicloRefresco::AplicarPreferencias).
bool AbrirPreferenciasWin(HWND dueno, plataforma::AlmacenRegistro& almacen,
                          const cotizador::nucleo::presentacion::OpcionesPreferencias& opciones);
