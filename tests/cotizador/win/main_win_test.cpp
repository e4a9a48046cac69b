// The Win32 main window: its frame, the places and fonts of its controls at 96 DPI and
// after a move to a 192-DPI monitor, what it shows, the journal box over journals of every
// size (scrolled, selected, copied, read aloud), and the order of its close.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <oleacc.h>

#include <chrono>
#include <cmath>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/presentacion/IconoBandeja.h"
#include "cotizador/nucleo/presentacion/IndiceDiario.h"
#include "cotizador/win/BandejaWin.h"
#include "cotizador/win/MainWin.h"
#include "cotizador/win/VistaDiarioWin.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "win32/Ventana.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;
namespace pr = cotizador::nucleo::presentacion;

namespace {

const std::u16string kTitulo = u"Cotización del dólar";

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Runs the thread's messages until `hecho` holds or the time is up.
template <class F>
bool EsperarA(F hecho, int milisegundos) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(milisegundos);
  while (!hecho()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Bombear();
  }
  return true;
}

struct Caja96 {
  int x, y, ancho, alto;
};

std::string Texto(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The 96-DPI box `c` as it must stand at `dpi` (both used here are whole multiples).
std::string Esperado(Caja96 c, UINT dpi) {
  const int k = static_cast<int>(dpi / 96);
  return Texto(RECT{c.x * k, c.y * k, (c.x + c.ancho) * k, (c.y + c.alto) * k});
}

LOGFONTW FuenteDe(HWND h) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
  return lf;
}

// Whether the line under the prices, in the label's own font, fits the label.
bool CabeLaLinea(const TMainWin& v) {
  HWND h = v.lbConfirmado.Hwnd();
  RECT sitio{};
  GetClientRect(h, &sitio);
  HDC hdc = GetDC(h);
  HGDIOBJ antes = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
  const std::u16string t = v.lbConfirmado.Texto();
  SIZE medida{};
  GetTextExtentPoint32W(hdc, win32::W(t), static_cast<int>(t.size()), &medida);
  SelectObject(hdc, antes);
  ReleaseDC(h, hdc);
  return medida.cx <= sitio.right;
}

class VentanaMain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
  }
  void SetUp() override {
    v = std::make_unique<TMainWin>(kTitulo);
    v->Mostrar();
    Bombear();
  }
  // Tells the window it now stands on a monitor of `dpi`, as the system does.
  void CambiarDpi(UINT dpi) {
    RECT sugerido{};
    GetWindowRect(v->Hwnd(), &sugerido);
    SendMessageW(v->Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&sugerido));
    Bombear();
  }

  std::unique_ptr<TMainWin> v;
};

TEST_F(VentanaMain, MarcoFijoBlancoSinMaximizar) {
  HWND h = v->Hwnd();
  EXPECT_EQ(win32::TextoVentana(h), kTitulo);
  const LONG estilo = GetWindowLongW(h, GWL_STYLE);
  EXPECT_TRUE(estilo & WS_CAPTION);
  EXPECT_TRUE(estilo & WS_SYSMENU);
  EXPECT_TRUE(estilo & WS_MINIMIZEBOX);
  EXPECT_FALSE(estilo & WS_MAXIMIZEBOX);
  EXPECT_FALSE(estilo & WS_THICKFRAME) << "the border must not resize the window";
  EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(h, GCLP_HBRBACKGROUND)),
            GetStockObject(WHITE_BRUSH));
  const LONG memo = GetWindowLongW(v->Memo1.Hwnd(), GWL_STYLE);
  EXPECT_TRUE(memo & WS_VSCROLL);
  EXPECT_FALSE(memo & WS_HSCROLL) << "journal lines must wrap";
  EXPECT_FALSE(memo & WS_TABSTOP) << "Tab passes the journal box by";
}

// Every control's place and font, at the window's first DPI and after a move to a
// monitor of twice that.
TEST_F(VentanaMain, GeometriaYFuentesSegunDpi) {
  ASSERT_EQ(v->Dpi(), 96u) << "the test prefix runs at 96 DPI";
  v->MostrarEstado(u"Error", u"por qué");
  for (UINT dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    if (dpi != v->Dpi()) CambiarDpi(dpi);
    ASSERT_EQ(v->Dpi(), dpi);
    const int k = static_cast<int>(dpi / 96);
    RECT cliente{};
    GetClientRect(v->Hwnd(), &cliente);
    EXPECT_EQ(cliente.right, 352 * k);
    EXPECT_EQ(cliente.bottom, 357 * k);

    const struct {
      const char* nombre;
      RECT real;
      Caja96 esperada;
    } filas[] = {
        {"Image1", v->RectLogo(), {8, 8, 211, 40}},
        {"Panel1", v->RectPanel(Precio::Compra), {44, 64, 113, 105}},
        {"Panel2", v->RectPanel(Precio::Venta), {196, 64, 113, 105}},
        {"lbTituloCompra", win32::RectEnPadre(v->lbTituloCompra.Hwnd()), {45, 65, 111, 18}},
        {"lbCompra", win32::RectEnPadre(v->lbCompra.Hwnd()), {45, 83, 111, 85}},
        {"lbTituloVenta", win32::RectEnPadre(v->lbTituloVenta.Hwnd()), {197, 65, 111, 18}},
        {"lbVenta", win32::RectEnPadre(v->lbVenta.Hwnd()), {197, 83, 111, 85}},
        {"lbConfirmado", win32::RectEnPadre(v->lbConfirmado.Hwnd()), {11, 170, 330, 13}},
        {"Memo1", win32::RectEnPadre(v->Memo1.Hwnd()), {11, 184, 330, 148}},
        {"BarraEstado", win32::RectEnPadre(v->BarraEstado.Hwnd()), {0, 338, 352, 19}},
    };
    for (const auto& f : filas) EXPECT_EQ(Texto(f.real), Esperado(f.esperada, dpi)) << f.nombre;

    // The panes: credit 0..145, progress 145..245, status 245..333.
    int bordes[3] = {};
    ASSERT_EQ(SendMessageW(v->BarraEstado.Hwnd(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(bordes)),
              3);
    EXPECT_EQ(bordes[0], 145 * k);
    EXPECT_EQ(bordes[1], 245 * k);
    EXPECT_EQ(bordes[2], 333 * k);
    const RECT pb = win32::RectEnPadre(v->pb.Hwnd());
    const RECT pane = v->BarraEstado.RectPane(TMainWin::kPaneProgreso);
    EXPECT_EQ(pb.left, pane.left);
    EXPECT_EQ(pb.right, pane.right);
    EXPECT_EQ(pb.bottom - pb.top, 15 * k);
    // Texts survive the new layout.
    EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneCredito), u"Desarrollado por korvex");
    EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneEstado), u"Error");

    const struct {
      const char* nombre;
      HWND control;
      int pixeles;
      bool negrita;
    } fuentes[] = {
        {"Memo1", v->Memo1.Hwnd(), 11, false},
        {"BarraEstado", v->BarraEstado.Hwnd(), 11, false},
        {"lbTituloCompra", v->lbTituloCompra.Hwnd(), 16, true},
        {"lbTituloVenta", v->lbTituloVenta.Hwnd(), 16, true},
    };
    for (const auto& f : fuentes) {
      const LOGFONTW lf = FuenteDe(f.control);
      EXPECT_EQ(lf.lfHeight, -f.pixeles * k) << f.nombre;
      EXPECT_EQ(lf.lfWeight >= FW_BOLD, f.negrita) << f.nombre;
    }
    EXPECT_STREQ(FuenteDe(v->Memo1.Hwnd()).lfFaceName, L"Tahoma");
  }
}

