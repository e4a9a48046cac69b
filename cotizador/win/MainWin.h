// The main window on Win32: the logo, the two price boxes, when the prices were last
// confirmed, the journal box and the status bar with its progress bar. A view of the
// refresh cycle: it shows what it is told and hands on the tick, the close and the
// change of regional settings; every rule (the count to a refresh, the fetch, the
// recording, the store) belongs to the cycle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "cotizador/win/BandejaWin.h"
#include "cotizador/win/VistaDiarioWin.h"
#include "win32/Tareas.h"
#include "win32/Ventana.h"

namespace cotizador::nucleo {
class Diario;
}

class TMainWin : public win32::Ventana, public cotizador::nucleo::VistaCiclo {
 public:
  // What the window hands on. Each runs on the window's thread.
  struct Eventos {
    std::function<void()> tic;  // every second, from the moment the window is made
    // Once, before the window goes: on closing, or when the session ends (the system
    // may end the process right after that one).
    std::function<void()> cerrar;
    std::function<void()> regional;   // the user's regional settings changed ("intl")
    std::function<void()> destruida;  // the window is gone
    // An entry of a menu, its key or the tray's (the journal box's own are the box's).
    std::function<void(cotizador::nucleo::presentacion::Accion)> accion;
    // Whether a menu entry can be chosen now; none: every one.
    std::function<bool(cotizador::nucleo::presentacion::Accion)> habilitada;
    // The user closed the window (its button, Alt+F4): hide it in the tray or end.
    std::function<cotizador::nucleo::presentacion::AlCerrar()> alCerrar;
    // The journal was read anew (`agregado` empty) or had lines added (`agregado`, CR
    // LF breaks): for the open history to follow it.
    std::function<void(const cotizador::nucleo::Diario& diario, std::u16string_view agregado)>
        diario;
    // The main quote and the other ones, each time the cycle tells of a change.
    std::function<void(const std::vector<cotizador::nucleo::EstadoCotizacion>&)> cotizaciones;
    // A price or how current the prices are changed on show.
    std::function<void()> preciosMostrados;
  };

  // The window is made, hidden, on the monitor the system picks, at that monitor's DPI.
  explicit TMainWin(const std::u16string& titulo);
  // Destroys the window while the whole object still handles its messages.
  ~TMainWin() override;

  void FijarEventos(Eventos eventos) { eventos_ = std::move(eventos); }
  void Mostrar(int comoMostrar = SW_SHOWNORMAL);

  // ---- What it shows ----
  // The price label's text ("$1020").
  void MostrarPrecio(cotizador::nucleo::Precio precio, std::u16string_view texto);
  void MostrarPrecio(cotizador::nucleo::Precio precio, int32_t valor) override;
  // The journal kept in memory, in the journal box: all of it can be scrolled through,
  // its newest line in view after each change.
  void MostrarDiario(const cotizador::nucleo::Diario& diario) override;
  void AgregarAlDiario(const cotizador::nucleo::Diario& diario,
                       std::u16string_view agregado) override;
  // The status pane's text ("Actualizando...", "Error", empty) and its tooltip.
  void MostrarEstado(const std::u16string& texto, const std::u16string& motivo) override;
  // The progress pane: `partes` filled out of `total`.
  void MostrarProgreso(int partes, int total) override;
  // Under the prices when they were last confirmed; prices no longer current turn grey,
  // their tooltip saying since when and why.
  void MostrarFrescura(const TextosFrescura& textos) override;
  // How current the prices are, as last shown.
  const TextosFrescura& FrescuraMostrada() const { return frescura_; }
  // In an error box captioned with the application's title.
  void MostrarError(const std::u16string& mensaje) override;
  // Journal lines waiting for the file: said after the confirmation under the prices.
  void MostrarPendientes(const std::u16string& aviso) override;
  void ReiniciarTic() override;
  // Other quotes are followed: "Cotizaciones…" joins the menus, and the window hears of them.
  void MostrarCotizaciones(
      const std::vector<cotizador::nucleo::EstadoCotizacion>& cotizaciones) override;
  bool ConCotizaciones() const { return conCotizaciones_; }
  // The journal file, which the warning of waiting lines names in its tooltip.
  void FijarArchivoDiario(std::u16string archivo) { archivoDiario_ = std::move(archivo); }
  std::u16string TooltipConfirmado() const { return Tooltips.TextoControl(lbConfirmado.Hwnd()); }
  COLORREF ColorConfirmado() const { return colorLinea_; }

