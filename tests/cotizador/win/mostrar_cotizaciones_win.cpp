// The Windows "Cotizaciones" window with three quotes, one of them stale, for a
// screenshot. It stays until it is closed (Escape) or for a minute. Run under Wine on a
// display by scripts/captura_cotizaciones_windows.sh.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <vector>

#include "cotizador/win/CotizacionesWin.h"

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  cotizador::nucleo::EstadoCotizacion principal, oficial, mep;
  principal.compra = 1020;
  principal.venta = 1060;
  principal.movimiento = u"▲ +15 (+1,4 % hoy)";
  principal.sentido = cotizador::nucleo::Sentido::Sube;
  principal.confirmado = u"Confirmados a las 10:25";
  oficial.nombre = u"Oficial";
  oficial.compra = 910;
  oficial.venta = 950;
  oficial.movimiento = u"= (0 % hoy)";
  oficial.confirmado = u"Confirmados a las 10:25";
  oficial.brecha = 116;
  mep.nombre = u"MEP";
  mep.compra = 1005;
  mep.venta = 1040;
  mep.movimiento = u"▼ −5 (−0,5 % hoy)";
  mep.confirmado = u"Confirmados a las 10:21";
  mep.vencidos = true;
  mep.motivo =
      u"Sin confirmar desde las 10:21. No se pudo conectar con mep.ejemplo: ¿hay "
      u"conexión a Internet?";
  mep.brecha = 19;
  TCotizacionesWin v;
  v.Mostrar({principal, oficial, mep});
  v.Abrir();

  const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  MSG m;
  while (v.Visible() && std::chrono::steady_clock::now() < fin) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  return 0;
}
