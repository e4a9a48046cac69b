// "Calculadora…" on Win32, in this process on the private display: the model's texts
// and conversions shown, following the prices it is handed, greyed with them, and its
// controls in Tab order, each named by the label made right before it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "cotizador/win/CalculadoraWin.h"
#include "plataforma/texto.h"

namespace {

using cotizador::nucleo::VistaCiclo;

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The text colour the window gives a control, as it paints it.
COLORREF ColorDe(HWND ventana, HWND control) {
  HDC hdc = GetDC(control);
  SendMessageW(ventana, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
               reinterpret_cast<LPARAM>(control));
  const COLORREF c = GetTextColor(hdc);
  ReleaseDC(control, hdc);
  return c;
}

class CalculadoraWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
  }
  std::u16string Texto(int id) const { return win32::TextoVentana(c.Hijo(id)); }
  void Teclear(const std::u16string& texto) {
    SetWindowTextW(c.Hijo(TCalculadoraWin::kIdImporte), win32::W(texto));
    Bombear();
  }

  TCalculadoraWin c{nullptr};
};

TEST_F(CalculadoraWin, ConvierteYSigueALosPrecios) {
  VistaCiclo::TextosFrescura t;
  t.confirmado = u"Confirmados a las 10:25";
  c.FijarPrecios(1020, 1060, t);
  c.Abrir();
  Bombear();
  EXPECT_EQ(win32::TextoVentana(c.Hwnd()), u"Calculadora");
  EXPECT_TRUE(c.Visible());
  EXPECT_EQ(GetFocus(), c.Hijo(TCalculadoraWin::kIdImporte));
  EXPECT_EQ(Texto(TCalculadoraWin::kIdPrecios),
            u"COMPRA $1020 · VENTA $1060\nConfirmados a las 10:25");
  EXPECT_EQ(Texto(TCalculadoraWin::kIdComprando), u"—");

  Teclear(u"100");
  EXPECT_EQ(Texto(TCalculadoraWin::kIdComprando), u"US$100,00 cuestan $106\u00A0000,00");
  EXPECT_EQ(Texto(TCalculadoraWin::kIdVendiendo), u"US$100,00 dan $102\u00A0000,00");

  HWND moneda = c.Hijo(TCalculadoraWin::kIdMoneda);
  SendMessageW(moneda, CB_SETCURSEL, 1, 0);
  SendMessageW(c.Hwnd(), WM_COMMAND, MAKEWPARAM(TCalculadoraWin::kIdMoneda, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(moneda));
  Teclear(u"100000");
  EXPECT_EQ(Texto(TCalculadoraWin::kIdComprando), u"con $100\u00A0000,00 se compran US$94,34");

  // The next refresh's prices.
  c.FijarPrecios(1020, 1000, t);
  EXPECT_EQ(Texto(TCalculadoraWin::kIdComprando), u"con $100\u00A0000,00 se compran US$100,00");

  // An amount it cannot read: said, nothing converted.
  EXPECT_FALSE(IsWindowVisible(c.Hijo(TCalculadoraWin::kIdError)));
  Teclear(u"1.000");
  EXPECT_TRUE(IsWindowVisible(c.Hijo(TCalculadoraWin::kIdError)));
  EXPECT_EQ(Texto(TCalculadoraWin::kIdComprando), u"—");
}

TEST_F(CalculadoraWin, SeAgrisaConLosPrecios) {
  VistaCiclo::TextosFrescura t;
  c.FijarPrecios(1020, 1060, t);
  c.Abrir();
  Teclear(u"10");
  const COLORREF normal = ColorDe(c.Hwnd(), c.Hijo(TCalculadoraWin::kIdComprando));
  EXPECT_NE(normal, RGB(0xa0, 0xa0, 0xa0));
  t.vencidos = true;
  t.motivo = u"Sin confirmar desde las 10:25. ejemplo.com no respondió a tiempo.";
  c.FijarPrecios(1020, 1060, t);
  for (int id :
       {TCalculadoraWin::kIdComprando, TCalculadoraWin::kIdVendiendo, TCalculadoraWin::kIdPrecios})
    EXPECT_EQ(ColorDe(c.Hwnd(), c.Hijo(id)), RGB(0xa0, 0xa0, 0xa0)) << id;
  EXPECT_NE(Texto(TCalculadoraWin::kIdPrecios).find(u"Sin confirmar desde las 10:25"),
            std::u16string::npos);
  t.vencidos = false;
  c.FijarPrecios(1020, 1060, t);
  EXPECT_EQ(ColorDe(c.Hwnd(), c.Hijo(TCalculadoraWin::kIdComprando)), normal);
}

// The keyboard alone: Tab from the amount through its currency, both results and
// Cerrar; each field named by its label; Escape hides the window.
TEST_F(CalculadoraWin, PorTecladoYConNombres) {
  c.Abrir();
  Bombear();
  HWND d = c.Hwnd();
  std::vector<HWND> orden;
  for (HWND x = c.Hijo(TCalculadoraWin::kIdImporte); x && orden.size() < 8;
       x = GetNextDlgTabItem(d, x, FALSE)) {
    if (!orden.empty() && x == orden.front()) break;
    orden.push_back(x);
  }
  EXPECT_EQ(orden, (std::vector<HWND>{c.Hijo(TCalculadoraWin::kIdImporte),
                                      c.Hijo(TCalculadoraWin::kIdMoneda),
                                      c.Hijo(TCalculadoraWin::kIdComprando),
                                      c.Hijo(TCalculadoraWin::kIdVendiendo), c.Hijo(IDCANCEL)}));
  const struct {
    int id;
    const char16_t* etiqueta;
  } nombres[] = {{TCalculadoraWin::kIdImporte, u"Importe:"},
                 {TCalculadoraWin::kIdMoneda, u"En:"},
                 {TCalculadoraWin::kIdComprando, u"Comprando dólares:"},
                 {TCalculadoraWin::kIdVendiendo, u"Vendiendo dólares:"}};
  for (const auto& n : nombres)
    EXPECT_EQ(win32::TextoVentana(GetWindow(c.Hijo(n.id), GW_HWNDPREV)), n.etiqueta);
  EXPECT_TRUE(GetWindowLongW(c.Hijo(TCalculadoraWin::kIdComprando), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(win32::TextoVentana(c.Hijo(IDCANCEL)), u"Cerrar");

  // Escape as the keyboard gives it, through a message loop that is not the window's.
  SetFocus(c.Hijo(TCalculadoraWin::kIdImporte));
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000000);
  Bombear();
  EXPECT_FALSE(c.Visible());
}

}  // namespace
