// The "Cotizaciones" window: the main quote and each other one the user follows, side by
// side with the gap between them. What it shows is the core's (ModeloCotizaciones): the
// window holds the table, fills it as the refresh cycle tells it, and greys a stale row
// with its reason as the row's tooltip.
#pragma once

#include <QWidget>
#include <vector>

#include "cotizador/nucleo/OtrasEnCiclo.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class TVentanaCotizaciones : public QWidget {
  Q_OBJECT
 public:
  explicit TVentanaCotizaciones(QWidget* parent = nullptr);

  // The quotes as the refresh cycle last told them; only what changed is set again.
  void Mostrar(const std::vector<cotizador::nucleo::EstadoCotizacion>& estados);

  QTreeWidget* Tabla = nullptr;
  QLabel* lbNota = nullptr;
  QPushButton* btCerrar = nullptr;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  // Tall enough for every row, wide enough for every column.
  void Ajustar();
};