TEST_F(VentanaMain, ElLogoSePintaDesdeSuRecurso) {
  UpdateWindow(v->Hwnd());
  HDC hdc = GetDC(v->Hwnd());
  const RECT logo = v->RectLogo();
  int pintados = 0, total = 0;
  for (int y = logo.top; y < logo.bottom; y += 2)
    for (int x = logo.left; x < logo.right; x += 2, ++total)
      if (GetPixel(hdc, x, y) != RGB(255, 255, 255)) ++pintados;
  ReleaseDC(v->Hwnd(), hdc);
  EXPECT_GT(pintados, total / 10) << "the logo is missing";
  EXPECT_LT(pintados, total) << "the logo's transparency was lost";
}

// The bar's pixels along its middle row: its frame, the part done in the selection's
// colour up to where `partes` of `total` end, the window's colour after it. Returns the
// first wrong column's account, or "" when all are right.
std::string RevisarBarra(const win32::BarraProgreso& pb, int partes, int total) {
  RECT r{};
  GetClientRect(pb.Hwnd(), &r);
  const int borde = std::max(1, static_cast<int>(win32::DpiDeVentana(pb.Hwnd()) / 96));
  const int fin = borde + MulDiv(r.right - 2 * borde, partes, total);
  HDC hdc = GetDC(pb.Hwnd());
  const int y = r.bottom / 2;
  std::string error;
  for (int x = 0; x < r.right && error.empty(); ++x) {
    const COLORREF esperado = x < borde || x >= r.right - borde ? GetSysColor(COLOR_BTNSHADOW)
                              : x < fin                         ? GetSysColor(COLOR_HIGHLIGHT)
                                                                : GetSysColor(COLOR_WINDOW);
    const COLORREF visto = GetPixel(hdc, x, y);
    if (visto != esperado)
      error = "column " + std::to_string(x) + " of " + std::to_string(r.right) + " (fill to " +
              std::to_string(fin) + "): " + std::to_string(visto) + " instead of " +
              std::to_string(esperado);
  }
  ReleaseDC(pb.Hwnd(), hdc);
  return error;
}

// Every tick moves the bar's fill: the band between its old end and the new one is drawn
// there and then, and nothing is left for a later paint of the bar, the status bar or the
// window; a paint of the whole bar (uncovered, moved to another DPI) draws the same.
TEST_F(VentanaMain, LaBarraAvanzaPintandoSoloSuBanda) {
  UpdateWindow(v->Hwnd());
  const struct {
    int partes, total;
  } pasos[] = {{1, 60},  {2, 60},  {30, 60},   {59, 60}, {60, 60}, {0, 60},
               {1, 600}, {7, 600}, {300, 600}, {0, 1},   {1, 1}};
  for (UINT dpi : {96u, 192u}) {
    if (dpi != v->Dpi()) CambiarDpi(dpi);
    UpdateWindow(v->Hwnd());
    for (const auto& p : pasos) {
      SCOPED_TRACE(std::to_string(p.partes) + "/" + std::to_string(p.total) + " at " +
                   std::to_string(dpi) + " DPI");
      v->MostrarProgreso(p.partes, p.total);
      EXPECT_EQ(v->pb.Partes(), p.partes);
      EXPECT_EQ(v->pb.Total(), p.total);
      for (HWND h : {v->pb.Hwnd(), v->BarraEstado.Hwnd(), v->Hwnd()}) {
        RECT pendiente{};
        EXPECT_FALSE(GetUpdateRect(h, &pendiente, FALSE)) << "left to paint: " << Texto(pendiente);
      }
      EXPECT_EQ(RevisarBarra(v->pb, p.partes, p.total), "");
    }
    InvalidateRect(v->pb.Hwnd(), nullptr, TRUE);
    UpdateWindow(v->pb.Hwnd());
    EXPECT_EQ(RevisarBarra(v->pb, 1, 1), "") << "after a whole paint at " << dpi << " DPI";
  }
  // What a screen reader's proxy for a progress bar asks.
  v->MostrarProgreso(42, 60);
  EXPECT_EQ(SendMessageW(v->pb.Hwnd(), PBM_GETPOS, 0, 0), 42);
  PBRANGE rango{-1, -1};
  EXPECT_EQ(SendMessageW(v->pb.Hwnd(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&rango)), 60);
  EXPECT_EQ(rango.iLow, 0);
  EXPECT_EQ(rango.iHigh, 60);
}

