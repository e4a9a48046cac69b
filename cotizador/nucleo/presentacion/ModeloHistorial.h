// What the "Historial" window shows, without a toolkit: both prices over a chosen range
// as steps read from memo.txt, the values at a chosen minute, the notes under the chart,
// its description for screen readers, and the export of what is on show. A front holds
// one, forwards the user's choices, the chart's size, the pointer and the keys to it, and
// shows what it answers; the chart itself is laid out by DibujoHistorial.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/presentacion/Geometria.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo::presentacion {

enum class Rango { Hoy, Semana, Mes, Todo };

// A range as its button offers it.
struct OpcionRango {
  Rango rango;
  std::u16string_view texto;
  std::u16string_view descripcion;  // what a screen reader says of the button
};
// In the order the window shows them; "Hoy" is the range on show at first.
inline constexpr OpcionRango kOpcionesRango[] = {
    {Rango::Hoy, u"Hoy", u"Muestra los cambios de hoy"},
    {Rango::Semana, u"7 días", u"Muestra los últimos 7 días"},
    {Rango::Mes, u"30 días", u"Muestra los últimos 30 días"},
    {Rango::Todo, u"Todo", u"Muestra todo el diario"},
};

enum class FormatoExportacion { Png, Csv };

// The window's fixed texts and looks.
struct TextosHistorial {
  static constexpr std::u16string_view kTitulo = u"Historial";
  static constexpr std::u16string_view kNombreVentana = u"Historial de precios";
  static constexpr std::u16string_view kExportarPng = u"Exportar PNG…";
  static constexpr std::u16string_view kExportarCsv = u"Exportar CSV…";
  static constexpr std::u16string_view kDescripcionPng =
      u"Guarda el gráfico a la vista como imagen";
  static constexpr std::u16string_view kDescripcionCsv =
      u"Guarda los cambios a la vista como valores";
  static constexpr std::u16string_view kNombreGrafico = u"Gráfico de compra y venta";
  static constexpr std::u16string_view kNombreLectura = u"Valores en el punto elegido";
  static constexpr std::u16string_view kNombreNota = u"Nota";
  static constexpr std::u16string_view kNombreEleccion = u"Qué muestra el gráfico";
};
inline constexpr uint32_t kColorNota = 0x5a5a5a;  // the note's text, RGB
// The window's first size, and the chart's smallest, in 96-DPI pixels.
inline constexpr int kAnchoVentana = 720, kAltoVentana = 420;
inline constexpr int kAnchoMinimoGrafico = 320, kAltoMinimoGrafico = 160;

// The date and time of a minute with its year: "14/03/2025 10:25".
std::u16string TextoFechaHora(int64_t minuto);

// The time axis' label at a minute: hours within a day, day and month within a year,
// and the year too when the range spans more than one.
std::u16string EtiquetaTiempo(int64_t minuto, int64_t desde, int64_t hasta);

// Where the two end labels go, given the heights where their values are: apart by at
// least `alto` (the one above moved up, the other down) and inside [arriba, abajo].
std::pair<double, double> SepararEtiquetas(double y1, double y2, double alto, double arriba,
                                           double abajo);

// What a save dialog for an export offers.
struct Exportacion {
  std::u16string titulo;  // the dialog's caption
  std::u16string filtro;  // the kind of file, "Imagen PNG (*.png)"
  std::u16string nombre;  // the name proposed, "historial-20250314.png"
};

// A journal the chart may read: the main quote's (no name) or another's.
struct DiarioCotizacion {
  std::u16string nombre;  // empty: the main quote
  std::u16string ruta;    // its memo.txt
  // Its bytes without reading the file, when the recording holds them (as TomarBytesDe).
  std::function<std::optional<std::string_view>()> bytes;
};

// One choice of what the chart shows: a quote's prices, or the gap of the main quote's
// selling price over another's.
struct OpcionHistorial {
  std::u16string texto;   // "Principal", "Oficial", "Brecha con Oficial"
  std::u16string nombre;  // the quote's; empty: the main one
  bool brecha = false;
  bool operator==(const OpcionHistorial&) const = default;
};

class ModeloHistorial {
 public:
  // `rutaDiario`: memo.txt. Nothing is read until Recargar().
  ModeloHistorial(std::u16string rutaDiario, std::shared_ptr<plataforma::Reloj> reloj);

  // Where memo.txt's bytes may be had without reading the file: the journal the main
  // window holds, when it is still the file's version. Nothing from it: the file is read.
  void TomarBytesDe(std::function<std::optional<std::string_view>()> bytes) {
    bytesDiario_ = std::move(bytes);
  }

