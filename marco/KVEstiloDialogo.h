// What a styled message dialog looks like and how its buttons answer: shared by the
// dialog component and its window, which build on it and not on each other.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The six looks the module's dialogs are stored with.
enum class EstiloDialogo { Dlg, DlgError, DlgOk, DlgErrorOk, DlgSiNo, DlgErrorSiNo };

// Results a button closes the dialog with; none of the stored buttons carries a
// cancel result, which is why Escape closes no question (a notice's one button it does
// press).
inline constexpr int kResultadoOk = 1;
inline constexpr int kResultadoSi = 6;
inline constexpr int kResultadoNo = 7;

struct AspectoBoton {
  QColor color;
  QColor colorEnfocado;
  QColor colorSobre;  // under the mouse
  int opacidad = 120;
  int espaciado = 5;  // between picture and caption
  QString imagen;     // resource path of a 24 x 24 picture; empty for none
};

struct BotonDialogo {
  QString titulo;
  int identificador = 0;  // reported by IdentificadorPulsado
  int resultado = kResultadoOk;
  AspectoBoton aspecto;
};

// Fonts, colours and picture of one look.
struct AspectoDialogo {
  QFont fuenteTitulo, fuenteMensaje, fuenteBoton;
  QColor colorTitulo, colorMensaje, colorBoton;
  QColor cuerpoDesde, cuerpoHasta;
  QString imagenTitulo;  // resource path of the caption picture
};
