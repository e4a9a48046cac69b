// The "Historial" window on Win32: both prices over time as steps, drawn from memo.txt
// over a chosen range, with the values at the pointer or at the keys' minute and an
// export of what is on show. What it shows is its model's (ModeloHistorial); the window
// holds the controls and the export dialogs, and the chart paints the model's drawing
// plan (DibujarHistorial) with GDI, double-buffered, at the window's DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/presentacion/ModeloHistorial.h"
#include "plataforma/reloj.h"
#include "win32/Acceso.h"
#include "win32/Ventana.h"

// A push button; with `BS_PUSHLIKE | BS_RADIOBUTTON` one of a row of choices that stays
// pressed while it is the one chosen.
class TBotonHistorial : public win32::Control {
 public:
  void Crear(HWND padre, DWORD estilo, std::u16string_view texto, int id);
  bool Marcado() const;
  void Marcar(bool marcado);
  // What the button's text measures in the window's font, in pixels.
  int AnchoTexto() const;
};

// The chart: paints its model's plan and hands the model the pointer and the reading
// keys. Its size is given in the window's pixels and reaches the model in 96-DPI ones.
class TGraficoHistorialWin : public win32::Ventana {
 public:
  explicit TGraficoHistorialWin(cotizador::nucleo::presentacion::ModeloHistorial& modelo)
      : modelo_(modelo) {}
  void Crear(HWND padre);
  void Mover(const RECT& r, UINT dpi);
  // The font of the chart's texts by its height at 96 DPI, made again for every scale it
  // is drawn at.
  void FijarFuente(std::u16string familia, int pixeles);
  // The plan drawn into `hdc` at `escala` pixels per 96-DPI pixel, the whole chart.
  void Dibujar(HDC hdc, double escala) const;
  UINT Dpi() const { return dpi_; }
  // The minute read out changed, by the pointer or by a key.
  std::function<void()> lecturaCambiada;

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  void Cambio(bool cambio);
  void Pintar(HDC hdc, const RECT& cliente) override;

  cotizador::nucleo::presentacion::ModeloHistorial& modelo_;
  std::u16string familia_ = u"Tahoma";
  int pixeles_ = 11;
  UINT dpi_ = 96;
  bool siguiendoSalida_ = false;  // TrackMouseEvent asked for the pointer's leaving
};

class THistorialWin : public win32::Ventana {
  // First: the chart below holds on to it.
  cotizador::nucleo::presentacion::ModeloHistorial modelo_;

 public:
  using Rango = cotizador::nucleo::presentacion::Rango;
  // Where an export goes: a path, or nothing when the user gave none. By default the
  // system's save dialog.
  using ElegirRuta = std::function<std::optional<std::u16string>(
      HWND dueno, const cotizador::nucleo::presentacion::Exportacion&)>;

  // `rutaDiario`: memo.txt. The window is made hidden at the system's DPI; nothing is
  // read until Abrir() or Recargar().
  THistorialWin(std::u16string rutaDiario, std::shared_ptr<plataforma::Reloj> reloj);
  ~THistorialWin() override;

  // Where memo.txt's bytes may be had without reading the file (ModeloHistorial).
  void TomarBytesDe(std::function<std::optional<std::string_view>()> bytes) {
    modelo_.TomarBytesDe(std::move(bytes));
  }
  // Reads memo.txt again, then shows the window in front, restored if it was minimised.
  void Abrir();
  // Reads memo.txt again and draws the chosen range up to now.
  void Recargar();
  // The journal as the main window now holds it, read again (ModeloHistorial).
  void RecargarDe(std::string_view diario);
  // Lines just added to memo.txt, drawn without reading it again (ModeloHistorial).
  void Agregar(std::u16string_view agregado);
  void FijarRango(Rango rango);
  // The other quotes the chart may show, or whose gap it may show (ModeloHistorial); the
  // choice is offered before the ranges once there is one.
  void FijarOtras(std::vector<cotizador::nucleo::presentacion::DiarioCotizacion> otras);
  // Shows another choice of ModeloHistorial::Opciones().
  void Elegir(size_t indice);
  // Closing hides the window; the next Abrir() shows it again, read afresh.
  bool Visible() const { return IsWindowVisible(h_) != FALSE; }

  const cotizador::nucleo::presentacion::ModeloHistorial& Modelo() const { return modelo_; }
  UINT Dpi() const { return dpi_; }

  // The range on show as a picture twice the chart's 96-DPI size (as on Linux), or as
  // rows with the year; false when the file could not be written.
  bool ExportarPng(const std::u16string& ruta) const;
  bool ExportarCsv(const std::u16string& ruta) const;
  void FijarElegirRuta(ElegirRuta elegir) { elegirRuta_ = std::move(elegir); }

  // What a screen reader is told of the chart, as last set.
  const std::u16string& DescripcionGrafico() const { return descripcion_; }

  // ---- Controls (for tests) ----
  TBotonHistorial btHoy, btSemana, btMes, btTodo, btPng, btCsv;
  TGraficoHistorialWin Grafico{modelo_};
  win32::Etiqueta lbPunto;      // the time and prices at the minute read out
  win32::Etiqueta lbNota;       // skipped lines, or why there is nothing to draw
  HWND cbCotizacion = nullptr;  // which quote, or which gap; hidden with none to choose
  TBotonHistorial& BotonDe(Rango rango);

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  // What a screen reader is told beyond the controls' own texts; cleared with the window.
  std::unique_ptr<win32::AnotacionesAcceso> anotaciones_;
  void CrearControles();
  void CrearFuentes();
  void Disponer();
  // The chosen range's button pressed, the others not.
  void MarcarRango();
  // Shows what the model has laid out: the readout, the chart and its description.
  void Mostrar();
  void ElegirYExportar(cotizador::nucleo::presentacion::FormatoExportacion formato);
  // The window's smallest frame at its DPI: the chart's smallest and the controls.
  POINT TamanoMinimo() const;
  int AltoLinea() const;
  int AnchoBoton(const TBotonHistorial& b) const;
  // The choice's width, as its longest entry needs; 0 while it is hidden.
  int AnchoEleccion() const;

  UINT dpi_ = 96;
  std::u16string familia_;
  int pixeles_ = 11;  // the window's font, by its character height at 96 DPI
  win32::Fuente fuente_;
  HWND foco_ = nullptr;  // the control that had the focus when the window was left
  std::u16string descripcion_;
  ElegirRuta elegirRuta_;
};
