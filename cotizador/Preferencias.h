// The settings a user changes without rebuilding: the quote page address and the
// change alerts, kept in the application store.
#pragma once

#include <QDialog>
#include <string>

#include "cotizador/nucleo/ReglasAviso.h"
#include "cotizador/nucleo/ValoresAlmacen.h"

namespace plataforma {
class AlmacenRegistro;
}
class QCheckBox;
class QLabel;
class QLineEdit;

class TPreferencias : public QDialog {
  Q_OBJECT
 public:
  TPreferencias(plataforma::AlmacenRegistro& almacen, QWidget* parent = nullptr);

  QLineEdit* edDireccion = nullptr;
  QCheckBox* chkAvisos = nullptr;
  QLineEdit* edUmbral = nullptr;  // the least move, in %
  QLineEdit* edNiveles = nullptr;
  QLabel* lbEntorno = nullptr;  // shown while $CAMBIOLO_URL overrides the address
  QLabel* lbError = nullptr;

 public slots:
  // Checks and stores what the fields hold; the dialog stays open, saying what is
  // wrong, when a field cannot be taken or the store cannot be written.
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Grows the dialog to what its texts need at its width.
  void Crecer();

  plataforma::AlmacenRegistro& almacen_;
};
