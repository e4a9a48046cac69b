// The other quotes in the Win32 front, in this process on the private display: the
// "Cotizaciones" window's rows as its list view holds and paints them (a stale row grey,
// its reason as the row's tip, Escape closing it), the preferences' list edited and kept,
// and the history's choice of the gap.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/win/CotizacionesWin.h"
#include "cotizador/win/HistorialWin.h"
#include "cotizador/win/PreferenciasWin.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "tests/cotizador/nucleo/presentacion/historial_prueba.h"

using cotizador::nucleo::EstadoCotizacion;

namespace {

// Handles whatever is queued on this thread and returns at once when nothing is left, since
// PeekMessageW does not wait. Messages that were posted, such as the Escape keys below, take
// effect only here; sent ones have already been handled when SendMessageW returns.
void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

class CotizacionesWin : public ::testing::Test {
 protected:
  // Runs once per suite, and again for the fixture derived from this one. A repeated
  // CoInitializeEx with the same threading model does no more than return S_FALSE. The list view
  // class has to be registered before a window that holds one is made.
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc),
                             ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
  }
};

// The main quote comes first and has no name of its own; the table is expected to call it
// "Principal". MEP is the only stale one. The tests index this order directly, so moving an entry
// changes what they check.
std::vector<EstadoCotizacion> Estados() {
  EstadoCotizacion principal;
  principal.compra = 1020;
  principal.venta = 1060;
  principal.movimiento = u"▲ +15 (+1,4 % hoy)";
  principal.confirmado = u"Confirmados a las 10:25";
  EstadoCotizacion oficial;
  oficial.nombre = u"Oficial";
  oficial.compra = 900;
  oficial.venta = 950;
  oficial.confirmado = u"Confirmados a las 10:25";
  // The gap is in tenths of a percent, from the selling prices: (1060 - 950) / 950 is 11.58 %,
  // kept as 116 and shown as "+11,6 %".
  oficial.brecha = 116;
  EstadoCotizacion mep;
  mep.nombre = u"MEP";
  mep.compra = 980;
  mep.venta = 1000;
  mep.brecha = 60;
  mep.vencidos = true;
  // The status cell shows only the first sentence, without its full stop; the row's tip gives the
  // whole text.
  mep.motivo =
      u"Sin confirmar desde las 09:00. No se pudo conectar con mep.prueba: ¿hay "
      u"conexión a Internet?";
  return {principal, oficial, mep};
}

// How many pixels of the row's band are of `color`, as the list view paints itself.
int PixelesDeColor(HWND lista, int fila, COLORREF color) {
  RECT r{};
  GetClientRect(lista, &r);
  void* bits = nullptr;
  HBITMAP mapa = win32::MapaDeBits(r.right, r.bottom, &bits);
  HDC memoria = CreateCompatibleDC(nullptr);
  // The earlier bitmap is kept to be put back at the end: a bitmap still selected into a device
  // context cannot be deleted.
  HGDIOBJ antes = SelectObject(memoria, mapa);
  // Painting into memory keeps the count independent of other windows that may cover the list on
  // the screen.
  SendMessageW(lista, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memoria),
               PRF_CLIENT | PRF_ERASEBKGND);
  // GDI may batch its drawing; the bitmap's memory can be read only once the batch has been
  // carried out.
  GdiFlush();
  RECT banda{};
  ListView_GetItemRect(lista, fila, &banda, LVIR_BOUNDS);
  int n = 0;
  const auto* px = static_cast<const uint32_t*>(bits);
  // The row's band is clipped to the bitmap, so a row partly or wholly out of view never leads to
  // a read outside the pixels.
  for (int y = std::max<int>(0, banda.top); y < std::min<int>(r.bottom, banda.bottom); ++y)
    for (int x = 0; x < r.right; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * r.right + x];
      // The bitmap holds red in the high byte of its three and COLORREF holds it in the low one:
      // pixel 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF. The match is exact, so blended
      // pixels at the edges of letters do not count.
      if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == color) ++n;
    }
  SelectObject(memoria, antes);
  DeleteDC(memoria);
  DeleteObject(mapa);
  return n;
}