  // Runs `tarea` on the window's thread, from any thread. Dropped when the window is
  // gone before it runs. A thread that calls this must not outlive the object.
  void Publicar(std::function<void()> tarea);

  // The frame's top-left corner on the screen, as the position store keeps it.
  POINT Posicion() const;
  // Moves the frame there, or inside the nearest monitor when part of it would be off
  // every one; false, leaving it, when no part of it is on any.
  bool MoverA(POINT esquina);
  UINT Dpi() const { return dpi_; }
  // Closes the window as the close button does.
  void Cerrar() { SendMessageW(h_, WM_SYSCOMMAND, SC_CLOSE, 0); }
  // Ends the program from within (the tray's "Salir"): the closing steps, then the window.
  void Terminar();
  // Brings the window back from the tray or from the taskbar, in front.
  void MostrarDesdeBandeja();
  // Another start of the program was refused by the instance's marker: the window comes
  // back if it is hidden in the tray.
  void OtroArranque();
  // The window's keys (F5, Shift+F10, the menu key), for the message loop: true when the
  // message was one of them and has been handled.
  bool TraducirTecla(MSG& mensaje);
  // The menu of the control with the focus (the window's when none), at it, as the keyboard
  // opens it.
  void MenuDesdeTeclado();
  TBandejaWin& Bandeja() { return *bandeja_; }

  // ---- Controls, by their designer names (for tests and the driver) ----
  win32::EtiquetaSombreada lbCompra, lbVenta;
  win32::Etiqueta lbTituloCompra, lbTituloVenta, lbConfirmado;
  TVistaDiarioWin Memo1;
  win32::BarraEstado BarraEstado;
  win32::BarraProgreso pb;
  win32::InfoEmergente Tooltips;
  // The status bar's panes: credit, progress, status text.
  static constexpr int kPaneCredito = 0, kPaneProgreso = 1, kPaneEstado = 2;
  // Where the logo and the two price boxes are painted, in client pixels.
  RECT RectLogo() const;
  RECT RectPanel(cotizador::nucleo::Precio precio) const;
  std::u16string TooltipEstado() const;
  std::u16string TooltipPrecio(cotizador::nucleo::Precio precio) const;

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  void CrearControles();
  void CrearFuentes();
  // Places every control for the window's DPI.
  void Disponer();
  void Pintar(HDC hdc, const RECT& cliente) override;
  void TerminarUnaVez();
  // Sizes the frame so that the client area is the layout's at the window's DPI.
  void AjustarTamano(const RECT* sugerido);
  void AbrirMenu(const std::vector<cotizador::nucleo::presentacion::EntradaMenu>& entradas,
                 POINT donde, bool desdeBandeja = false);
  void Ejecutar(cotizador::nucleo::presentacion::Accion accion);

  Eventos eventos_;
  std::unique_ptr<TBandejaWin> bandeja_;
  HACCEL teclas_ = nullptr;
  std::u16string confirmado_, movimiento_, pendientes_, archivoDiario_, motivoBreve_;
  COLORREF colorLinea_ = 0;  // the line under the prices' colour, as last composed
  TextosFrescura frescura_;
  UINT dpi_ = 96;
  bool terminada_ = false;
  bool conCotizaciones_ = false;
  bool enBandeja_ = false;  // hidden by the user's close, the program going on in the tray
  win32::Fuente fuenteVentana_, fuenteTitulo_, fuentePrecio_;
  win32::Imagen logo_;

  // Tasks from other threads, run in order on the window's; a posted message only
  // wakes the window, so none is lost with a message the system drops.
  win32::ColaTareas tareas_;
};
