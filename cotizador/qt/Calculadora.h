// "Calculadora…": an amount in dollars or in pesos converted at the window's prices,
// following each refresh. What it shows and how it reads the amount are its model's
// (ModeloCalculadora); this builds the widgets and forwards the edits.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/presentacion/ModeloCalculadora.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TCalculadora : public QDialog {
  Q_OBJECT
 public:
  explicit TCalculadora(QWidget* parent = nullptr);

  // The prices as the window shows them and how current they are; the conversion follows.
  void FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                    const cotizador::nucleo::VistaCiclo::TextosFrescura& frescura);
  const cotizador::nucleo::presentacion::ModeloCalculadora& Modelo() const { return modelo_; }

  QLineEdit* edImporte = nullptr;
  QComboBox* cbMoneda = nullptr;
  QLineEdit* edComprando = nullptr;  // read-only: a screen reader and the keyboard reach it
  QLineEdit* edVendiendo = nullptr;
  QLabel* lbPrecios = nullptr;
  QLabel* lbError = nullptr;

 private:
  void Mostrar();

  cotizador::nucleo::presentacion::ModeloCalculadora modelo_;
};
