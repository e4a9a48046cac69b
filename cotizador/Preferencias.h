// The settings a user changes without rebuilding: the quote page address, how often it
// is fetched, the change alerts and what closing the window does, kept in the
// application store; and whether the program starts with the session, kept where the
// desktop looks for that.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "cotizador/nucleo/ReglasAviso.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/inicio_sesion.h"

namespace plataforma {
class AlmacenRegistro;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// What the dialog offers beyond the store depends on the desktop it runs on.
struct OpcionesPreferencias {
  // A tray is there to come back from: "Al cerrar, seguir en la bandeja" can work.
  bool hayBandeja = false;
  // What starts with the session; none: the option is not offered here.
  std::optional<plataforma::ProgramaInicio> inicio;
};

// This program as the session would start it: the installed desktop entry's id and the
// running program file.
std::optional<plataforma::ProgramaInicio> InicioDeCambiolo();

class TPreferencias : public QDialog {
  Q_OBJECT
 public:
  TPreferencias(plataforma::AlmacenRegistro& almacen, QWidget* parent = nullptr,
                OpcionesPreferencias opciones = {});

  QLineEdit* edDireccion = nullptr;
  QCheckBox* chkAvisos = nullptr;
  QLineEdit* edUmbral = nullptr;  // the least move, in %
  QLineEdit* edNiveles = nullptr;
  QComboBox* cbPeriodo = nullptr;  // minutes between refreshes
  QCheckBox* chkInicioSesion = nullptr;
  QCheckBox* chkSeguirEnBandeja = nullptr;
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
  OpcionesPreferencias opciones_;
};