TEST_F(VentanaMain, MuestraLoQueSeLeDice) {
  EXPECT_EQ(v->lbTituloCompra.Texto(), u"COMPRA");
  EXPECT_EQ(v->lbTituloVenta.Texto(), u"VENTA");
  // Before anything is told: no prices, no status, an empty bar of one part.
  EXPECT_EQ(v->lbCompra.Texto(), u"");
  EXPECT_EQ(v->lbVenta.Texto(), u"");
  EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneEstado), u"");
  EXPECT_EQ(v->pb.Partes(), 0);
  EXPECT_EQ(v->pb.Total(), 1);

  v->MostrarPrecio(Precio::Compra, 1020);
  v->MostrarPrecio(Precio::Venta, -5);
  EXPECT_EQ(v->lbCompra.Texto(), u"$1020");
  EXPECT_EQ(v->lbVenta.Texto(), u"$-5");

  v->MostrarEstado(u"Actualizando...", u"");
  EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneEstado), u"Actualizando...");
  v->MostrarEstado(u"Error", u"ErrorTiempoAgotado: Connect timed out after 5 s.");
  EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneEstado), u"Error");
  EXPECT_EQ(v->TooltipEstado(), u"ErrorTiempoAgotado: Connect timed out after 5 s.");
  v->MostrarEstado(u"", u"");
  EXPECT_EQ(v->TooltipEstado(), u"");

  v->MostrarProgreso(30, 60);
  EXPECT_EQ(v->pb.Partes(), 30);
  EXPECT_EQ(v->pb.Total(), 60);
  EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneProgreso), u"") << "the bar shows no text";

  v->MostrarFrescura(
      {u"Confirmados a las 14:32", u"Sin precios desde las 14:32", true, u"", u"", {}, {}, u""});
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Confirmados a las 14:32");
  EXPECT_NE(v->lbCompra.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->TooltipPrecio(Precio::Venta), u"Sin precios desde las 14:32");
  v->MostrarFrescura({u"Confirmados a las 14:33", u"", false, u"", u"▼ −5 · hoy +15 (+1,4 %)", 1075,
                      cotizador::nucleo::Sentido::Baja, u""});
  EXPECT_EQ(v->lbCompra.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->lbVenta.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->TooltipPrecio(Precio::Compra), u"");
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Confirmados a las 14:33 · ▼ −5 · hoy +15 (+1,4 %)");
  // A move that would outgrow the line's room gives way: shortened, whole in the tooltip.
  const std::u16string largo(200, u'=');
  v->MostrarFrescura({u"Confirmados a las 14:34", u"", false, u"", largo, 1075,
                      cotizador::nucleo::Sentido::Igual, u""});
  EXPECT_EQ(v->lbConfirmado.Texto().rfind(u"Confirmados a las 14:34 · ==", 0), 0u);
  EXPECT_EQ(v->lbConfirmado.Texto().back(), u'…');
  EXPECT_TRUE(CabeLaLinea(*v)) << plataforma::Utf8(v->lbConfirmado.Texto());
  EXPECT_EQ(v->TooltipConfirmado(), u"VENTA " + largo) << "the move, kept";
  EXPECT_EQ(v->ColorConfirmado(), RGB(0x5a, 0x5a, 0x5a));

  // Lines waiting for the journal file: the warning stays whole, in red, the file named.
  const std::u16string aviso = u"2 líneas sin escribir en el diario";
  v->FijarArchivoDiario(u"C:\\datos\\memo.txt");
  v->MostrarPendientes(aviso);
  EXPECT_EQ(v->lbConfirmado.Texto().rfind(u"Confirmados a las 14:34 · ", 0), 0u);
  EXPECT_EQ(v->lbConfirmado.Texto().substr(v->lbConfirmado.Texto().size() - aviso.size()), aviso);
  EXPECT_TRUE(CabeLaLinea(*v)) << plataforma::Utf8(v->lbConfirmado.Texto());
  EXPECT_EQ(v->ColorConfirmado(), RGB(0xb0, 0, 0));
  EXPECT_EQ(v->TooltipConfirmado(), u"VENTA " + largo + u" · " + aviso + u": C:\\datos\\memo.txt");

  // Grey prices: since when and why, then the warning, all within the line's room.
  v->MostrarFrescura({u"Sin confirmar desde 14:34", u"", true, u"", u"▼ −5 · hoy +15 (+1,4 %)",
                      1075, cotizador::nucleo::Sentido::Baja, u"el sitio no responde"});
  // In Tahoma the time itself may not fit beside the warning: it gives way, the warning not.
  EXPECT_EQ(v->lbConfirmado.Texto().rfind(u"Sin confirmar desde", 0), 0u)
      << plataforma::Utf8(v->lbConfirmado.Texto());
  EXPECT_EQ(v->lbConfirmado.Texto().substr(v->lbConfirmado.Texto().size() - aviso.size()), aviso);
  EXPECT_TRUE(CabeLaLinea(*v)) << plataforma::Utf8(v->lbConfirmado.Texto());
  EXPECT_EQ(v->TooltipConfirmado().rfind(u"Sin confirmar desde 14:34 · el sitio no responde", 0),
            0u)
      << plataforma::Utf8(v->TooltipConfirmado());
  v->MostrarPendientes(u"");
  EXPECT_EQ(v->ColorConfirmado(), RGB(0x5a, 0x5a, 0x5a));
}

// ---- The journal box ----

std::string Lineas(int desde, int hasta) {
  std::string s;
  for (int i = desde; i < hasta; ++i)
    s += "14/03 10:" + std::to_string(10 + i % 50) + " COMPRA " + std::to_string(1000 + i) +
         " -> " + std::to_string(1001 + i) + "\r\n";
  return s;
}

// The client-area height at which the journal box shows its row `fila` of those in sight.
int YDeFila(const TVistaDiarioWin& memo, int fila) {
  return win32::Escalar(pr::kMargenDiario, win32::DpiDeVentana(memo.Hwnd())) +
         fila * memo.AltoFila() + memo.AltoFila() / 2;
}

// The text of the line the box shows in its row `fila` of those in sight.
std::u16string LineaEnFila(const TVistaDiarioWin& memo, int fila) {
  const auto linea = memo.LineaEn(YDeFila(memo, fila));
  return linea ? memo.TextoLinea(*linea) : u"<none>";
}

// What the box draws, as a screenshot takes it; counts of its dark pixels and of its
// selection's colour, in the rows from `desde` to `hasta` (client pixels).
struct Dibujo {
  int tinta = 0, seleccion = 0;
};
Dibujo Dibujar(const TVistaDiarioWin& memo, int desde = 0, int hasta = INT_MAX) {
  RECT r{};
  GetClientRect(memo.Hwnd(), &r);
  void* bits = nullptr;
  HBITMAP mapa = win32::MapaDeBits(r.right, r.bottom, &bits);
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ antes = SelectObject(hdc, mapa);
  SendMessageW(memo.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
  GdiFlush();
  Dibujo d;
  const COLORREF resaltado = GetSysColor(COLOR_HIGHLIGHT);
  const auto* px = static_cast<const uint32_t*>(bits);
  for (int y = std::max(0, desde); y < std::min<int>(r.bottom, hasta); ++y)
    for (int x = 0; x < r.right; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * r.right + x];
      const int rojo = (p >> 16) & 0xff, verde = (p >> 8) & 0xff, azul = p & 0xff;
      d.tinta += rojo + verde + azul < 3 * 100;
      d.seleccion += RGB(rojo, verde, azul) == resaltado;
    }
  SelectObject(hdc, antes);
  DeleteDC(hdc);
  DeleteObject(mapa);
  return d;
}

void Tecla(const TVistaDiarioWin& memo, WPARAM tecla, bool control = false) {
  BYTE teclado[256]{};
  GetKeyboardState(teclado);
  teclado[VK_CONTROL] = control ? 0x80 : 0;
  SetKeyboardState(teclado);
  SendMessageW(memo.Hwnd(), WM_KEYDOWN, tecla, 0);
  teclado[VK_CONTROL] = 0;
  SetKeyboardState(teclado);
}

TEST_F(VentanaMain, DiarioCortoEnteroYLaUltimaLineaALaVista) {
  Diario d;
  d.Cargar(Lineas(0, 40));
  v->MostrarDiario(d);
  TVistaDiarioWin& memo = v->Memo1;
  EXPECT_EQ(memo.TextoAccesible(), d.Texto());
  EXPECT_EQ(memo.FilasTotales(), 41u) << "every line and the empty one after the last break";
  EXPECT_GT(memo.PrimeraFilaVisible(), 0u);
  EXPECT_TRUE(memo.AlFinal());
  const int ultima = static_cast<int>(memo.FilasEnVista()) - 1;
  EXPECT_EQ(LineaEnFila(memo, ultima - 1), u"14/03 10:49 COMPRA 1039 -> 1040");
  EXPECT_GT(Dibujar(memo).tinta, 200) << "the lines are drawn";

  // What the box shows goes on to the open history too: the lines added, or a new
  // journal (nothing added) to read again.
  std::vector<std::u16string> seguidos;
  TMainWin::Eventos e;
  e.diario = [&](const Diario& diario, std::u16string_view t) {
    EXPECT_EQ(&diario, &d);
    seguidos.emplace_back(t);
  };
  v->FijarEventos(std::move(e));
  const std::u16string agregado = d.Agregar(u"15/03 09:00 VENTA 1050 -> 1060");
  v->AgregarAlDiario(d, agregado);
  EXPECT_EQ(memo.TextoAccesible(), d.Texto());
  EXPECT_TRUE(memo.AlFinal());
  EXPECT_EQ(LineaEnFila(memo, ultima - 1), u"15/03 09:00 VENTA 1050 -> 1060");
  v->MostrarDiario(d);
  EXPECT_EQ(seguidos, (std::vector<std::u16string>{agregado, u""}));
}