  // Reads memo.txt again and lays out the chosen range up to now. A journal that cannot
  // be read is told in the note; the chart stays empty.
  void Recargar();
  // The same from the journal as the main window holds it now, its lines waiting for
  // the file among them: it was read again, being another hand's, and the open window
  // follows it.
  void RecargarDe(std::string_view diario);
  // Lines just added to memo.txt (CR LF breaks: a recorded change), taken into what is
  // on show and exported without reading the file again, so that an open window follows
  // each change. Their year is the clock's, as a line written now; a line that is not a
  // change is counted among the skipped ones.
  void Agregar(std::u16string_view agregado);

  // The other quotes the user follows, with their journals: the chart may show any of
  // them, or the gap between the main quote and one of them. None: only the main
  // quote, as always, and no choice to offer. The choice on show stays when it is still
  // there, and goes back to the main quote otherwise; nothing is read until Recargar().
  void FijarOtras(std::vector<DiarioCotizacion> otras);
  // The choices, in order: the main quote, each other one, then each gap.
  std::vector<OpcionHistorial> Opciones() const;
  size_t Eleccion() const { return eleccion_; }
  // Another choice: read and laid out at once.
  void Elegir(size_t indice);
  // The gap is on show: one series, in tenths of a percent.
  bool MuestraBrecha() const;
  // The window's caption: "Historial", and what it shows once there is a choice
  // ("Historial — Brecha con Oficial").
  std::u16string Titulo() const;
  // A value of what is on show as the chart labels it: "$1060", or "+11,6 %".
  std::u16string TextoValor(int64_t valor) const;
  // Another range: the minute read before belonged to the one before, and goes.
  void FijarRango(Rango rango);
  Rango RangoElegido() const { return rango_; }
  // The chart's size, in 96-DPI pixels: the thinning depends on how many columns its plot
  // has.
  void FijarTamano(int ancho, int alto);
  int Ancho() const { return ancho_; }
  int Alto() const { return alto_; }
  // The plot's area inside the chart, without the axes' labels.
  Rectangulo Area() const;

  // What is on show: the range in journal minutes and each price's drawn steps, from the
  // value in force at its start to the last one carried to its end.
  int64_t Desde() const { return desde_; }
  int64_t Hasta() const { return hasta_; }
  const Serie& PuntosCompra() const { return puntosCompra_; }
  const Serie& PuntosVenta() const { return puntosVenta_; }
  const Historial& Datos() const { return historial_; }

  // The minute read out, if any. Each of these answers whether it changed.
  std::optional<int64_t> Cursor() const { return cursor_; }
  bool FijarCursor(std::optional<int64_t> minuto);
  // The pointer at a place of the chart: inside the plot it reads the minute under it.
  bool PunteroEn(int x, int y);
  bool PunteroFuera() { return FijarCursor(std::nullopt); }
  // The readout without a mouse: Left and Right go from change to change (from no
  // reading, Right reads the range's start and Left its end), Home and End to the ends.
  enum class Tecla { Izquierda, Derecha, Inicio, Fin };
  bool Mover(Tecla tecla);

  // The minute under a horizontal position of the chart.
  int64_t MinutoEnX(int x) const;
  // The change of either price next after (or last before) a minute, within the range.
  std::optional<int64_t> CambioSiguiente(int64_t minuto) const;
  std::optional<int64_t> CambioAnterior(int64_t minuto) const;

  // The time and both prices at a minute: "14/03/2025 09:15   COMPRA $1010   VENTA $1050".
  std::u16string TextoEn(int64_t minuto) const;
  // That of the minute read out; empty without one.
  std::u16string Lectura() const;
  // Under the chart, once read: why there is nothing to draw, or how many lines were
  // skipped.
  std::u16string Nota() const;
  // What the chart shows for the range, in words: each price's first, last, lowest and
  // highest value with their dates. Its accessible description.
  std::u16string Descripcion() const;

  Exportacion ExportacionDe(FormatoExportacion formato) const;
  // The range on show as rows with the year; false when the file could not be written.
  bool ExportarCsv(const std::u16string& ruta) const;
  // The message when an export could not be written to `ruta`.
  static std::u16string TextoFalloExportacion(std::u16string_view ruta);

 private:
  // Reads the journal from what `bytes` gives (the file when it gives nothing).
  void Cargar(const std::function<std::optional<std::string_view>()>& bytes);
  void Recalcular();

  std::u16string rutaDiario_;
  std::function<std::optional<std::string_view>()> bytesDiario_;
  std::vector<DiarioCotizacion> otras_;
  size_t eleccion_ = 0;  // in Opciones()
  std::shared_ptr<plataforma::Reloj> reloj_;
  Historial historial_;
  std::u16string fallo_;  // why memo.txt could not be read
  Rango rango_ = Rango::Hoy;
  int ancho_ = 0, alto_ = 0;
  int64_t desde_ = 0, hasta_ = 0;
  Serie puntosCompra_, puntosVenta_;
  std::optional<int64_t> cursor_;
};

}  // namespace cotizador::nucleo::presentacion
