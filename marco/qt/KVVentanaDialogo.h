// The window of a styled message dialog: frameless, it paints its own body, caption
// band and picture; the message is rich text in an area that scrolls when the screen
// has no room for all of it, and the buttons paint their own colours. Only a button
// closes it: Escape and close requests are ignored.
#pragma once

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <vector>

#include "marco/qt/KVEstiloDialogo.h"

class TKVBotonVentana : public QPushButton {
 public:
  TKVBotonVentana(const BotonDialogo& datos, const QFont& fuente, const QColor& colorTexto,
                  QWidget* parent);
  const BotonDialogo& Datos() const { return datos_; }
  // The fill the button shows now: hover over focus over plain, at the button's opacity.
  QColor Relleno() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  BotonDialogo datos_;
  QColor colorTexto_;
};

class TKVVentanaDialogo : public QDialog {
  Q_OBJECT
 public:
  // Parent and centre: `sobre` (its window), or the screen when null.
  TKVVentanaDialogo(const AparienciaDialogo& apariencia, const QString& titulo,
                    const QString& mensaje, const std::vector<BotonDialogo>& botones,
                    int predeterminado, QWidget* sobre);

  const QList<TKVBotonVentana*>& Botones() const { return botones_; }
  TKVBotonVentana* BotonPredeterminado() const { return botones_.value(predeterminado_); }
  // Set by the button that closed the dialog.
  bool Pulsado() const { return pulsado_; }
  int IdentificadorPulsado() const { return identificador_; }

  static constexpr int kMargen = marco::nucleo::kGeometriaDialogo.margen;
  static constexpr int kAltoBanda = marco::nucleo::kGeometriaDialogo.altoBanda;
  static constexpr int kRadio = marco::nucleo::kGeometriaDialogo.radio;

 public slots:
  // Only a button answers the dialog.
  void reject() override {}

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void Pulsar(const TKVBotonVentana* boton);
  void Centrar(QWidget* sobre);
  // The free area of the screen the dialog goes on (the one of `sobre`'s window).
  static QRect AreaLibre(QWidget* sobre);

  AparienciaDialogo apariencia_;
  QString titulo_;
  QList<TKVBotonVentana*> botones_;
  int predeterminado_ = 0;
  bool pulsado_ = false;
  int identificador_ = 0;
};
