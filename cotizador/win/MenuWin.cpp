#include "cotizador/win/MenuWin.h"

#include <string>

#include "win32/Ventana.h"

namespace cotizador::win {

namespace {

// Below the ids the dialogs' buttons use, above the system's own.
constexpr UINT kPrimerId = 0x100;
constexpr UINT kUltimaAccion = static_cast<UINT>(Accion::Separador);

}  // namespace

UINT IdDe(Accion accion) {
  return kPrimerId + static_cast<UINT>(accion);
}

std::optional<Accion> AccionDe(UINT id) {
  if (id < kPrimerId || id >= kPrimerId + kUltimaAccion) return std::nullopt;
  return static_cast<Accion>(id - kPrimerId);
}

std::optional<Accion> Elegir(HWND ventana, const std::vector<EntradaMenu>& entradas, POINT donde,
                             const std::function<bool(Accion)>& habilitada, bool desdeBandeja) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return std::nullopt;
  for (const EntradaMenu& e : entradas) {
    if (e.accion == Accion::Separador) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // The shortcut after a tab: the system right-aligns it in its column.
    std::u16string texto(e.texto);
    if (!e.atajo.empty()) texto += u"\t" + std::u16string(e.atajo);
    const bool si = !habilitada || habilitada(e.accion);
    AppendMenuW(menu, MF_STRING | (si ? MF_ENABLED : MF_GRAYED), IdDe(e.accion), win32::W(texto));
  }
  if (desdeBandeja) SetForegroundWindow(ventana);
  const UINT elegido = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, donde.x, donde.y, 0, ventana, nullptr));
  // Without a message of its own after it, the next menu of a tray icon would close
  // as soon as it opened.
  if (desdeBandeja) PostMessageW(ventana, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return AccionDe(elegido);
}

}  // namespace cotizador::win
