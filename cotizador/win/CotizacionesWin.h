// The "Cotizaciones" window on Win32: the main quote and each other one the user follows
// as the rows of a report list view, with the gap between them. What it shows is the
// core's (ModeloCotizaciones), as in the Qt window: this lays the list out at its DPI,
// fills it as the refresh cycle tells it, paints a stale row grey and gives each row
// its reason as the row's tip.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "cotizador/nucleo/OtrasEnCiclo.h"
#include "cotizador/nucleo/presentacion/ModeloCotizaciones.h"
#include "win32/Ventana.h"

class TCotizacionesWin : public win32::Ventana {
 public:
  // The window class, to find the window on the screen.
  static constexpr const wchar_t* kClase = L"CambioloCotizaciones";

  // Made hidden, at the system's DPI.
  TCotizacionesWin();
  ~TCotizacionesWin() override;

  // The quotes as the refresh cycle last told them.
  void Mostrar(const std::vector<cotizador::nucleo::EstadoCotizacion>& estados);
  // Shows the window in front, restored if it was minimised.
  void Abrir();
  // Closing hides it; it is filled on as the cycle tells, and shown again by Abrir.
  bool Visible() const { return IsWindowVisible(h_) != FALSE; }
  UINT Dpi() const { return dpi_; }

  // ---- What it shows (for tests) ----
  HWND Tabla() const { return tabla_; }
  const std::vector<cotizador::nucleo::presentacion::FilaCotizaciones>& Filas() const {
    return filas_;
  }
  // The text of a cell as the list view holds it.
  std::u16string Celda(int fila, int columna) const;
  // The colour a row's text is painted in, as the list view's drawing asks for it.
  COLORREF ColorFila(int fila) const;
  // The tip the list view gets for a row.
  std::u16string TipFila(int fila) const;

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  void CrearControles();
  void CrearFuentes();
  // Places the list, the note and the button, and sizes the frame to them.
  void Disponer();

  std::vector<cotizador::nucleo::presentacion::FilaCotizaciones> filas_;
  HWND tabla_ = nullptr, nota_ = nullptr, cerrar_ = nullptr;
  win32::Fuente fuente_;
  UINT dpi_ = 96;
  bool centrado_ = false;
};
