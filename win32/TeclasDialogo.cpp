#include "win32/TeclasDialogo.h"

#include <algorithm>
#include <vector>

namespace win32 {

namespace {

struct Tomadas {
  std::vector<HWND> ventanas;
  HHOOK gancho = nullptr;
};
Tomadas& LasTomadas() {
  static Tomadas tomadas;
  return tomadas;
}

LRESULT CALLBACK Gancho(int codigo, WPARAM w, LPARAM l) {
  if (codigo == HC_ACTION && w == PM_REMOVE) {
    auto* m = reinterpret_cast<MSG*>(l);
    if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST)
      for (HWND v : LasTomadas().ventanas)
        if ((m->hwnd == v || IsChild(v, m->hwnd)) && IsDialogMessageW(v, m)) {
          // Handled there (a control's own keys dispatched to it): the loop skips it.
          m->message = WM_NULL;
          break;
        }
  }
  return CallNextHookEx(nullptr, codigo, w, l);
}

}  // namespace

void TomarTeclasDeDialogo(HWND ventana) {
  Tomadas& t = LasTomadas();
  if (!t.gancho)
    t.gancho = SetWindowsHookExW(WH_GETMESSAGE, &Gancho, nullptr, GetCurrentThreadId());
  t.ventanas.push_back(ventana);
}

void SoltarTeclasDeDialogo(HWND ventana) {
  Tomadas& t = LasTomadas();
  // A window already destroyed (its handle gone with it) goes too.
  std::erase_if(t.ventanas, [ventana](HWND h) { return h == ventana || !IsWindow(h); });
  if (t.ventanas.empty() && t.gancho) {
    UnhookWindowsHookEx(t.gancho);
    t.gancho = nullptr;
  }
}

}  // namespace win32
