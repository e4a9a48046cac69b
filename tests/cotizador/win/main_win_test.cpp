// The Win32 main window: its frame, the places and fonts of its controls at 96 DPI and
// after a move to a 192-DPI monitor, what it shows, the journal box with a large
// journal, and the order of its close.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/IconoBandeja.h"
#include "cotizador/win/BandejaWin.h"
#include "cotizador/win/MainWin.h"
#include "plataforma/cadenas.h"
#include "win32/Ventana.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;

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
  EXPECT_TRUE(memo & ES_READONLY);
  EXPECT_TRUE(memo & ES_MULTILINE);
  EXPECT_TRUE(memo & WS_VSCROLL);
  EXPECT_FALSE(memo & (ES_AUTOHSCROLL | WS_HSCROLL)) << "journal lines must wrap";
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
      {u"Confirmados a las 14:32", u"Sin precios desde las 14:32", true, u"", u"", {}, {}});
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Confirmados a las 14:32");
  EXPECT_NE(v->lbCompra.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->TooltipPrecio(Precio::Venta), u"Sin precios desde las 14:32");
  v->MostrarFrescura({u"Confirmados a las 14:33", u"", false, u"", u"▼ −5 · hoy +15 (+1,4 %)", 1075,
                      cotizador::nucleo::Sentido::Baja});
  EXPECT_EQ(v->lbCompra.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->lbVenta.Color(), RGB(0, 0, 0));
  EXPECT_EQ(v->TooltipPrecio(Precio::Compra), u"");
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Confirmados a las 14:33 · ▼ −5 · hoy +15 (+1,4 %)");
  // A move that would outgrow the line's room gives way.
  v->MostrarFrescura({u"Confirmados a las 14:34", u"", false, u"", std::u16string(200, u'='), 1075,
                      cotizador::nucleo::Sentido::Igual});
  EXPECT_EQ(v->lbConfirmado.Texto(), u"Confirmados a las 14:34");
  EXPECT_EQ(v->TooltipConfirmado(), u"VENTA " + std::u16string(200, u'=')) << "the move, kept";
  EXPECT_EQ(v->ColorConfirmado(), RGB(0x5a, 0x5a, 0x5a));

  // Lines waiting for the journal file: the warning stays, in red, the file named.
  v->FijarArchivoDiario(u"C:\\datos\\memo.txt");
  v->MostrarPendientes(u"2 líneas sin escribir en el diario");
  EXPECT_EQ(v->lbConfirmado.Texto(),
            u"Confirmados a las 14:34 · 2 líneas sin escribir en el diario");
  EXPECT_EQ(v->ColorConfirmado(), RGB(0xb0, 0, 0));
  EXPECT_EQ(v->TooltipConfirmado(),
            u"VENTA " + std::u16string(200, u'=') +
                u" · 2 líneas sin escribir en el diario: C:\\datos\\memo.txt");
  v->MostrarPendientes(u"");
  EXPECT_EQ(v->ColorConfirmado(), RGB(0x5a, 0x5a, 0x5a));
}

// Where the last character of the journal box is drawn lies inside the box.
bool FinalALaVista(const win32::CajaLectura& memo) {
  const int largo = memo.Longitud();
  if (largo == 0) return true;
  const LRESULT pos = SendMessageW(memo.Hwnd(), EM_POSFROMCHAR, largo - 1, 0);
  if (pos == -1) return false;
  RECT r{};
  GetClientRect(memo.Hwnd(), &r);
  const int y = static_cast<short>(HIWORD(pos));
  return y >= 0 && y < r.bottom;
}

std::string Lineas(int desde, int hasta) {
  std::string s;
  for (int i = desde; i < hasta; ++i)
    s += "14/03 10:" + std::to_string(10 + i % 50) + " COMPRA " + std::to_string(1000 + i) +
         " -> " + std::to_string(1001 + i) + "\r\n";
  return s;
}