// Lines wider than the box wrap at a blank, or anywhere in a word wider than a row, and
// the rows they take count, so that the newest line is still wholly in view.
TEST_F(VentanaMain, DiarioLasLineasLargasSeParten) {
  std::string texto = Lineas(0, 3);
  for (int i = 0; i < 5; ++i) texto += std::string(40, 'a') + " " + std::string(40, 'b') + "\r\n";
  texto += std::string(300, 'c');
  Diario d;
  d.Cargar(texto);
  v->MostrarDiario(d);
  TVistaDiarioWin& memo = v->Memo1;
  EXPECT_GE(memo.FilasTotales(), 3u + 2 * 5 + 3) << "long lines take more rows";
  EXPECT_TRUE(memo.AlFinal());
  EXPECT_EQ(LineaEnFila(memo, static_cast<int>(memo.FilasEnVista()) - 1),
            std::u16string(300, u'c'));
  Tecla(memo, VK_HOME);
  EXPECT_EQ(memo.PrimeraFilaVisible(), 0u);
  EXPECT_EQ(LineaEnFila(memo, 0), u"14/03 10:10 COMPRA 1000 -> 1001");
}

// A journal of 20,000 lines: shown by its end without reading the rest; its first line
// reached by the scroll bar's top, and every part by the keys and the wheel.
TEST_F(VentanaMain, DiarioDeVeinteMilLineasSeRecorreEntero) {
  Diario d;
  d.Cargar(Lineas(0, 20'000));
  v->MostrarDiario(d);
  TVistaDiarioWin& memo = v->Memo1;
  const int ultima = static_cast<int>(memo.FilasEnVista()) - 1;
  EXPECT_TRUE(memo.AlFinal());
  EXPECT_LT(memo.FilasTotales(), 20'001u) << "only the journal's end is read to show it";
  EXPECT_EQ(LineaEnFila(memo, ultima - 1), u"14/03 10:59 COMPRA 20999 -> 21000");

  SendMessageW(memo.Hwnd(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(memo.PrimeraFilaVisible(), 0u);
  EXPECT_EQ(memo.FilasTotales(), 20'001u);
  EXPECT_EQ(LineaEnFila(memo, 0), u"14/03 10:10 COMPRA 1000 -> 1001");
  EXPECT_GT(Dibujar(memo).tinta, 200) << "the first lines are drawn";
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(memo.Hwnd(), SB_VERT, &si);
  EXPECT_EQ(si.nPos, 0);
  EXPECT_EQ(si.nMax, 20'000);
  EXPECT_EQ(si.nPage, memo.FilasEnVista());

  // The keys and the wheel, each from where the last left it.
  const struct {
    const char* que;
    WPARAM tecla;
    long long filas;  // how far the first row in sight moves
  } pasos[] = {
      {"down", VK_DOWN, 1},
      {"page down", VK_NEXT, static_cast<long long>(memo.FilasEnVista())},
      {"up", VK_UP, -1},
      {"page up", VK_PRIOR, -static_cast<long long>(memo.FilasEnVista())},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.que);
    const size_t antes = memo.PrimeraFilaVisible();
    Tecla(memo, p.tecla);
    EXPECT_EQ(static_cast<long long>(memo.PrimeraFilaVisible()),
              static_cast<long long>(antes) + p.filas);
  }
  SendMessageW(memo.Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  UINT lineasRueda = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lineasRueda, 0);
  EXPECT_EQ(memo.PrimeraFilaVisible(), lineasRueda);
  Tecla(memo, VK_END, true);
  EXPECT_TRUE(memo.AlFinal());
  EXPECT_EQ(LineaEnFila(memo, ultima - 1), u"14/03 10:59 COMPRA 20999 -> 21000");
  Tecla(memo, VK_HOME, true);
  EXPECT_EQ(memo.PrimeraFilaVisible(), 0u);
  SendMessageW(memo.Hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_TRUE(memo.AlFinal());
}

// Scrolled up a page at a time from the end, the box goes on past what it has read so
// far, the rows in sight staying in sight, and reaches the first line.
TEST_F(VentanaMain, DiarioHaciaArribaPaginaAPaginaHastaLaPrimera) {
  Diario d;
  d.Cargar(Lineas(0, 5000));
  v->MostrarDiario(d);
  TVistaDiarioWin& memo = v->Memo1;
  std::u16string antes = LineaEnFila(memo, 0);
  int pasos = 0;
  while (pasos < 10'000 && !(memo.PrimeraFilaVisible() == 0 && memo.FilasTotales() == 5001)) {
    Tecla(memo, VK_PRIOR);
    const std::u16string ahora = LineaEnFila(memo, 0);
    ASSERT_NE(ahora, antes) << "step " << pasos;
    antes = ahora;
    ++pasos;
  }
  EXPECT_EQ(LineaEnFila(memo, 0), u"14/03 10:10 COMPRA 1000 -> 1001");
  EXPECT_GT(pasos, 5000 / static_cast<int>(memo.FilasEnVista()) - 1);
}

// What a screen reader gets of the box: one read-only text, named as on Linux, whose
// value is the whole journal; a reader that keeps it after the box has gone is told so.
TEST_F(VentanaMain, DiarioParaElLectorDePantalla) {
  Diario d;
  d.Cargar(Lineas(0, 3000));
  v->MostrarDiario(d);
  IAccessible* a = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(v->Memo1.Hwnd(), OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&a)),
            S_OK);
  VARIANT yo{};
  yo.vt = VT_I4;
  yo.lVal = CHILDID_SELF;
  const auto texto = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*leer)(VARIANT, BSTR*)) {
    BSTR b = nullptr;
    const HRESULT hr = (a->*leer)(yo, &b);
    std::u16string r = SUCCEEDED(hr) && b ? win32::U(b) : u"<failed>";
    SysFreeString(b);
    return r;
  };
  EXPECT_EQ(texto(&IAccessible::get_accName), pr::kNombres.diario);
  EXPECT_EQ(texto(&IAccessible::get_accDescription), pr::kNombres.descripcionDiario);
  EXPECT_EQ(texto(&IAccessible::get_accValue), d.Texto()) << "the first line too";
  VARIANT rol{}, estado{};
  ASSERT_EQ(a->get_accRole(yo, &rol), S_OK);
  EXPECT_EQ(rol.lVal, ROLE_SYSTEM_TEXT);
  ASSERT_EQ(a->get_accState(yo, &estado), S_OK);
  EXPECT_TRUE(estado.lVal & STATE_SYSTEM_READONLY);
  d.Agregar(u"15/03 09:00 VENTA 1050 -> 1060");
  v->AgregarAlDiario(d, u"");
  EXPECT_EQ(texto(&IAccessible::get_accValue), d.Texto()) << "the line added";

  DestroyWindow(v->Hwnd());
  EXPECT_EQ(texto(&IAccessible::get_accName), u"<failed>");
  a->Release();
}

TEST_F(VentanaMain, ElTemporizadorLlegaCadaSegundo) {
  int tics = 0;
  TMainWin::Eventos e;
  e.tic = [&] { ++tics; };
  v->FijarEventos(std::move(e));
  EXPECT_TRUE(EsperarA([&] { return tics >= 2; }, 3500)) << tics;
}

TEST_F(VentanaMain, PublicarCorreEnElHiloDeLaVentana) {
  const DWORD hiloVentana = GetCurrentThreadId();
  DWORD hiloTarea = 0;
  std::thread otro([&] { v->Publicar([&] { hiloTarea = GetCurrentThreadId(); }); });
  otro.join();
  EXPECT_TRUE(EsperarA([&] { return hiloTarea != 0; }, 2000));
  EXPECT_EQ(hiloTarea, hiloVentana);
}

TEST_F(VentanaMain, LaTareaPendienteSeLiberaConLaVentana) {
  auto testigo = std::make_shared<int>(0);
  bool corrio = false;
  v->Publicar([testigo, &corrio] { corrio = true; });
  EXPECT_EQ(testigo.use_count(), 2);
  DestroyWindow(v->Hwnd());
  Bombear();
  EXPECT_FALSE(corrio);
  EXPECT_EQ(testigo.use_count(), 1) << "a task left waiting leaked";
  v->Publicar([testigo] {});  // to a window that is gone: dropped at once
  EXPECT_EQ(testigo.use_count(), 1);
}

TEST_F(VentanaMain, OrdenDelCierre) {
  std::vector<std::string> sucesos;
  TMainWin::Eventos e;
  e.cerrar = [&] {
    sucesos.push_back(IsWindow(v->Hwnd()) ? "cerrar, ventana viva" : "cerrar, sin ventana");
  };
  e.destruida = [&] { sucesos.push_back("destruida"); };
  v->FijarEventos(std::move(e));
  SendMessageW(v->Hwnd(), WM_CLOSE, 0, 0);
  Bombear();
  EXPECT_EQ(sucesos, (std::vector<std::string>{"cerrar, ventana viva", "destruida"}));
  EXPECT_EQ(v->Hwnd(), nullptr);
}

TEST_F(VentanaMain, FinDeSesionCierraUnaSolaVez) {
  int cierres = 0;
  TMainWin::Eventos e;
  e.cerrar = [&] { ++cierres; };
  v->FijarEventos(std::move(e));
  EXPECT_EQ(SendMessageW(v->Hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageW(v->Hwnd(), WM_ENDSESSION, FALSE, 0);  // the session goes on
  EXPECT_EQ(cierres, 0);
  SendMessageW(v->Hwnd(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(cierres, 1);
  SendMessageW(v->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(cierres, 1) << "the position would be saved twice";
}

TEST_F(VentanaMain, CambioRegionalSoloConIntl) {
  int avisos = 0;
  TMainWin::Eventos e;
  e.regional = [&] { ++avisos; };
  v->FijarEventos(std::move(e));
  SendMessageW(v->Hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  SendMessageW(v->Hwnd(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(avisos, 0);
  SendMessageW(v->Hwnd(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(avisos, 1);
}

TEST_F(VentanaMain, PosicionSoloSobreUnMonitor) {
  ASSERT_TRUE(v->MoverA(POINT{123, 77}));
  Bombear();
  EXPECT_EQ(v->Posicion().x, 123);
  EXPECT_EQ(v->Posicion().y, 77);
  EXPECT_FALSE(v->MoverA(POINT{-30000, -30000}));
  EXPECT_EQ(v->Posicion().x, 123);
}

// A kept place that would leave part of the frame off the monitor brings it inside the
// monitor's work area, as near the kept place as it fits.
TEST_F(VentanaMain, UnLugarQueDejariaParteFueraLaTraeDentroDelMonitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(v->Hwnd(), MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT area = info.rcWork;
  RECT marco{};
  GetWindowRect(v->Hwnd(), &marco);
  const int ancho = marco.right - marco.left, alto = marco.bottom - marco.top;
  const struct {
    const char* caso;
    POINT guardado, esperado;
  } casos[] = {
      {"past the right edge",
       {area.right - 100, area.top + 40},
       {area.right - ancho, area.top + 40}},
      {"past the bottom edge",
       {area.left + 30, area.bottom - 20},
       {area.left + 30, area.bottom - alto}},
      {"past the top-left corner", {area.left - 100, area.top - 50}, {area.left, area.top}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ASSERT_TRUE(v->MoverA(c.guardado));
    Bombear();
    EXPECT_EQ(v->Posicion().x, c.esperado.x);
    EXPECT_EQ(v->Posicion().y, c.esperado.y);
  }
}

TEST_F(VentanaMain, UnFalloEnUnManejadorSeMuestraYSigue) {
  std::vector<std::u16string> mostrados;
  win32::FijarReportadorFallos([&](const std::u16string& m) { mostrados.push_back(m); });
  TMainWin::Eventos e;
  e.tic = [] { throw std::runtime_error("sin disco"); };
  v->FijarEventos(e);
  SendMessageW(v->Hwnd(), WM_TIMER, 1, 0);
  // One that quotes outside text is shown without its control characters, and cut.
  static const std::string kCitado =
      "d\xC3\xAD" + std::string("a\r\n\x1b[2J") + std::string(5000, 'x');
  e.tic = [] { throw std::runtime_error(kCitado); };
  v->FijarEventos(e);
  SendMessageW(v->Hwnd(), WM_TIMER, 1, 0);
  win32::FijarReportadorFallos({});
  const std::u16string citado =
      u"día\uFFFD\uFFFD\uFFFD[2J" + std::u16string(plataforma::kMaximoFallo - 9, u'x') + u"\u2026";
  EXPECT_EQ(mostrados, (std::vector<std::u16string>{u"sin disco", citado}));
  EXPECT_TRUE(IsWindow(v->Hwnd()));
}

// ---- Menus, keys, the tray ----

// What a popup menu that opened shows, and which entry a key chose in it: read and
// answered from a timer, which the menu's own loop runs.
struct MenuAbierto {
  std::vector<std::u16string> textos;
  wchar_t tecla = 0;  // the access key pressed in it; 0: Escape
  static MenuAbierto* actual;
  static void CALLBACK Mirar(HWND, UINT, UINT_PTR id, DWORD) {
    // The menu on show: the system may keep other menu windows of the class, hidden.
    HWND menu = nullptr;
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) && !IsWindowVisible(menu)) {
    }
    if (!menu || !actual) return;
    KillTimer(nullptr, id);
    HMENU h = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; h && i < GetMenuItemCount(h); ++i) {
      wchar_t texto[128]{};
      GetMenuStringW(h, static_cast<UINT>(i), texto, 128, MF_BYPOSITION);
      actual->textos.push_back(win32::U(texto));
    }
    if (actual->tecla)
      PostMessageW(menu, WM_CHAR, actual->tecla, 0);
    else
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  }
};
MenuAbierto* MenuAbierto::actual = nullptr;

// Shift+F10 through the window's keys, as the message loop hands them over.
void ShiftF10(TMainWin& v, HWND foco) {
  BYTE teclado[256]{};
  GetKeyboardState(teclado);
  teclado[VK_SHIFT] = 0x80;
  SetKeyboardState(teclado);
  MSG m{foco, WM_KEYDOWN, VK_F10, 0, 0, {}};
  EXPECT_TRUE(v.TraducirTecla(m));
  teclado[VK_SHIFT] = 0;
  SetKeyboardState(teclado);
}

void VaciarPortapapeles() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

std::u16string Portapapeles() {
  if (!OpenClipboard(nullptr)) return u"<no clipboard>";
  std::u16string r;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) r = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return r;
}

// The journal box's lines are selected whole with the mouse and copied from its menu or
// with Ctrl+C, joined by CR LF as Windows' clipboard holds text; a right click opens the
// same menu.
TEST_F(VentanaMain, DiarioSeleccionarYCopiarLineasEnteras) {
  Diario d;
  d.Cargar(Lineas(0, 20'000));
  v->MostrarDiario(d);
  TVistaDiarioWin& memo = v->Memo1;
  SendMessageW(memo.Hwnd(), WM_VSCROLL, SB_TOP, 0);
  VaciarPortapapeles();
  Tecla(memo, 'C', true);
  EXPECT_EQ(Portapapeles(), u"") << "nothing selected, nothing copied";

  // Dragged from the first row to the third.
  SendMessageW(memo.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, YDeFila(memo, 0)));
  SendMessageW(memo.Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, YDeFila(memo, 2)));
  SendMessageW(memo.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(200, YDeFila(memo, 2)));
  EXPECT_EQ(GetFocus(), memo.Hwnd()) << "a click gives the box the focus";
  const int finTercera = YDeFila(memo, 2) + memo.AltoFila() / 2;
  EXPECT_GT(Dibujar(memo, 0, finTercera).seleccion, 300) << "the rows are drawn selected";
  EXPECT_EQ(Dibujar(memo, finTercera + 1).seleccion, 0) << "and no others";

  MenuAbierto copiar{{}, L'c'};
  MenuAbierto::actual = &copiar;
  SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
  ShiftF10(*v, memo.Hwnd());
  MenuAbierto::actual = nullptr;
  ASSERT_FALSE(copiar.textos.empty());
  EXPECT_EQ(copiar.textos[0], u"&Copiar\tCtrl+C");
  const std::string tres = Lineas(0, 3);
  EXPECT_EQ(plataforma::Utf8(Portapapeles()), tres.substr(0, tres.size() - 2));

  // All of it from the menu of a right click, then Ctrl+C: the whole journal, its first
  // line and the empty one after its last break included.
  MenuAbierto todo{{}, L't'};
  MenuAbierto::actual = &todo;
  SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
  SendMessageW(memo.Hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(20, YDeFila(memo, 5)));
  MenuAbierto::actual = nullptr;
  ASSERT_EQ(todo.textos.size(), 8u) << "the box's own entries, then the window's";
  EXPECT_EQ(todo.textos[1], u"Seleccionar &todo\tCtrl+A");
  VaciarPortapapeles();
  Tecla(memo, 'C', true);
  EXPECT_EQ(Portapapeles(), d.Texto());
}

TEST_F(VentanaMain, ShiftF10AbreElMenuYCadaTeclaDeAccesoEligeSuEntrada) {
  std::vector<pr::Accion> elegidas;
  TMainWin::Eventos e;
  e.accion = [&](pr::Accion a) { elegidas.push_back(a); };
  v->FijarEventos(std::move(e));
  const struct {
    wchar_t tecla;
    pr::Accion accion;
  } casos[] = {{L'a', pr::Accion::Actualizar},
               {L'p', pr::Accion::Preferencias},
               {L'h', pr::Accion::Historial},
               {L'l', pr::Accion::Calculadora},
               {L'd', pr::Accion::AcercaDe}};
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<char>(c.tecla));
    MenuAbierto abierto{{}, c.tecla};
    MenuAbierto::actual = &abierto;
    SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
    SetFocus(v->Hwnd());
    ShiftF10(*v, v->Hwnd());
    MenuAbierto::actual = nullptr;
    EXPECT_EQ(abierto.textos,
              (std::vector<std::u16string>{u"&Actualizar ahora\tF5", u"&Preferencias…",
                                           u"&Historial…", u"Ca&lculadora…", u"", u"Acerca &de"}));
    ASSERT_FALSE(elegidas.empty()) << "the key chose nothing";
    EXPECT_EQ(elegidas.back(), c.accion);
  }
  // In the journal box, its own entries first; Escape chooses nothing.
  elegidas.clear();
  MenuAbierto diario{{}, 0};
  MenuAbierto::actual = &diario;
  SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
  SetFocus(v->Memo1.Hwnd());
  ShiftF10(*v, v->Memo1.Hwnd());
  MenuAbierto::actual = nullptr;
  ASSERT_EQ(diario.textos.size(), 8u);
  EXPECT_EQ(diario.textos[0], u"&Copiar\tCtrl+C");
  EXPECT_EQ(diario.textos[3], u"&Actualizar ahora\tF5");
  EXPECT_TRUE(elegidas.empty());
}

// Once other quotes are followed, "Cotizaciones…" follows "Historial…" in the window's
// menu, its own key choosing it; told there are none, the menu is as it was.
TEST_F(VentanaMain, ConOtrasCotizacionesElMenuLasOfrece) {
  std::vector<pr::Accion> elegidas;
  TMainWin::Eventos e;
  e.accion = [&](pr::Accion a) { elegidas.push_back(a); };
  std::vector<size_t> contadas;
  e.cotizaciones = [&](const std::vector<cotizador::nucleo::EstadoCotizacion>& c) {
    contadas.push_back(c.size());
  };
  v->FijarEventos(std::move(e));
  cotizador::nucleo::EstadoCotizacion oficial;
  oficial.nombre = u"Oficial";
  v->MostrarCotizaciones({cotizador::nucleo::EstadoCotizacion{}, oficial});
  EXPECT_TRUE(v->ConCotizaciones());
  MenuAbierto abierto{{}, L'o'};
  MenuAbierto::actual = &abierto;
  SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
  SetFocus(v->Hwnd());
  ShiftF10(*v, v->Hwnd());
  MenuAbierto::actual = nullptr;
  EXPECT_EQ(abierto.textos, (std::vector<std::u16string>{
                                u"&Actualizar ahora\tF5", u"&Preferencias…", u"&Historial…",
                                u"C&otizaciones…", u"Ca&lculadora…", u"", u"Acerca &de"}));
  ASSERT_FALSE(elegidas.empty());
  EXPECT_EQ(elegidas.back(), pr::Accion::Cotizaciones);
  v->MostrarCotizaciones({});
  EXPECT_FALSE(v->ConCotizaciones());
  EXPECT_EQ(contadas, (std::vector<size_t>{2, 0}));
}

TEST_F(VentanaMain, F5Actualiza) {
  std::vector<pr::Accion> elegidas;
  TMainWin::Eventos e;
  e.accion = [&](pr::Accion a) { elegidas.push_back(a); };
  v->FijarEventos(std::move(e));
  MSG m{v->Memo1.Hwnd(), WM_KEYDOWN, VK_F5, 0, 0, {}};
  EXPECT_TRUE(v->TraducirTecla(m));
  Bombear();
  EXPECT_EQ(elegidas, (std::vector<pr::Accion>{pr::Accion::Actualizar}));
  MSG otra{v->Memo1.Hwnd(), WM_KEYDOWN, VK_F6, 0, 0, {}};
  EXPECT_FALSE(v->TraducirTecla(otra));
}

// The user's close hides the window when the tray keeps the program; "Salir" (and a
// WM_CLOSE from outside) end it, closing steps once.
TEST_F(VentanaMain, CerrarConBandejaOcultaYSalirTermina) {
  int cierres = 0;
  bool destruida = false;
  pr::AlCerrar decision = pr::AlCerrar::OcultarEnBandeja;
  TMainWin::Eventos e;
  e.cerrar = [&] { ++cierres; };
  e.destruida = [&] { destruida = true; };
  e.alCerrar = [&] { return decision; };
  v->FijarEventos(std::move(e));
  v->Cerrar();
  Bombear();
  EXPECT_FALSE(IsWindowVisible(v->Hwnd()));
  EXPECT_TRUE(IsWindow(v->Hwnd()));
  EXPECT_EQ(cierres, 0);
  v->MostrarDesdeBandeja();
  EXPECT_TRUE(IsWindowVisible(v->Hwnd()));
  // From outside, the tray does not keep it.
  SendMessageW(v->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(cierres, 1);
  EXPECT_TRUE(destruida);
}

TEST_F(VentanaMain, LaBandejaTomaElResumenDeLosPrecios) {
  EXPECT_EQ(v->Bandeja().Tooltip(), u"Cambiolo");
  v->MostrarFrescura({u"Confirmados a las 14:32", u"", false,
                      u"COMPRA $1020 · VENTA $1060 ▲ +10\nConfirmados a las 14:32", u"▲ +10", 1060,
                      cotizador::nucleo::Sentido::Sube, u""});
  EXPECT_EQ(v->Bandeja().Tooltip(), u"COMPRA $1020 · VENTA $1060 ▲ +10\nConfirmados a las 14:32");
}

// What the shell says of the icon: a click (or the alert clicked) shows the window, a
// right click opens the icon's menu, whose "&Salir" ends the program.
TEST_F(VentanaMain, LaBandejaMuestraLaVentanaYSuMenuSale) {
  std::vector<pr::Accion> elegidas;
  TMainWin::Eventos e;
  e.accion = [&](pr::Accion a) { elegidas.push_back(a); };
  v->FijarEventos(std::move(e));
  auto evento = [&](UINT e) {
    SendMessageW(v->Hwnd(), TBandejaWin::kMensaje, MAKEWPARAM(100, 100), MAKELPARAM(e, 1));
  };
  for (UINT e : {static_cast<UINT>(NIN_SELECT), static_cast<UINT>(NIN_KEYSELECT),
                 static_cast<UINT>(NIN_BALLOONUSERCLICK)}) {
    ShowWindow(v->Hwnd(), SW_HIDE);
    evento(e);
    EXPECT_TRUE(IsWindowVisible(v->Hwnd())) << e;
  }
  // A click on the icon hides the window on show, and a second one shows it again; a
  // minimised one comes back; the alert's click only ever shows it.
  evento(NIN_SELECT);
  EXPECT_FALSE(IsWindowVisible(v->Hwnd())) << "a click on the icon hides the window on show";
  evento(NIN_SELECT);
  EXPECT_TRUE(IsWindowVisible(v->Hwnd()));
  ShowWindow(v->Hwnd(), SW_MINIMIZE);
  evento(NIN_SELECT);
  EXPECT_TRUE(IsWindowVisible(v->Hwnd()));
  EXPECT_FALSE(IsIconic(v->Hwnd())) << "restored";
  evento(NIN_BALLOONUSERCLICK);
  EXPECT_TRUE(IsWindowVisible(v->Hwnd())) << "the alert's click shows it, never hides it";
  // The window shown has come to the front before the menu opens: a change of the
  // active window while it is open closes a menu.
  EsperarA([&] { return GetForegroundWindow() == v->Hwnd(); }, 3000);
  Bombear();
  MenuAbierto abierto{{}, L's'};
  MenuAbierto::actual = &abierto;
  SetTimer(nullptr, 0, 50, &MenuAbierto::Mirar);
  SendMessageW(v->Hwnd(), TBandejaWin::kMensaje, MAKEWPARAM(100, 100),
               MAKELPARAM(WM_CONTEXTMENU, 1));
  MenuAbierto::actual = nullptr;
  EXPECT_EQ(abierto.textos,
            (std::vector<std::u16string>{u"&Mostrar", u"&Actualizar ahora\tF5", u"&Preferencias…",
                                         u"&Historial…", u"Ca&lculadora…", u"", u"&Salir"}));
  ASSERT_FALSE(elegidas.empty()) << "the key chose nothing";
  EXPECT_EQ(elegidas.back(), pr::Accion::Salir);
}

// A fetch that finds no network.
class SinRed : public cotizador::nucleo::ObtencionPagina {
 public:
  std::u16string Obtener() override {
    throw cotizador::nucleo::FalloObtencion({cotizador::nucleo::MotivoFallo::SinConexion},
                                            "ErrorSocket: Cannot resolve.");
  }
  void Cancelar() override {}
};

// The window over the refresh cycle, started without a network over an earlier run's
// prices: they show at once, grey, with since when under them and in the tray; the failed
// refresh adds why in a few words; nothing is recorded.
TEST_F(VentanaMain, LosPreciosConocidosSeVenEnGrisAlIniciarSinRed) {
  EntornoTemporal entorno;
  const auto datos = entorno.Datos() / "korvex";
  std::filesystem::create_directories(datos);
  const std::string ini = "[CONFIG]\r\nCOMPRA=7740\r\nVENTA=7970\r\n";
  const std::string diario =
      "14/03 10:13 COMPRA 7700 -> 7740\r\n14/03 10:13 VENTA 7950 -> 7970\r\n";
  EscribirTodo(datos / "Cambiolo.ini", ini);
  EscribirTodo(datos / "memo.txt", diario);
  cotizador::nucleo::DependenciasCiclo d;
  d.carpetaDatos = plataforma::DesdeUtf8(datos.string());
  d.carpetaAplicacion = plataforma::DesdeUtf8(entorno.Raiz().string());
  d.reloj = std::make_shared<RelojFijo>();
  d.direccion = u"https://cotizacion.prueba/dolar";
  d.obtener = [](const cotizador::nucleo::PedidoPagina&) { return std::make_unique<SinRed>(); };
  TMainWin* w = v.get();
  d.encolar = [w](std::function<void()> tarea) { w->Publicar(std::move(tarea)); };
  auto ciclo = std::make_unique<cotizador::nucleo::CicloRefresco>(std::move(d), *v);
  v->FijarArchivoDiario(ciclo->Registro().ArchivoDiario());
  ciclo->Iniciar();
  Bombear();
  EXPECT_EQ(v->lbCompra.Texto(), u"$7740");
  EXPECT_EQ(v->lbVenta.Texto(), u"$7970");
  EXPECT_EQ(v->lbVenta.Color(), RGB(0xa0, 0xa0, 0xa0)) << "not confirmed yet: grey";
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Sin confirmar desde 10:13 · ▲ +20 (+0,3 % hoy)");
  const std::u16string porQue = u"La última actualización correcta fue hace 12 min.";
  EXPECT_EQ(v->TooltipPrecio(Precio::Venta), u"Sin confirmar desde las 10:13. " + porQue);
  EXPECT_EQ(
      v->Bandeja().Tooltip(),
      u"COMPRA $7740 · VENTA $7970 ▲ +20 (+0,3 % hoy)\nSin confirmar desde las 10:13\n" + porQue);

  ciclo->Tic();
  ASSERT_TRUE(EsperarA([&] { return !ciclo->Actualizando(); }, 10000));
  EXPECT_EQ(v->BarraEstado.TextoPane(TMainWin::kPaneEstado), u"Error");
  EXPECT_EQ(v->lbVenta.Color(), RGB(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(v->lbConfirmado.Texto().rfind(u"Sin confirmar desde 10:13 · sin conexión", 0), 0u)
      << plataforma::Utf8(v->lbConfirmado.Texto());
  EXPECT_TRUE(CabeLaLinea(*v));
  EXPECT_EQ(v->Bandeja().Tooltip().rfind(
                u"COMPRA $7740 · VENTA $7970 ▲ +20 (+0,3 % hoy)\nSin confirmar desde las "
                u"10:13\nNo se pudo conectar con cotizacion.prueba",
                0),
            0u)
      << plataforma::Utf8(v->Bandeja().Tooltip());
  ciclo.reset();
  EXPECT_EQ(LeerTodo(datos / "Cambiolo.ini"), ini);
  EXPECT_EQ(LeerTodo(datos / "memo.txt"), diario);
  EXPECT_FALSE(std::filesystem::exists(datos / "Cambiolo.estado"));
}

// The icon's pixels: straight alpha, as icons take it.
std::vector<uint32_t> Pixeles(HICON icono, int lado) {
  ICONINFO info{};
  std::vector<uint32_t> r(static_cast<size_t>(lado) * lado);
  if (!GetIconInfo(icono, &info)) return {};
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(bi.bmiHeader), lado, -lado, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC hdc = GetDC(nullptr);
  GetDIBits(hdc, info.hbmColor, 0, lado, r.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, hdc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return r;
}

TEST(IconoBandejaWin, DigitosSobreSuFondoYGrisCuandoVencen) {
  constexpr int kLado = 32;
  HICON sube = DibujarIconoBandeja(kLado, 1060, cotizador::nucleo::Sentido::Sube, false);
  ASSERT_NE(sube, nullptr);
  const auto px = Pixeles(sube, kLado);
  // The background's green at an inner corner, white ink among the digits, and the
  // rounded corner itself left clear.
  auto rgb = [](uint32_t p) { return p & 0xffffff; };
  EXPECT_EQ(px[0] >> 24, 0u) << "the corner outside the rounding is transparent";
  int blancos = 0, verdes = 0;
  for (uint32_t p : px) {
    if ((p >> 24) < 250) continue;
    if (rgb(p) == 0xffffff) ++blancos;
    if (rgb(p) == pr::FondoIcono(cotizador::nucleo::Sentido::Sube)) ++verdes;
  }
  EXPECT_GT(blancos, 20) << "no digits or sign drawn";
  EXPECT_GT(verdes, 200) << "no background";
  HICON gris = DibujarIconoBandeja(kLado, 1060, cotizador::nucleo::Sentido::Sube, true);
  for (uint32_t p : Pixeles(gris, kLado)) {
    const uint8_t r = p >> 16, g = p >> 8, b = p;
    ASSERT_TRUE(r == g && g == b) << std::hex << p;
  }
  // Without a price: the program's icon, no background colour of a move.
  HICON logo = DibujarIconoBandeja(kLado, std::nullopt, cotizador::nucleo::Sentido::Igual, false);
  ASSERT_NE(logo, nullptr);
  int deFondo = 0, opacos = 0;
  for (uint32_t p : Pixeles(logo, kLado)) {
    deFondo += rgb(p) == pr::FondoIcono(cotizador::nucleo::Sentido::Igual);
    opacos += (p >> 24) > 200;
  }
  EXPECT_LT(deFondo, 50);
  EXPECT_GT(opacos, kLado * kLado / 4) << "the program's icon is not drawn";
  for (HICON i : {sube, gris, logo}) DestroyIcon(i);
}

// Four and five digits keep their figures down to the notification area's 16 pixels,
// narrowed and set closer as the model lays them out: another price draws another icon,
// and a figure of its own changes only the columns where the model places that figure.
TEST(IconoBandejaWin, CincoCifrasSeLeenHasta16Pixeles) {
  for (int lado : {16, 24}) {
    for (const auto& [precio, otro, cual] :
         {std::tuple{1075, 1076, 3}, std::tuple{12345, 12349, 4}, std::tuple{12345, 92345, 0}}) {
      SCOPED_TRACE(std::to_string(lado) + " px, " + std::to_string(precio) + " / " +
                   std::to_string(otro));
      HICON a = DibujarIconoBandeja(lado, precio, cotizador::nucleo::Sentido::Sube, false);
      HICON b = DibujarIconoBandeja(lado, otro, cotizador::nucleo::Sentido::Sube, false);
      ASSERT_TRUE(a && b);
      const auto pa = Pixeles(a, lado), pb = Pixeles(b, lado);
      DestroyIcon(a);
      DestroyIcon(b);
      ASSERT_NE(pa, pb) << "no digits: the logo";
      int blancos = 0;
      for (uint32_t p : pa)
        blancos += (p >> 24) == 255 && (p & 0xff) > 200 && ((p >> 8) & 0xff) > 200;
      EXPECT_GT(blancos, lado * lado / 16) << "too little ink for digits";
      const int cifras = static_cast<int>(std::to_string(precio).size());
      const auto g = pr::GeometriaConDigitos(lado);
      const double paso = g.zonaDigitos.ancho / cifras;
      const double desde = g.zonaDigitos.x + cual * paso - paso / 2;
      const double hasta = g.zonaDigitos.x + (cual + 1) * paso + paso / 2;
      for (int y = 0; y < lado; ++y)
        for (int x = 0; x < lado; ++x)
          if (pa[y * lado + x] != pb[y * lado + x]) {
            EXPECT_GE(x, std::floor(desde)) << x << "," << y;
            EXPECT_LE(x, std::ceil(hasta)) << x << "," << y;
            EXPECT_GE(y, std::floor(g.signo.y + g.signo.alto)) << x << "," << y;
          }
    }
  }
}

}  // namespace
