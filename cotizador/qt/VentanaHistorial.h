// The "Historial" window: both prices over time as steps, drawn from memo.txt, over a
// chosen range, with the values under the pointer and an export of what is on show.
// What it shows is its model's (ModeloHistorial); the window holds the controls and the
// export dialogs, and the chart (TGraficoHistorial) paints.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cotizador/nucleo/presentacion/ModeloHistorial.h"
#include "cotizador/qt/GraficoHistorial.h"
#include "plataforma/reloj.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

class TVentanaHistorial : public QWidget {
  Q_OBJECT
 public:
  using Rango = cotizador::nucleo::presentacion::Rango;

  // `rutaDiario`: memo.txt. Nothing is read until Recargar().
  TVentanaHistorial(std::u16string rutaDiario, std::shared_ptr<plataforma::Reloj> reloj,
                    QWidget* parent = nullptr);
  ~TVentanaHistorial() override;

  // Reads memo.txt again and draws the chosen range up to now.
  void Recargar();
  // The journal as the main window now holds it, read again (ModeloHistorial).
  void RecargarDe(std::string_view diario);
  // Lines just added to memo.txt, drawn without reading it again (ModeloHistorial).
  void Agregar(std::u16string_view agregado);
  // Where memo.txt's bytes may be had without reading the file (ModeloHistorial).
  void TomarBytesDe(std::function<std::optional<std::string_view>()> bytes) {
    modelo_.TomarBytesDe(std::move(bytes));
  }
  void FijarRango(Rango rango);
  // The other quotes the chart may show, or whose gap it may show (ModeloHistorial);
  // the choice is offered at the window's top once there is one.
  void FijarOtras(std::vector<cotizador::nucleo::presentacion::DiarioCotizacion> otras);
  // Shows another choice of ModeloHistorial::Opciones().
  void Elegir(size_t indice);

  const cotizador::nucleo::presentacion::ModeloHistorial& Modelo() const { return modelo_; }
  // What is on show (ModeloHistorial).
  int64_t Desde() const { return modelo_.Desde(); }
  int64_t Hasta() const { return modelo_.Hasta(); }
  const cotizador::nucleo::Serie& PuntosCompra() const { return modelo_.PuntosCompra(); }
  const cotizador::nucleo::Serie& PuntosVenta() const { return modelo_.PuntosVenta(); }
  const cotizador::nucleo::Historial& Datos() const { return modelo_.Datos(); }
  // The time and both prices at a minute, as the pointer shows them.
  QString TextoEn(int64_t minuto) const;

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
  QComboBox* cbCotizacion = nullptr;  // which quote, or which gap; hidden with none to choose

 protected:
  void changeEvent(QEvent* e) override;

 private:
  // Shows what the model has laid out: the readout, the chart and its description.
  void Mostrar();
  void ElegirYExportar(cotizador::nucleo::presentacion::FormatoExportacion formato);

  cotizador::nucleo::presentacion::ModeloHistorial modelo_;
  QButtonGroup* grupoRango_ = nullptr;
};
