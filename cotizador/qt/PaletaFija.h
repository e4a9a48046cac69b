// The windows' fixed look, shared by the main window and the history.
#pragma once

#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// Black on white with the light greys of the classic look for bevels, scroll bars and
// the progress bar's trough, in every state of the window.
QPalette PaletaFija();

// The fixed look on a window and every control in it, whatever the desktop's theme: a
// dark theme would otherwise give its light text colours to the controls that do not set
// their own, on the white fill. Each control gets the palette itself, because the theme's
// palettes for single widget classes, and a parent with a style sheet (the status bar),
// stop a parent's palette from reaching its children. Again at every change of style.
void FijarPaletaFija(QWidget* ventana);

// Rules for the widget alone: a style sheet's bare rules reach its tooltips too, which
// would then take a price's size and colour.
QString EstiloPropio(const QWidget* control, const QString& reglas);

// The label's font at `alto` pixels, or smaller where its text would otherwise come
// nearer than `margen` pixels to either side of the label.
void AjustarAlAncho(QLabel* etiqueta, int alto, int margen);

// The families the main window draws in: the classic window's Tahoma for its texts and
// Verdana for the prices and their titles, each where the system has it. For a missing
// Tahoma, the family the system gives in its place, found once at the texts' size `alto`;
// for a missing Verdana, that same family. A family the system lacks, asked for as it
// is, sends the toolkit through every installed font per family and per script at the
// first text drawn: three such searches at every start where both are missing.
struct FamiliasVentana {
  QString texto;
  QString precios;
};
FamiliasVentana FamiliasVentanaPrincipal(int alto);
