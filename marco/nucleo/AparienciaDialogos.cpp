/*
 * Gives the message dialogs their fixed data as plain values: fonts, colours, caption picture and
 * buttons follow from the EstiloDialogo passed in, and no state is kept between calls.
 * AparienciaDe covers the dialog itself, BotonesGuardados its stored buttons and
 * BotonPredeterminado an index into them. BotonAgregado and BotonDeRespaldo build buttons that
 * depend on no style.
 */
#include "marco/nucleo/AparienciaDialogos.h"

#include <utility>

namespace marco::nucleo {

namespace {

constexpr ColorRgb kVerdeDesde = ColorGuardado(38770), kVerdeHasta = ColorGuardado(52377);
constexpr ColorRgb kRojoDesde = ColorGuardado(114), kRojoHasta = ColorGuardado(153);
constexpr ColorRgb kGrisBoton = ColorGuardado(14211288);
constexpr ColorRgb kAmarilloSobre = ColorGuardado(8454143);

// Decides both the button pair and the default index 1, so a style counted as a question must keep
// two buttons.
bool EsPregunta(EstiloDialogo e) {
  return e == EstiloDialogo::DlgSiNo || e == EstiloDialogo::DlgErrorSiNo;
}

BotonDialogo BotonOk() {
  BotonDialogo b{u"Ok", 0, kResultadoOk, AparienciaBotonPorDefecto()};
  b.apariencia.color = kBlanco;
  b.apariencia.imagen = ImagenDialogo::Si;
  return b;
}

BotonDialogo BotonSiNo(bool si) {
  const AparienciaBoton a{kGrisBoton, kBlanco, kAmarilloSobre,
                          120,        5,       si ? ImagenDialogo::Si : ImagenDialogo::No};
  return BotonDialogo{si ? u"Si" : u"No", 0, si ? kResultadoSi : kResultadoNo, a};
}

}  // namespace

// Ninguna, like a value outside the enumeration, leaves the switch and gives an empty name.
std::u16string_view NombreImagen(ImagenDialogo imagen) {
  switch (imagen) {
    case ImagenDialogo::Advertencia:
      return u"advertencia";
    case ImagenDialogo::Error:
      return u"error";
    case ImagenDialogo::Si:
      return u"si";
    case ImagenDialogo::No:
      return u"no";
    case ImagenDialogo::Ninguna:
      break;
  }
  return {};
}

AparienciaDialogo AparienciaDe(EstiloDialogo estilo) {
  // dlgError keeps the plain dialogs' green body under the error dialogs' white text.
  const bool textoBlanco = estilo != EstiloDialogo::Dlg && estilo != EstiloDialogo::DlgOk &&
                           estilo != EstiloDialogo::DlgSiNo;
  const bool cuerpoRojo =
      estilo == EstiloDialogo::DlgErrorOk || estilo == EstiloDialogo::DlgErrorSiNo;
  AparienciaDialogo a;
  a.fuenteTitulo = {estilo == EstiloDialogo::Dlg ? 15 : 27, true};
  a.fuenteMensaje = {13, true};
  a.fuenteBoton = textoBlanco ? FuenteDialogo{19, true} : FuenteDialogo{13, false};
  a.colorTitulo = a.colorMensaje = textoBlanco ? kBlanco : kNegro;
  a.colorBoton = kNegro;
  a.cuerpoDesde = cuerpoRojo ? kRojoDesde : kVerdeDesde;
  a.cuerpoHasta = cuerpoRojo ? kRojoHasta : kVerdeHasta;
  // DlgErrorSiNo has the red body but still the warning picture, since only DlgErrorOk takes the
  // error one.
  a.imagenTitulo =
      estilo == EstiloDialogo::DlgErrorOk ? ImagenDialogo::Error : ImagenDialogo::Advertencia;
  return a;
}

std::vector<BotonDialogo> BotonesGuardados(EstiloDialogo estilo) {
  if (EsPregunta(estilo)) return {BotonSiNo(true), BotonSiNo(false)};
  return {BotonOk()};
}

// Index 1 is the No button, so a question defaults to No; a notice has only index 0.
size_t BotonPredeterminado(EstiloDialogo estilo) {
  return EsPregunta(estilo) ? 1 : 0;
}

AparienciaBoton AparienciaBotonPorDefecto() {
  return AparienciaBoton{ColorRgb{192, 192, 192}, ColorRgb{255, 236, 160}, kAmarilloSobre, 120, 5,
                         ImagenDialogo::Ninguna};
}

// Every added button carries kResultadoOk, so the identifier, 0 until set, is what can tell
// several apart.
BotonDialogo BotonAgregado(std::u16string titulo) {
  return BotonDialogo{std::move(titulo), 0, kResultadoOk, AparienciaBotonPorDefecto()};
}

BotonDialogo BotonDeRespaldo() {
  BotonDialogo b = BotonAgregado(u"Ok");
  b.identificador = 1;
  return b;
}

}  // namespace marco::nucleo
