// A styled message dialog's look and buttons in the toolkit's types, shared by the
// dialog component and its window, which build on it and not on each other. The
// values are the core's table (marco/nucleo/AparienciaDialogos.h); this only converts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "marco/nucleo/AparienciaDialogos.h"

using marco::nucleo::EstiloDialogo;
using marco::nucleo::kResultadoNo;
using marco::nucleo::kResultadoOk;
using marco::nucleo::kResultadoSi;

struct AparienciaBoton {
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
  AparienciaBoton apariencia;
};

// Fonts, colours and picture of one look.
struct AparienciaDialogo {
  QFont fuenteTitulo, fuenteMensaje, fuenteBoton;
  QColor colorTitulo, colorMensaje, colorBoton;
  QColor cuerpoDesde, cuerpoHasta;
  QString imagenTitulo;  // resource path of the caption picture
};

QColor ColorQt(marco::nucleo::ColorRgb c);
AparienciaDialogo AparienciaQt(const marco::nucleo::AparienciaDialogo& a);
BotonDialogo BotonQt(const marco::nucleo::BotonDialogo& b);
