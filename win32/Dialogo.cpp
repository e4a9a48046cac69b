/*
 * Places a dialog-like window and measures text for its layout.
 */
#include "win32/Dialogo.h"

namespace win32 {

void ColocarDialogo(HWND h, HWND dueno, SIZE cliente, UINT dpi, const RECT* sugerido,
                    bool& colocado, Junto junto, int separacion) {
  RECT actual{};
  GetWindowRect(h, &actual);
  POINT esquina{actual.left, actual.top};
  if (sugerido) {
    // Only the corner is taken from sugerido: the size is worked out anew from cliente and dpi,
    // and colocado stays as it was.
    esquina = POINT{sugerido->left, sugerido->top};
  } else if (!colocado) {
    colocado = true;
    const SIZE marco = TamanoMarco(cliente.cx, cliente.cy, kEstiloDialogo, kEstiloExDialogo, dpi);
    esquina = LugarJunto(dueno, marco.cx, marco.cy, junto, separacion);
  }
  FijarMarco(h, esquina, cliente.cx, cliente.cy, kEstiloDialogo, kEstiloExDialogo, dpi);
  InvalidateRect(h, nullptr, TRUE);
}

SIZE MedirLinea(HDC hdc, const std::u16string& texto) {
  SIZE s{};
  GetTextExtentPoint32W(hdc, W(texto), static_cast<int>(texto.size()), &s);
  return s;
}

int AltoEnvuelto(HDC hdc, const std::u16string& texto, int ancho) {
  RECT r{0, 0, ancho, 0};
  // DT_CALCRECT draws nothing and moves bottom down to fit the wrapped lines; from a top of 0,
  // bottom is the height.
  DrawTextW(hdc, W(texto), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return r.bottom;
}

}  // namespace win32
