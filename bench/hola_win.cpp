// The Windows program's peer for medir_windows.sh: a Win32 window with two labels and
// nothing else, built with the program's compiler and flags, timed and weighed beside it
// under Wine. It ends when its window is closed (WM_CLOSE), as the program does.
#include <windows.h>

namespace {

LRESULT CALLBACK Procedimiento(HWND h, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, mensaje, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, PWSTR, int comoMostrar) {
  WNDCLASSEXW clase{};
  clase.cbSize = sizeof(clase);
  clase.lpfnWndProc = &Procedimiento;
  clase.hInstance = instancia;
  clase.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  clase.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  clase.lpszClassName = L"Hola";
  RegisterClassExW(&clase);
  HWND ventana = CreateWindowExW(0, L"Hola", L"Hola", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 352, 357, nullptr, nullptr, instancia, nullptr);
  if (!ventana) return 1;
  CreateWindowExW(0, L"STATIC", L"COMPRA $1020", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, ventana,
                  nullptr, instancia, nullptr);
  CreateWindowExW(0, L"STATIC", L"VENTA $1060", WS_CHILD | WS_VISIBLE, 10, 40, 200, 20, ventana,
                  nullptr, instancia, nullptr);
  ShowWindow(ventana, comoMostrar);
  UpdateWindow(ventana);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
