// What the program's dialog-like windows share: their frame, the spacing Windows' own
// dialogs give their controls at 96 DPI, their text's size, and how text is measured for
// their layout.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Ventana.h"

namespace win32 {

// Caption and close button, no resizing, no minimise; Tab, the arrows, Enter and Escape
// go through the controls as in any dialog.
inline constexpr DWORD kEstiloDialogo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
inline constexpr DWORD kEstiloExDialogo = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

struct EspaciadoDialogo {
  int margen = 11;
  int separacionFilas = 7;
  int separacionColumnas = 8;
  int altoCampo = 23;
  int anchoBoton = 75, altoBoton = 23, separacionBotones = 6;
  // The text: 9 points, in the family of the system's own dialogs.
  int pixelesFuente = 12;
};
inline constexpr EspaciadoDialogo kDialogo{};

// Gives a dialog-like window (kEstiloDialogo) its frame for a client area of `cliente` at
// `dpi`: at `sugerido`'s corner after a change of DPI; by `dueno` the first time, when
// `colocado` is still false (it is set then); else where it is.
void ColocarDialogo(HWND h, HWND dueno, SIZE cliente, UINT dpi, const RECT* sugerido,
                    bool& colocado, Junto junto, int separacion = 0);

// One line of `texto` in the font selected into `hdc`.
SIZE MedirLinea(HDC hdc, const std::u16string& texto);
// How high `texto` stands wrapped at `ancho` pixels.
int AltoEnvuelto(HDC hdc, const std::u16string& texto, int ancho);

}  // namespace win32