TEST_F(VentanaMain, DiarioCortoEnteroYLaUltimaLineaALaVista) {
  Diario d;
  d.Cargar(Lineas(0, 40));
  v->MostrarDiario(d);
  EXPECT_EQ(v->Memo1.Texto(), d.Texto());
  EXPECT_GT(v->Memo1.PrimeraLineaVisible(), 0);
  EXPECT_TRUE(FinalALaVista(v->Memo1));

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
  EXPECT_EQ(v->Memo1.Texto(), d.Texto());
  EXPECT_TRUE(FinalALaVista(v->Memo1));
  v->MostrarDiario(d);
  EXPECT_EQ(seguidos, (std::vector<std::u16string>{agregado, u""}));
}

TEST_F(VentanaMain, DiarioGrandeSoloSuCola) {
  Diario d;
  d.Cargar(Lineas(0, 200'000));  // 6.6 MB
  v->MostrarDiario(d);
  const std::u16string texto = v->Memo1.Texto();
  ASSERT_FALSE(texto.empty());
  EXPECT_LE(texto.size(), TMainWin::kCaracteresDiario);
  EXPECT_GT(texto.size(), TMainWin::kCaracteresDiario / 2);
  EXPECT_TRUE(texto.starts_with(u"14/03 10:")) << "the box starts at a whole line";
  const std::u16string completo = d.Texto();
  EXPECT_TRUE(completo.ends_with(texto)) << "the box holds the journal's end";
  EXPECT_TRUE(FinalALaVista(v->Memo1));

  // Lines added keep the box's share bounded, cut at a line's start.
  std::u16string bloque;
  for (const char c : Lineas(200'000, 202'000)) bloque += static_cast<char16_t>(c);
  for (int i = 0; i < 10; ++i) v->AgregarAlDiario(d, bloque);
  const std::u16string despues = v->Memo1.Texto();
  EXPECT_LE(despues.size(), 2 * TMainWin::kCaracteresDiario);
  EXPECT_TRUE(despues.starts_with(u"14/03 10:"));
  EXPECT_TRUE(despues.ends_with(bloque));
  EXPECT_TRUE(FinalALaVista(v->Memo1));
}

// Scrolled to its top, the box brings in the lines before the ones it holds, the rows
// in view staying in view, until it holds the whole journal from its first line.
TEST_F(VentanaMain, ArribaDelTodoTraeElDiarioEntero) {
  Diario d;
  d.Cargar(Lineas(0, 30'000));  // 1 MB: four times what the box holds at first
  v->MostrarDiario(d);
  const std::u16string completo = d.Texto();
  ASSERT_LT(v->Memo1.Texto().size(), completo.size());
  int vueltas = 0;
  while (v->Memo1.Texto() != completo && vueltas++ < 20) {
    SendMessageW(v->Memo1.Hwnd(), WM_VSCROLL, SB_TOP, 0);
    Bombear();
    // What was first in view is still there, below what came in.
    if (v->Memo1.Texto() != completo) {
      EXPECT_GT(v->Memo1.PrimeraLineaVisible(), 0);
    }
  }
  EXPECT_TRUE(v->Memo1.Texto() == completo) << "the whole journal after " << vueltas;
  SendMessageW(v->Memo1.Hwnd(), WM_VSCROLL, SB_TOP, 0);
  Bombear();
  EXPECT_EQ(v->Memo1.PrimeraLineaVisible(), 0);
  EXPECT_TRUE(v->Memo1.Texto().starts_with(u"14/03 10:10 COMPRA 1000 -> 1001\r\n"));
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

namespace pr = cotizador::nucleo::presentacion;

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
                                           u"&Historial…", u"", u"Acerca &de"}));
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
  ASSERT_EQ(diario.textos.size(), 7u);
  EXPECT_EQ(diario.textos[0], u"&Copiar\tCtrl+C");
  EXPECT_EQ(diario.textos[3], u"&Actualizar ahora\tF5");
  EXPECT_TRUE(elegidas.empty());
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
                      cotizador::nucleo::Sentido::Sube});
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
                                         u"&Historial…", u"", u"&Salir"}));
  ASSERT_FALSE(elegidas.empty()) << "the key chose nothing";
  EXPECT_EQ(elegidas.back(), pr::Accion::Salir);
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
