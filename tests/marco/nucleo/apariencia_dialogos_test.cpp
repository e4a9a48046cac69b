// The looks table both windows draw the module's dialogs from: each stored look as it
// was designed (colour numbers, fonts, picture), the stored buttons and their answers,
// and the buttons a call adds.
#include "marco/nucleo/AparienciaDialogos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "entorno.h"
#include "plataforma/texto.h"

namespace {

using namespace marco::nucleo;

// A stored number keeps red in its low byte, green in the next and blue in the third. 38770 is 151
// * 256 + 114, so it reads as {114, 151, 0}.
TEST(AparienciaDialogos, LosNumerosDeColorLeenRojoVerdeAzulDesdeElByteBajo) {
  struct Caso {
    uint32_t numero;
    ColorRgb color;
  };
  // The samples have unequal channels where it matters, so a swapped order shows: 8454143 is 128 *
  // 65536 + 255 * 256 + 255, and only blue is 128.
  const Caso casos[] = {
      {38770, {114, 151, 0}},      {52377, {153, 204, 0}},
      {114, {114, 0, 0}},          {153, {153, 0, 0}},
      {14211288, {216, 216, 216}}, {8454143, {255, 255, 128}},
      {0xFFFFFF, {255, 255, 255}}, {0, {0, 0, 0}},
  };
  for (const Caso& c : casos) {
    // Each sample is checked in both directions, since later tests read colours with one function
    // and turn them back into numbers with the other.
    EXPECT_EQ(ColorGuardado(c.numero), c.color) << c.numero;
    EXPECT_EQ(NumeroGuardado(c.color), c.numero) << c.numero;
  }
  // Only reading is checked here: the three channels have no room for the top byte, so this number
  // could not survive a round trip.
  EXPECT_EQ(ColorGuardado(0xAB000000u | 38770), ColorGuardado(38770))
      << "the top byte is not a colour";
}

TEST(AparienciaDialogos, CadaEstiloComoSeGuardo) {
  // A row holds only what varies between styles. What they all share, such as the message font and
  // the black button text, is written once in the loop.
  struct Caso {
    EstiloDialogo estilo;
    const char* nombre;
    int pxTitulo;
    bool textoBlanco;
    FuenteDialogo boton;
    // The two ends of the body's colour range, kept as stored numbers: 114 to 153 runs from {114,
    // 0, 0} to {153, 0, 0}, a red, while 38770 to 52377 is the green one.
    uint32_t desde, hasta;
    ImagenDialogo imagen;
  };
  const FuenteDialogo plano{13, false}, error{19, true};
  const Caso casos[] = {
      {EstiloDialogo::Dlg, "dlg", 15, false, plano, 38770, 52377, ImagenDialogo::Advertencia},
      // The green body of the plain dialogs with the error dialogs' white text.
      {EstiloDialogo::DlgError, "dlgError", 27, true, error, 38770, 52377,
       ImagenDialogo::Advertencia},
      {EstiloDialogo::DlgOk, "dlgOk", 27, false, plano, 38770, 52377, ImagenDialogo::Advertencia},
      {EstiloDialogo::DlgErrorOk, "dlgErrorOk", 27, true, error, 114, 153, ImagenDialogo::Error},
      {EstiloDialogo::DlgSiNo, "dlgSiNo", 27, false, plano, 38770, 52377,
       ImagenDialogo::Advertencia},
      {EstiloDialogo::DlgErrorSiNo, "dlgErrorSiNo", 27, true, error, 114, 153,
       ImagenDialogo::Advertencia},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const AparienciaDialogo a = AparienciaDe(c.estilo);
    EXPECT_EQ(a.fuenteTitulo, (FuenteDialogo{c.pxTitulo, true}));
    EXPECT_EQ(a.fuenteMensaje, (FuenteDialogo{13, true}));
    EXPECT_EQ(a.fuenteBoton, c.boton);
    // One flag decides both title and message, because the two change together. The button text
    // stays black even in the styles where they turn white.
    const ColorRgb texto = c.textoBlanco ? kBlanco : kNegro;
    EXPECT_EQ(a.colorTitulo, texto);
    EXPECT_EQ(a.colorMensaje, texto);
    EXPECT_EQ(a.colorBoton, kNegro);
    EXPECT_EQ(NumeroGuardado(a.cuerpoDesde), c.desde);
    EXPECT_EQ(NumeroGuardado(a.cuerpoHasta), c.hasta);
    EXPECT_EQ(a.imagenTitulo, c.imagen);
  }
}

TEST(AparienciaDialogos, LosBotonesGuardadosYElPredeterminado) {
  // The look both question buttons share. "No" is a copy with just the picture replaced, so
  // comparing whole structures catches a difference in any other member.
  const AparienciaBoton pregunta{ColorGuardado(14211288), kBlanco, ColorGuardado(8454143), 120, 5,
                                 ImagenDialogo::Si};
  for (EstiloDialogo e : {EstiloDialogo::DlgSiNo, EstiloDialogo::DlgErrorSiNo}) {
    const auto botones = BotonesGuardados(e);
    // An ASSERT, because the lines below index both elements and must not run on a shorter list.
    ASSERT_EQ(botones.size(), 2u);
    EXPECT_EQ(botones[0].titulo, u"Si");
    EXPECT_EQ(botones[0].resultado, kResultadoSi);
    EXPECT_EQ(botones[0].apariencia, pregunta);
    EXPECT_EQ(botones[1].titulo, u"No");
    EXPECT_EQ(botones[1].resultado, kResultadoNo);
    AparienciaBoton no = pregunta;
    no.imagen = ImagenDialogo::No;
    EXPECT_EQ(botones[1].apariencia, no);
    for (const BotonDialogo& b : botones) EXPECT_EQ(b.identificador, 0);
    // Enter as soon as a question opens answers "No".
    EXPECT_EQ(BotonPredeterminado(e), 1u);
  }
  for (EstiloDialogo e : {EstiloDialogo::Dlg, EstiloDialogo::DlgError, EstiloDialogo::DlgOk,
                          EstiloDialogo::DlgErrorOk}) {
    const auto botones = BotonesGuardados(e);
    ASSERT_EQ(botones.size(), 1u);
    EXPECT_EQ(botones[0].titulo, u"Ok");
    EXPECT_EQ(botones[0].resultado, kResultadoOk);
    EXPECT_EQ(botones[0].identificador, 0);
    EXPECT_EQ(botones[0].apariencia.color, kBlanco);
    EXPECT_EQ(botones[0].apariencia.imagen, ImagenDialogo::Si);
    // The default is a zero-based position in the list of stored buttons, not a result or an
    // identifier: 0 is the single "Ok" here, as 1 is "No" in the questions.
    EXPECT_EQ(BotonPredeterminado(e), 0u);
  }
  // No stored button closes with a cancel result (2), so Escape answers nothing.
  for (EstiloDialogo e :
       {EstiloDialogo::Dlg, EstiloDialogo::DlgError, EstiloDialogo::DlgOk,
        EstiloDialogo::DlgErrorOk, EstiloDialogo::DlgSiNo, EstiloDialogo::DlgErrorSiNo})
    for (const BotonDialogo& b : BotonesGuardados(e)) EXPECT_NE(b.resultado, 2);
}

TEST(AparienciaDialogos, UnBotonAgregadoYElDeRespaldo) {
  const BotonDialogo b = BotonAgregado(u"Reintentar");
  EXPECT_EQ(b.titulo, u"Reintentar");
  EXPECT_EQ(b.identificador, 0);
  EXPECT_EQ(b.resultado, kResultadoOk);
  // An added button takes the default look, so it differs from the stored "Ok" in having a grey
  // face instead of white and no picture.
  EXPECT_EQ(b.apariencia, AparienciaBotonPorDefecto());
  EXPECT_EQ(b.apariencia.imagen, ImagenDialogo::Ninguna) << "a new button has no picture";
  EXPECT_EQ(b.apariencia.color, (ColorRgb{192, 192, 192}));
  EXPECT_EQ(b.apariencia.colorSobre, ColorGuardado(8454143));

  const BotonDialogo r = BotonDeRespaldo();
  EXPECT_EQ(r.titulo, u"Ok");
  EXPECT_EQ(r.identificador, 1) << "a call without captions still answers 1";
  EXPECT_EQ(r.resultado, kResultadoOk);
  // The fallback shares look and result with an added button; what tells it apart is its
  // identifier, 1 instead of 0.
  EXPECT_EQ(r.apariencia, AparienciaBotonPorDefecto());
}

// Both fronts embed each picture under the table's name: the Qt resources take the
// PNG files of recursos/imagenes by name, the Windows ones name them in upper case.
TEST(AparienciaDialogos, CadaImagenEstaEnLosRecursosDeAmbasVentanas) {
  namespace fs = std::filesystem;
  const fs::path recursos = fs::path(CAMBIOLO_FUENTES) / "recursos";
  // The template is read unexpanded, which is why the search below contains @CAMBIOLO_IMAGENES@
  // literally.
  const std::string rc = LeerTodo(recursos / "windows/imagenes.rc.in");
  // This list is written by hand: a new picture has to be added here to be checked.
  for (ImagenDialogo i :
       {ImagenDialogo::Advertencia, ImagenDialogo::Error, ImagenDialogo::Si, ImagenDialogo::No}) {
    const std::string nombre = plataforma::Utf8(NombreImagen(i));
    ASSERT_FALSE(nombre.empty());
    EXPECT_TRUE(fs::is_regular_file(recursos / "imagenes" / (nombre + ".png"))) << nombre;
    std::string mayusculas = nombre;
    // This arithmetic holds only for the letters a to z, so picture names must be lower case
    // without digits or underscores.
    for (char& c : mayusculas) c = static_cast<char>(c - 'a' + 'A');
    // The leading line break ties the name to the start of a line, so a short name such as NO
    // cannot match the end of a longer one. Spacing must match exactly too.
    EXPECT_NE(rc.find("\n" + mayusculas + " RCDATA \"@CAMBIOLO_IMAGENES@/" + nombre + ".png\""),
              std::string::npos)
        << nombre;
  }
  EXPECT_TRUE(NombreImagen(ImagenDialogo::Ninguna).empty());
}

}  // namespace
