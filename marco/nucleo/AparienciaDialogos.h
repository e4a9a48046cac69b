// What the module's styled message dialogs look like and how their buttons answer, for
// both windows: the Qt front and the Win32 one read this table and only measure text,
// draw and forward the press. Colours are RGB numbers, lengths 96-DPI pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marco::nucleo {

// The six looks the module's dialogs are stored with.
enum class EstiloDialogo { Dlg, DlgError, DlgOk, DlgErrorOk, DlgSiNo, DlgErrorSiNo };

// Results a button closes the dialog with. None of the stored buttons carries a cancel
// result, which is why Escape and close requests answer no dialog.
inline constexpr int kResultadoOk = 1;
inline constexpr int kResultadoSi = 6;
inline constexpr int kResultadoNo = 7;

struct ColorRgb {
  uint8_t rojo = 0, verde = 0, azul = 0;
  friend constexpr bool operator==(ColorRgb, ColorRgb) = default;
};

// The looks were designed with colour numbers whose bytes read, from the lowest, red,
// green and blue (the order of a Windows COLORREF).
constexpr ColorRgb ColorGuardado(uint32_t n) {
  return ColorRgb{static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF),
                  static_cast<uint8_t>((n >> 16) & 0xFF)};
}
constexpr uint32_t NumeroGuardado(ColorRgb c) {
  return c.rojo | (uint32_t{c.verde} << 8) | (uint32_t{c.azul} << 16);
}

inline constexpr ColorRgb kBlanco{255, 255, 255};
inline constexpr ColorRgb kNegro{0, 0, 0};

// The pictures a dialog shows; each front embeds them under NombreImagen's name.
enum class ImagenDialogo {
  Ninguna,
  Advertencia,  // 48 x 48, yellow warning triangle
  Error,        // 48 x 48, red square with a white cross
  Si,           // 24 x 24, blue check mark
  No,           // 24 x 24, red circle with a white cross
};
// The picture's resource name in lower case ("advertencia", "si"...); empty for none.
std::u16string_view NombreImagen(ImagenDialogo imagen);

// A Tahoma face by its character height in pixels.
inline constexpr std::u16string_view kFamiliaDialogos = u"Tahoma";
struct FuenteDialogo {
  int pixeles = 13;
  bool negrita = false;
  friend constexpr bool operator==(FuenteDialogo, FuenteDialogo) = default;
};

struct AparienciaBoton {
  ColorRgb color;
  ColorRgb colorEnfocado;
  ColorRgb colorSobre;  // under the mouse
  int opacidad = 120;   // of the fill, over the body
  int espaciado = 5;    // between picture and caption
  ImagenDialogo imagen = ImagenDialogo::Ninguna;
  friend constexpr bool operator==(const AparienciaBoton&, const AparienciaBoton&) = default;
};

struct BotonDialogo {
  std::u16string titulo;
  int identificador = 0;  // reported when the button is pressed
  int resultado = kResultadoOk;
  AparienciaBoton apariencia;
};

// Fonts, colours and picture of one look. The body's fill runs from top to bottom.
struct AparienciaDialogo {
  FuenteDialogo fuenteTitulo, fuenteMensaje, fuenteBoton;
  ColorRgb colorTitulo, colorMensaje, colorBoton;
  ColorRgb cuerpoDesde, cuerpoHasta;
  ImagenDialogo imagenTitulo = ImagenDialogo::Advertencia;
};

AparienciaDialogo AparienciaDe(EstiloDialogo estilo);

// The buttons the look is stored with, and the index of the one that holds the focus
// when the dialog opens: "No" for a question, else the first.
std::vector<BotonDialogo> BotonesGuardados(EstiloDialogo estilo);
size_t BotonPredeterminado(EstiloDialogo estilo);

// A button added at the end by a call: the component's default look (no picture),
// result 1, identifier 0.
AparienciaBoton AparienciaBotonPorDefecto();
BotonDialogo BotonAgregado(std::u16string titulo);
// What a dialog without buttons shows so that it can still be answered: one "Ok" of
// the default look, identifier 1, result 1.
BotonDialogo BotonDeRespaldo();

// The layout's rules, in 96-DPI pixels; opacities from 0 to 255.
struct GeometriaDialogo {
  int margen = 30;  // around the content
  int altoBanda = 50;
  int radio = 10;  // of the body's and the band's corners
  int imagenTituloXY = 10, ladoImagenTitulo = 70;
  int ladoImagenBoton = 24;
  // The caption is centred over the whole width and clears the picture on both sides.
  int reservaTitulo = 2 * (10 + 70 + 10);
  // The message wraps at a comfortable width; the content is at least as wide as the
  // minimum, the whole dialog no wider than the maximum (nor its screen).
  int anchoMaximoMensaje = 480, anchoMinimoContenido = 240, anchoMaximo = 800;
  int separacionBotones = 10, separacionMensaje = 20;
  // A button: at least this wide; its caption and picture with this much around them.
  int anchoMinimoBoton = 80, holguraAnchoBoton = 24, holguraAltoBoton = 12;
  int opacidadCuerpo = 243, opacidadBorde = 184, anchoBorde = 3;
  int opacidadBandaArriba = 139;  // the band's white, fading to nothing at its lower edge
};
inline constexpr GeometriaDialogo kGeometriaDialogo{};

}  // namespace marco::nucleo
