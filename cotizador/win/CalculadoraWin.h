// "Calculadora…" on Win32: an amount in dollars or in pesos converted at the window's
// prices, following each refresh. What it shows and how it reads the amount are its
// model's (ModeloCalculadora), as in the Qt window; this lays the controls out at its
// DPI, forwards every edit and shows what the model answers. It stays open beside the
// main window, its keys taken as a dialog's in the main window's message loop; closing it
// hides it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/presentacion/ModeloCalculadora.h"
#include "win32/Acceso.h"
#include "win32/Ventana.h"

class TCalculadoraWin : public win32::Ventana {
 public:
  static constexpr const wchar_t* kClase = L"CambioloCalculadora";
  // The controls' identifiers; Cerrar is IDCANCEL.
  static constexpr int kIdImporte = 1001, kIdMoneda = 1002, kIdComprando = 1003,
                       kIdVendiendo = 1004, kIdPrecios = 1005, kIdError = 1006;

  // Made hidden, at the system's DPI, owned by `dueno` (it stays above it and goes with
  // it). Needs COM on the thread.
  explicit TCalculadoraWin(HWND dueno);
  ~TCalculadoraWin() override;

  // Shows it in front, restored, the amount's field focused with its text selected.
  void Abrir();
  bool Visible() const { return IsWindowVisible(h_) != FALSE; }
  // The prices as the window shows them and how current they are; the conversion follows.
  void FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                    const cotizador::nucleo::VistaCiclo::TextosFrescura& frescura);

  const cotizador::nucleo::presentacion::ModeloCalculadora& Modelo() const { return modelo_; }
  HWND Hijo(int id) const { return GetDlgItem(h_, id); }
  UINT Dpi() const { return dpi_; }

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  void CrearControles();
  void CrearFuentes();
  void Disponer(const RECT* sugerido = nullptr);
  void Mostrar();

  cotizador::nucleo::presentacion::ModeloCalculadora modelo_;
  cotizador::nucleo::presentacion::ResultadoCalculadora mostrado_;
  HWND dueno_;
  UINT dpi_ = 96;
  win32::Fuente fuente_;
  std::unique_ptr<win32::AnotacionesAcceso> anotaciones_;
  HWND etiquetas_[4] = {};
  bool colocada_ = false;
};
