// The history chart on a QWidget: it paints what its model lays out (DibujoHistorial)
// with QPainter, and hands the model its size, the pointer and the reading keys.
#pragma once

#include <QRect>
#include <QWidget>
#include <optional>

#include "cotizador/nucleo/presentacion/ModeloHistorial.h"

class TGraficoHistorial : public QWidget {
  Q_OBJECT
 public:
  TGraficoHistorial(cotizador::nucleo::presentacion::ModeloHistorial& modelo, QWidget* parent);

  // The plot's area inside the widget, without the axes' labels.
  QRect Area() const;
  // The minute read out; nothing when none is.
  std::optional<int64_t> Cursor() const { return modelo_.Cursor(); }
  void FijarCursor(std::optional<int64_t> minuto);

 signals:
  // The minute read out changed.
  void LecturaCambiada();
  // The chart took a new size, and its model laid out the range again.
  void Redimensionado();

 protected:
  // Left and Right move the readout from change to change, Home and End to the range's
  // ends: the values can be read without a mouse.
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void Cambio(bool cambio);

  cotizador::nucleo::presentacion::ModeloHistorial& modelo_;
};