TEST_F(CotizacionesWin, CadaCotizacionEnSuFilaYLaViejaEnGris) {
  TCotizacionesWin v;
  EXPECT_FALSE(v.Visible());
  v.Mostrar(Estados());
  v.Abrir();
  Bombear();
  EXPECT_TRUE(v.Visible());
  EXPECT_EQ(win32::TextoVentana(v.Hwnd()), u"Cotizaciones");
  ASSERT_EQ(ListView_GetItemCount(v.Tabla()), 3);
  const std::u16string esperadas[3][6] = {
      {u"Principal", u"$1020", u"$1060", u"▲ +15 (+1,4 % hoy)", u"Confirmados a las 10:25", u""},
      {u"Oficial", u"$900", u"$950", u"", u"Confirmados a las 10:25", u"+11,6 %"},
      {u"MEP", u"$980", u"$1000", u"", u"Sin confirmar desde las 09:00", u"+6,0 %"}};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(v.Celda(f, c), esperadas[f][c]) << f << "," << c;

  // Painted: the stale row's text grey and none of it black; the current rows black.
  const COLORREF gris = RGB(0xa0, 0xa0, 0xa0), negro = RGB(0, 0, 0);
  EXPECT_GT(PixelesDeColor(v.Tabla(), 2, gris), 20);
  EXPECT_EQ(PixelesDeColor(v.Tabla(), 2, negro), 0);
  EXPECT_GT(PixelesDeColor(v.Tabla(), 1, negro), 20);
  EXPECT_EQ(PixelesDeColor(v.Tabla(), 1, gris), 0);

  // The tip the list view asks for a row is its reason.
  wchar_t texto[256] = {};
  // The request is built by hand as the list view would send it, so no pointer has to hover over
  // the row. The window writes its answer into `texto` before SendMessageW returns.
  NMLVGETINFOTIPW tip{};
  tip.hdr.hwndFrom = v.Tabla();
  tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(v.Tabla()));
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.pszText = texto;
  tip.cchTextMax = 256;
  tip.iItem = 2;
  SendMessageW(v.Hwnd(), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
  EXPECT_EQ(win32::U(texto), Estados()[2].motivo);

  // Every row shows whole, and a row less makes the window shorter.
  RECT antes{};
  GetWindowRect(v.Hwnd(), &antes);
  RECT ultima{}, cliente{};
  ListView_GetItemRect(v.Tabla(), 2, &ultima, LVIR_BOUNDS);
  GetClientRect(v.Tabla(), &cliente);
  EXPECT_LE(ultima.bottom, cliente.bottom);
  // Handing over new rows while the window is open must also resize it; `antes` was measured with
  // three rows.
  v.Mostrar({Estados()[0], Estados()[1]});
  RECT despues{};
  GetWindowRect(v.Hwnd(), &despues);
  EXPECT_LT(despues.bottom - despues.top, antes.bottom - antes.top);

  // Escape, as the keyboard gives it to the list, closes it.
  SetFocus(v.Tabla());
  // Posted rather than sent, so that the key passes through the message loop, where a window gets
  // its chance to treat it as a dialog key.
  PostMessageW(v.Tabla(), WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(v.Tabla(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
  Bombear();
  EXPECT_FALSE(v.Visible());
}

class PreferenciasConOtrasWin : public CotizacionesWin {
 protected:
  PreferenciasConOtrasWin() {
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  }
  // Declared before the store, so it is destroyed after it.
  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
};

void Escribir(HWND campo, const wchar_t* texto) {
  SetWindowTextW(campo, texto);  // the edit tells its owner, as when typed
  Bombear();
}

// BM_CLICK has the button notify its owner as a user's click would; the pump then handles anything
// the click posted.
void Pulsar(HWND boton) {
  SendMessageW(boton, BM_CLICK, 0, 0);
  Bombear();
}

TEST_F(PreferenciasConOtrasWin, LaListaSeEditaYSeGuarda) {
  TPreferenciasWin d(almacen, {}, nullptr);
  d.Mostrar();
  Bombear();
  HWND h = d.Hwnd();
  auto item = [h](int id) { return GetDlgItem(h, id); };
  EXPECT_FALSE(IsWindowEnabled(item(TPreferenciasWin::kIdNombreOtra))) << "no quote chosen";
  EXPECT_FALSE(IsWindowEnabled(item(TPreferenciasWin::kIdQuitarOtra)));
  Pulsar(item(TPreferenciasWin::kIdAgregarOtra));
  ASSERT_TRUE(IsWindowEnabled(item(TPreferenciasWin::kIdNombreOtra)));
  EXPECT_EQ(GetFocus(), item(TPreferenciasWin::kIdNombreOtra));
  Escribir(item(TPreferenciasWin::kIdNombreOtra), L"a/b");
  Escribir(item(TPreferenciasWin::kIdDireccionOtra), L"https://oficial.prueba/dolar");
  Pulsar(GetDlgItem(h, IDOK));
  EXPECT_FALSE(d.Terminado()) << "a name that would leave the data folder is refused";
  EXPECT_NE(win32::TextoVentana(GetDlgItem(h, TPreferenciasWin::kIdError))
                .find(u"El nombre de una cotización tiene de 1 a 30"),
            std::u16string::npos);
  EXPECT_EQ(GetFocus(), item(TPreferenciasWin::kIdNombreOtra));

  // Correcting the name in place updates the list's row before anything is saved; the row pairs
  // the name with the address's host.
  Escribir(item(TPreferenciasWin::kIdNombreOtra), L"Oficial");
  wchar_t fila[128] = {};
  SendMessageW(item(TPreferenciasWin::kIdListaOtras), LB_GETTEXT, 0,
               reinterpret_cast<LPARAM>(fila));
  EXPECT_EQ(win32::U(fila), u"Oficial — oficial.prueba");
  Pulsar(item(TPreferenciasWin::kIdAvisarOtra));
  Pulsar(item(TPreferenciasWin::kIdAgregarOtra));
  Escribir(item(TPreferenciasWin::kIdNombreOtra), L"MEP");
  Escribir(item(TPreferenciasWin::kIdDireccionOtra), L"https://mep.prueba/");
  // MEP was added second; moving it up puts it at index 0 with the selection still on it. Its
  // unticked box, after Oficial's was ticked, shows that the fields were not left over from the
  // other quote.
  Pulsar(item(TPreferenciasWin::kIdSubirOtra));
  EXPECT_EQ(SendMessageW(item(TPreferenciasWin::kIdListaOtras), LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(item(TPreferenciasWin::kIdAvisarOtra), BM_GETCHECK, 0, 0), BST_UNCHECKED)
      << "the fields are the chosen quote's";
  Pulsar(GetDlgItem(h, IDOK));
  EXPECT_TRUE(d.Terminado());
  EXPECT_TRUE(d.Guardado());
  // Read back from the store, not from the dialog: the order saved is the list's, and the notice
  // flag stays with Oficial.
  EXPECT_EQ(cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones,
            (std::vector<cotizador::nucleo::OtraCotizacion>{
                {u"MEP", u"https://mep.prueba/", false},
                {u"Oficial", u"https://oficial.prueba/dolar", true}}));
}

// The history's choice, before the ranges, once there is another quote: the gap's
// chart from both journals.
TEST_F(CotizacionesWin, ElHistorialEligeLaBrecha) {
  const std::string oficial = "28/02 09:00 VENTA 0 -> 1000\r\n14/03 09:00 VENTA 1000 -> 950\r\n";
  THistorialWin h(u"C:\\sin-memo.txt", std::make_shared<RelojFijo>());
  h.TomarBytesDe([]() -> std::optional<std::string_view> { return kDiario; });
  h.Abrir();
  Bombear();
  EXPECT_FALSE(IsWindowVisible(h.cbCotizacion)) << "nothing to choose without other quotes";
  RECT hoySin = win32::RectEnPadre(h.btHoy.Hwnd());
  // The lambda refers to `oficial`, which is declared before the window and so outlives it.
  h.FijarOtras({{u"Oficial", u"C:\\sin-oficial.txt",
                 [&oficial]() -> std::optional<std::string_view> { return oficial; }}});
  Bombear();
  ASSERT_TRUE(IsWindowVisible(h.cbCotizacion));
  EXPECT_EQ(SendMessageW(h.cbCotizacion, CB_GETCOUNT, 0, 0), 3);
  EXPECT_GT(win32::RectEnPadre(h.btHoy.Hwnd()).left, hoySin.left) << "the ranges after it";
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand. Index 2, the last entry, is the gap.
  SendMessageW(h.cbCotizacion, CB_SETCURSEL, 2, 0);
  SendMessageW(h.Hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h.cbCotizacion), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(h.cbCotizacion));
  Bombear();
  EXPECT_TRUE(h.Modelo().MuestraBrecha());
  ASSERT_FALSE(h.Modelo().Datos().venta.empty());
  // The last selling prices are 1060 in the main journal and 950 in Oficial's: 110 / 950 is 11.58
  // %, so 116 tenths.
  EXPECT_EQ(h.Modelo().Datos().venta.back().valor, 116);
  EXPECT_EQ(win32::TextoVentana(h.Hwnd()), u"Historial — Brecha con Oficial");
}

}  // namespace
