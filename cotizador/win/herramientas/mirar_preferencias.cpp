// Opens the Win32 preferences dialog over a store of its own, for a person or a script
// to look at (scripts/captura_preferencias_windows.sh photographs it). With --error, an
// address the fetch cannot request has been typed and accepted, so that the refusal
// shows. Nothing is stored under the program's own key.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/win/PreferenciasWin.h"
#include "plataforma/almacen_registro.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR linea, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\CambioloMirar");
  almacen.EscribirTexto(u"", u"URL", u"https://www.ejemplo.com.ar/cotizacion/dolar");
  cotizador::nucleo::GuardarAjustesAviso(almacen,
                                         cotizador::nucleo::AjustesAviso{true, 15, {1000, 1100}});
  cotizador::nucleo::GuardarMinutosRefresco(almacen, 5);
  cotizador::nucleo::presentacion::OpcionesPreferencias opciones;
  opciones.hayBandeja = true;
  opciones.inicio = plataforma::ProgramaInicio{u"cambiolo-mirar", u"Cambiolo", u"",
                                               u"C:\\Programas\\Cambiolo\\cambiolo.exe"};
  TPreferenciasWin dialogo(almacen, opciones, nullptr);
  if (linea && wcsstr(linea, L"--error")) {
    HWND d = dialogo.Hwnd();
    SetWindowTextW(GetDlgItem(d, TPreferenciasWin::IdCampo(TPreferenciasWin::Control::Direccion)),
                   L"www.ejemplo.com.ar/dolar");
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  }
  dialogo.Ejecutar();
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\korvex\\CambioloMirar");
  CoUninitialize();
  return 0;
}
