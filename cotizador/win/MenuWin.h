// The presentation layer's menus as Win32 popup menus: each entry's command id is its
// action's, so a menu, an accelerator and WM_COMMAND speak one language.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

namespace cotizador::win {

using cotizador::nucleo::presentacion::Accion;
using cotizador::nucleo::presentacion::EntradaMenu;

// The command id of an action, and back; nothing for an id of no action.
UINT IdDe(Accion accion);
std::optional<Accion> AccionDe(UINT id);

// Shows `entradas` at `donde` (screen coordinates) for `ventana`, those `habilitada`
// refuses greyed, and gives the one chosen, if any. `desdeBandeja`: the menu of an icon
// in the notification area, which the system only closes on a click elsewhere once the
// window owning it is in the foreground.
std::optional<Accion> Elegir(HWND ventana, const std::vector<EntradaMenu>& entradas, POINT donde,
                             const std::function<bool(Accion)>& habilitada,
                             bool desdeBandeja = false);

}  // namespace cotizador::win
