// What the program keeps in the application store (Software\korvex\Cambiolo under the
// current user's hive): every value's name and default, and how each is read and
// written, in one place. The window and the preferences dialog go through these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/ReglasAviso.h"

namespace plataforma {
class AlmacenRegistro;
}

namespace cotizador::nucleo {

// The quote page address in the store (text value "URL" at its root); empty when none.
std::u16string DireccionGuardada(const plataforma::AlmacenRegistro& almacen);
// Stores the address; the empty text goes back to the build's. Throws
// plataforma::ErrorRegistro when the store cannot be written.
void GuardarDireccion(plataforma::AlmacenRegistro& almacen, std::u16string_view direccion);

// $CAMBIOLO_URL when it is set and not empty: it comes before the stored address.
std::optional<std::u16string> DireccionDelEntorno();
// The quote page address in force: $CAMBIOLO_URL, else the stored one when the store
// holds one, else the build setting.
std::u16string DireccionCotizacion(const plataforma::AlmacenRegistro* almacen);

// Values "Avisos", "AvisoUmbral" and "AvisoNiveles" at the store's root; a value that
// is missing or cannot be understood leaves its default (alerts on, no rule).
AjustesAviso LeerAjustesAviso(const plataforma::AlmacenRegistro& almacen);
// Throws plataforma::ErrorRegistro when the store cannot be written.
void GuardarAjustesAviso(plataforma::AlmacenRegistro& almacen, const AjustesAviso& ajustes);

// Value "MinutosRefresco" at the store's root: minutes from one refresh to the next,
// one of kMinutosRefresco. Missing, or a number not in that list: 1.
inline constexpr int kMinutosRefresco[] = {1, 2, 5, 10, 15, 30, 60};
int LeerMinutosRefresco(const plataforma::AlmacenRegistro& almacen);
// Throws std::invalid_argument for a number not in kMinutosRefresco, and
// plataforma::ErrorRegistro when the store cannot be written.
void GuardarMinutosRefresco(plataforma::AlmacenRegistro& almacen, int minutos);

// Value "SeguirEnBandeja" at the store's root: closing the window leaves the program in
// the tray (where there is one). Off unless the store says otherwise.
bool LeerSeguirEnBandeja(const plataforma::AlmacenRegistro& almacen);
// Throws plataforma::ErrorRegistro when the store cannot be written.
void GuardarSeguirEnBandeja(plataforma::AlmacenRegistro& almacen, bool seguir);

// Value "AjustarRegional" at the store's root, a DWORD 1 or 0 (a text TRUE or FALSE reads
// too): each start writes the fixed regional settings (decimal point, thousands comma,
// 24-hour time, ";" between list items) for the user and the system. On unless the
// store says otherwise; off, the start leaves them as they are.
bool LeerAjustarRegional(const plataforma::AlmacenRegistro& almacen);
// Throws plataforma::ErrorRegistro when the store cannot be written.
void GuardarAjustarRegional(plataforma::AlmacenRegistro& almacen, bool ajustar);

// Where the main window's frame was last closed: values "Left" and "Top" under the
// sub-path "Main" (the window's name). Nothing unless both are there.
struct PosicionVentana {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PosicionVentana&) const = default;
};
std::optional<PosicionVentana> LeerPosicion(const plataforma::AlmacenRegistro& almacen);
// Throws plataforma::ErrorRegistro when the store cannot be written.
void GuardarPosicion(plataforma::AlmacenRegistro& almacen, PosicionVentana posicion);

}  // namespace cotizador::nucleo
