// The program's icon in the notification area: the selling price drawn in it as the
// presentation layer lays it out, both prices and their age in its tooltip, the change
// alerts as the system's notifications through it, and the clicks and menu requests
// handed back to the window that owns it. Back by itself after Explorer restarts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/ReglasAviso.h"

// The icon's picture for a state at `lado` pixels: the digits under the sign on the
// coloured background, or the program's icon with the sign on a badge where the digits
// would be too small to read (the icon alone without a price); grey when stale. Straight
// (not premultiplied) 32-bit BGRA, as icons take it. Null when it cannot be made.
HICON DibujarIconoBandeja(int lado, std::optional<int32_t> venta,
                          cotizador::nucleo::Sentido sentido, bool vencido);

class TBandejaWin {
 public:
  // The message the icon's events come to the window with.
  static constexpr UINT kMensaje = WM_APP + 2;

  // The icon of `ventana` (identity: that window and one id), added at once; a shell
  // that is not there yet gets it when it announces itself (TaskbarCreated).
  TBandejaWin(HWND ventana, UINT dpi);
  ~TBandejaWin();
  TBandejaWin(const TBandejaWin&) = delete;
  TBandejaWin& operator=(const TBandejaWin&) = delete;

  // The shell took the icon: alerts can be shown, closing may leave the program here.
  bool Presente() const { return presente_; }

  // Draws the icon again only when the state changed.
  void FijarEstado(std::optional<int32_t> venta, cotizador::nucleo::Sentido sentido, bool vencido);
  void FijarTooltip(std::u16string_view texto);
  std::u16string Tooltip() const { return tooltip_; }
  // A change alert as the system's notification (a balloon, a toast on Windows 10/11),
  // with the program's icon, quiet during the user's quiet time. False without an icon.
  bool Avisar(const cotizador::nucleo::Aviso& aviso);
  // The icon drawn again for a new DPI.
  void CambiarDpi(UINT dpi);

  // Whether a window message is the icon's or the shell's restart: for Procesar.
  bool EsSuyo(UINT mensaje) const { return mensaje == kMensaje || mensaje == taskbarCreated_; }

  // What an event of the icon asks the window for: Pulsado, a click (or Enter on the
  // icon), which shows the window or hides it again (DecidirPulsacionBandeja).
  enum class Pedido { Nada, Mostrar, Pulsado, Menu };
  // For the window's messages: the icon's own (kMensaje) and the shell's restart. Gives
  // what was asked and, for the menu, where it goes (screen coordinates).
  Pedido Procesar(UINT mensaje, WPARAM w, LPARAM l, POINT& donde);

 private:
  bool Agregar();
  void Modificar(UINT banderas);
  void DibujarIcono();

  HWND ventana_;
  UINT dpi_;
  UINT taskbarCreated_;
  bool presente_ = false;
  bool version4_ = false;  // the shell speaks NOTIFYICON_VERSION_4
  HICON icono_ = nullptr;
  HICON iconoAviso_ = nullptr;
  std::u16string tooltip_;
  struct Estado {
    std::optional<int32_t> venta;
    cotizador::nucleo::Sentido sentido = cotizador::nucleo::Sentido::Igual;
    bool vencido = false;
    bool operator==(const Estado&) const = default;
  };
  Estado estado_;
};

// The change alerts through the tray icon; none while the shell has no icon of ours.
class TAvisosBandejaWin : public cotizador::nucleo::Notificador {
 public:
  explicit TAvisosBandejaWin(TBandejaWin& bandeja) : bandeja_(bandeja) {}
  void Avisar(const cotizador::nucleo::Aviso& aviso) override { bandeja_.Avisar(aviso); }

 private:
  TBandejaWin& bandeja_;
};
