// The Windows history window over the tests' small journal, for a screenshot: "30 días",
// the readout moved three changes on by the Right key. It stays until it is closed
// (Escape) or for a minute. Run under Wine on a display by scripts/captura_historial_windows.sh.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "cotizador/win/HistorialWin.h"
#include "tests/cotizador/nucleo/presentacion/historial_prueba.h"

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // No file at the path: the journal is handed over as the main window hands its bytes,
  // its year from the clock.
  THistorialWin h(u"C:\\sin-memo.txt", std::make_shared<RelojFijo>());
  h.TomarBytesDe([]() -> std::optional<std::string_view> { return kDiario; });
  h.FijarRango(THistorialWin::Rango::Mes);
  h.Abrir();
  SetFocus(h.Grafico.Hwnd());
  for (int i = 0; i < 3; ++i) SendMessageW(h.Grafico.Hwnd(), WM_KEYDOWN, VK_RIGHT, 1);

  const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  MSG m;
  while (h.Visible() && std::chrono::steady_clock::now() < fin) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  return 0;
}
