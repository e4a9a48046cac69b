// The settings a user changes without rebuilding: the quote page address, how often it
// is fetched, the change alerts and what closing the window does, kept in the
// application store; and whether the program starts with the session, kept where the
// desktop looks for that. The dialog's Qt front: its rows, texts, checks and saving
// are the core's (ModeloPreferencias); this builds the widgets and forwards the edits.
#pragma once

#include <QDialog>

#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"

namespace plataforma {
class AlmacenRegistro;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

using cotizador::nucleo::presentacion::InicioDeCambiolo;
using cotizador::nucleo::presentacion::OpcionesPreferencias;

class TPreferencias : public QDialog {
  Q_OBJECT
 public:
  // With opciones.obtener, "Probar" beside the address fetches through it; its result
  // comes back to this dialog's thread.
  TPreferencias(plataforma::AlmacenRegistro& almacen, QWidget* parent = nullptr,
                OpcionesPreferencias opciones = {});

  QLineEdit* edDireccion = nullptr;
  QCheckBox* chkAvisos = nullptr;
  QLineEdit* edUmbral = nullptr;  // the least move, in %
  QLineEdit* edNiveles = nullptr;
  QComboBox* cbPeriodo = nullptr;  // minutes between refreshes
  QCheckBox* chkInicioSesion = nullptr;
  QCheckBox* chkSeguirEnBandeja = nullptr;
  QCheckBox* chkAjustarRegional = nullptr;  // the regional settings written at each start
  QLabel* lbEntorno = nullptr;              // shown while $CAMBIOLO_URL overrides the address
  QLabel* lbError = nullptr;
  // The other quotes: the list in order, its buttons, and the chosen one's fields.
  QGroupBox* grOtras = nullptr;
  QListWidget* lsOtras = nullptr;
  QPushButton *btAgregarOtra = nullptr, *btQuitarOtra = nullptr, *btSubirOtra = nullptr,
              *btBajarOtra = nullptr;
  QLineEdit* edNombreOtra = nullptr;
  QLineEdit* edDireccionOtra = nullptr;
  QCheckBox* chkAvisarOtra = nullptr;
  QPushButton* btProbar = nullptr;  // beside the address; none without a page fetch
  QLabel* lbPrueba = nullptr;       // what "Probar" found

 signals:
  // What "Probar" found is on show.
  void PruebaTerminada();

 public slots:
  // Hands what the fields hold to the model to check and store; the dialog stays open,
  // saying what is wrong, when a field cannot be taken or the store cannot be written.
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Grows the dialog to what its texts need at its width.
  void Crecer();
  // What the model says of "Probar" now: the note under the address and the button.
  void MostrarPrueba();
  // Makes the widget of `control`, with the value the model holds for it.
  QWidget* Crear(cotizador::nucleo::presentacion::Control control);
  // The widget that shows `control`.
  QWidget* Widget(cotizador::nucleo::presentacion::Control control) const;
  QGroupBox* CrearOtras();
  // The list, its buttons and the chosen quote's fields as the model holds them.
  void MostrarOtras();
  bool mostrandoOtras_ = false;  // the fields are being filled: their edits are not the user's

  cotizador::nucleo::presentacion::ModeloPreferencias modelo_;
};
