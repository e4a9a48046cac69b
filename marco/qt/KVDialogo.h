// The styled modal message dialog component of the application module: a caption
// band with a picture, a rich-text message on a gradient body and a row of buttons.
//
// The component keeps its caption, message and buttons between calls; the window is
// built anew by every Ejecutar and destroyed when it returns, so no dialog exists
// outside a call.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "marco/qt/KVEstiloDialogo.h"

class QWidget;
class TKVVentanaDialogo;

class TKVDialogo : public QObject {
  Q_OBJECT
 public:
  // Sets the look and the stored buttons of the style.
  TKVDialogo(EstiloDialogo estilo, QObject* owner);
  ~TKVDialogo() override;

  EstiloDialogo Estilo() const { return estilo_; }
  const AparienciaDialogo& Apariencia() const { return apariencia_; }

  const QString& Titulo() const { return titulo_; }
  void FijarTitulo(const QString& s) { titulo_ = s; }
  // Qt rich text.
  const QString& Mensaje() const { return mensaje_; }
  void FijarMensaje(const QString& s) { mensaje_ = s; }

  const std::vector<BotonDialogo>& Botones() const { return botones_; }
  void LimpiarBotones();
  // A new button at the end, with the component's default look (no picture), result 1
  // and identifier 0.
  BotonDialogo& AgregarBoton(const QString& titulo);
  // The look of a button added by AgregarBoton.
  static AparienciaBoton AparienciaPorDefecto();

  // Shows the dialog modally, centred over the main window (on the screen when there
  // is none), and waits for a button. Gives the pressed button's result and records
  // its identifier; gives 0 (identifier 0) when the dialog ended without a button,
  // e.g. because the application quit its loops.
  int Ejecutar();
  int IdentificadorPulsado() const { return identificadorPulsado_; }

  // Builds the window without showing it, centred over `sobre` (its parent) or over
  // the screen when null. A component without buttons gets one "Ok" button (default
  // look, identifier 1, result 1) so that the dialog can always be answered.
  std::unique_ptr<TKVVentanaDialogo> Construir(QWidget* sobre) const;

  // The visible top-level window the dialogs centre on: a plain window (not a dialog
  // or popup), the active one first; else the active window; else none.
  static QWidget* VentanaPrincipal();

 private:
  EstiloDialogo estilo_;
  AparienciaDialogo apariencia_;
  QString titulo_;
  QString mensaje_;
  std::vector<BotonDialogo> botones_;
  // Index of the button that holds the focus when the dialog opens; an index out of
  // range means the first button.
  int predeterminado_ = 0;
  int identificadorPulsado_ = 0;
};
