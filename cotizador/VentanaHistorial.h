// The "Historial" window: both prices over time as steps, drawn from memo.txt, over a
// chosen range, with the values under the pointer and an export of what is on show.
//
// Drawn with QPainter rather than Qt Charts: a step line per price, a grid and a cursor
// are a few dozen lines, while the chart module is one more package to install and its
// series keep every point as an object, which a journal of a million lines makes slow
// to open. The points are thinned to what each pixel column can show instead.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cotizador/nucleo/Historial.h"
#include "plataforma/reloj.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class TGraficoHistorial;

class TVentanaHistorial : public QWidget {
  Q_OBJECT
 public:
  enum class Rango { Hoy, Semana, Mes, Todo };

  // `rutaDiario`: memo.txt. Nothing is read until Recargar().
  TVentanaHistorial(std::u16string rutaDiario, std::shared_ptr<plataforma::Reloj> reloj,
                    QWidget* parent = nullptr);
  ~TVentanaHistorial() override;

  // Reads memo.txt again and draws the chosen range up to now.
  void Recargar();
  // Where memo.txt's bytes may be had without reading the file: the journal the main
  // window holds, when it is still the file's version. Nothing from it: the file is read.
  void TomarBytesDe(std::function<std::optional<std::string_view>()> bytes) {
    bytesDiario_ = std::move(bytes);
  }
  void FijarRango(Rango rango);

  // What is on show: the range in journal minutes and each price's drawn steps, from the
  // value in force at its start to the last one carried to its end.
  int64_t Desde() const { return desde_; }
  int64_t Hasta() const { return hasta_; }
  const nucleo::Serie& PuntosCompra() const { return puntosCompra_; }
  const nucleo::Serie& PuntosVenta() const { return puntosVenta_; }
  const nucleo::Historial& Datos() const { return historial_; }

  // The time and both prices at a minute, as the pointer shows them.
  QString TextoEn(int64_t minuto) const;
  // The minute under a horizontal position of the chart.
  int64_t MinutoEnX(int x) const;
  // What the chart shows for the range, in words: each price's first, last, lowest and
  // highest value with their dates. Its accessible description.
  QString Descripcion() const;
  // The change of either price next after (or last before) a minute, within the range.
  std::optional<int64_t> CambioSiguiente(int64_t minuto) const;
  std::optional<int64_t> CambioAnterior(int64_t minuto) const;

  // The time axis' label at a minute: hours within a day, day and month within a year,
  // and the year too when the range spans more than one.
  static QString EtiquetaTiempo(int64_t minuto, int64_t desde, int64_t hasta);
  // Where the two end labels go, given the heights where their values are: apart by at
  // least `alto` (the one above moved up, the other down) and inside [arriba, abajo].
  static std::pair<double, double> SepararEtiquetas(double y1, double y2, double alto,
                                                    double arriba, double abajo);

  // The visible range, as a picture or as rows with the year; false when the file could
  // not be written.
  bool ExportarPng(const QString& ruta);
  bool ExportarCsv(const QString& ruta);

  QLabel* lbPunto = nullptr;  // the time and prices under the pointer
  QLabel* lbNota = nullptr;   // skipped lines, or why there is nothing to draw
  TGraficoHistorial* Grafico = nullptr;
  QPushButton* btHoy = nullptr;
  QPushButton* btSemana = nullptr;
  QPushButton* btMes = nullptr;
  QPushButton* btTodo = nullptr;
  QPushButton* btPng = nullptr;
  QPushButton* btCsv = nullptr;

 private:
  friend class TGraficoHistorial;
  void Recalcular();
  void ElegirYExportar(bool png);

 protected:
  void changeEvent(QEvent* e) override;

 private:
  std::u16string rutaDiario_;
  std::function<std::optional<std::string_view>()> bytesDiario_;
  std::shared_ptr<plataforma::Reloj> reloj_;
  nucleo::Historial historial_;
  QString fallo_;  // why memo.txt could not be read
  Rango rango_ = Rango::Hoy;
  int64_t desde_ = 0, hasta_ = 0;
  nucleo::Serie puntosCompra_, puntosVenta_;
  QButtonGroup* grupoRango_ = nullptr;
};

// The chart itself; it paints what its window computed.
class TGraficoHistorial : public QWidget {
  Q_OBJECT
 public:
  explicit TGraficoHistorial(TVentanaHistorial& ventana);

  // The plot's area inside the widget, without the axes' labels.
  QRect Area() const;
  // The minute the pointer is over; nothing when it is outside.
  std::optional<int64_t> Cursor() const { return cursor_; }
  void FijarCursor(std::optional<int64_t> minuto);

 protected:
  // Left and Right move the readout from change to change, Home and End to the range's
  // ends: the values can be read without a mouse.
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  TVentanaHistorial& ventana_;
  std::optional<int64_t> cursor_;
};
