// The styled message dialogs on Win32, answered by posted keys and clicks while they
// wait: which buttons they show, what each answer gives, Escape and close requests
// that answer nothing, the owner blocked meanwhile, and a quit that reaches the caller.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

#include "marco/win/KVDialogoWin.h"
#include "win32/Ventana.h"

namespace {

using marco::win::TDialogosWin;
using marco::win::TKVDialogoWin;

// The steps a test takes while a dialog waits, one at each tick of a thread timer, on
// the dialog's own thread (its loop dispatches the timer).
struct Guion {
  std::vector<std::function<void(HWND)>> pasos;
  // Index of the step to run next. When it equals the size of pasos the script is done, which
  // ConGuion checks at the end.
  size_t siguiente = 0;
};
// A timer callback gets no pointer of the caller's, so AlTic finds the running script here. It is
// null outside ConGuion.
Guion* guionActual = nullptr;

// Ticks that come before the dialog is visible use up no step. The index moves on before the step
// is called, so a step that let another tick in would not be run twice.
void CALLBACK AlTic(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowW(TKVDialogoWin::kClase, nullptr);
  if (!d || !IsWindowVisible(d) || !guionActual) return;
  if (guionActual->siguiente < guionActual->pasos.size())
    guionActual->pasos[guionActual->siguiente++](d);
}

// Blocks inside llamada while the dialog's own loop dispatches the timer to AlTic. The last step
// must bring the dialog to an end: once the steps run out the ticks do nothing and the call would
// wait forever. The result is kept in a variable, so a call that gives nothing has to be wrapped
// in a lambda that returns 0.
template <class F>
auto ConGuion(Guion& g, F llamada) {
  guionActual = &g;
  // Without a window the system picks the timer's id and returns it; KillTimer needs that value,
  // not the 0 passed here.
  const UINT_PTR t = SetTimer(nullptr, 0, 60, AlTic);
  auto r = llamada();
  KillTimer(nullptr, t);
  guionActual = nullptr;
  EXPECT_EQ(g.siguiente, g.pasos.size()) << "steps left undone";
  return r;
}

// Walks the children in z-order and keeps the texts of those of class Button, so labels or other
// controls do not appear in the list.
std::vector<std::u16string> Botones(HWND d) {
  std::vector<std::u16string> r;
  for (HWND b = GetWindow(d, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
    wchar_t clase[32] = {};
    GetClassNameW(b, clase, 32);
    if (lstrcmpiW(clase, L"Button") == 0) r.push_back(win32::TextoVentana(b));
  }
  return r;
}

// Counts children of whatever class, unlike Botones, so an index matches a button only while the
// buttons come first among the children. Gives null past the last child.
HWND Boton(HWND d, size_t indice) {
  HWND b = GetWindow(d, GW_CHILD);
  for (size_t i = 0; b && i < indice; ++i) b = GetWindow(b, GW_HWNDNEXT);
  return b;
}

// Posted to the window with the focus, as real keys are, so that they pass through the dialog's
// loop after the step has returned. The key-up value sets bits 30 and 31, which mark a key that
// was down and is being released.
auto Tecla(WPARAM vk) {
  return [vk](HWND) {
    HWND foco = GetFocus();
    PostMessageW(foco, WM_KEYDOWN, vk, 0);
    PostMessageW(foco, WM_KEYUP, vk, 0xC0000000);
  };
}
auto Clic(size_t indice) {
  return [indice](HWND d) { PostMessageW(Boton(d, indice), BM_CLICK, 0, 0); };
}
auto LeerBotones(std::vector<std::u16string>& destino) {
  return [&destino](HWND d) { destino = Botones(d); };
}
// Messages posted by the step before are handled ahead of the next timer tick, so this sees their
// effect. Had the dialog closed, the step would not run and the flag would keep its initial false.
auto SigueAbierto(bool& abierto) {
  return [&abierto](HWND d) { abierto = IsWindowVisible(d); };
}

class Dialogos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
  }
  TDialogosWin m;
};

// Clic counts from 0 and the answer from 1: Clic(2) presses C and msg gives 3.
TEST_F(Dialogos, MsgMuestraLosBotonesEnOrdenYDaElPulsado) {
  std::vector<std::u16string> vistos;
  Guion g{{LeerBotones(vistos), Clic(2)}};
  EXPECT_EQ(ConGuion(g, [&] { return m.msg(u"Título", u"¿Cuál?", {u"A", u"B", u"C"}); }), 3);
  EXPECT_EQ(vistos, (std::vector<std::u16string>{u"A", u"B", u"C"}));

  // A second call shows only its own buttons.
  Guion g2{{LeerBotones(vistos), Clic(0)}};
  EXPECT_EQ(ConGuion(g2, [&] { return m.msg(u"Otra", u"x", {u"Uno", u"Dos"}); }), 1);
  EXPECT_EQ(vistos, (std::vector<std::u16string>{u"Uno", u"Dos"}));
}

TEST_F(Dialogos, MsgErrorConTeclasTabYEnter) {
  // The first button holds the focus; Tab moves it to the second.
  Guion g{{Tecla(VK_TAB), Tecla(VK_RETURN)}};
  EXPECT_EQ(ConGuion(g,
                     [&] {
                       return m.msgError(u"Error", u"a<br>b", {u"Reintentar", u"Salir"});
                     }),
            2);
}

// No holds the focus at the start, so Enter or space alone gives false. It is also the last
// button, so Tab wraps round to Si.
TEST_F(Dialogos, SiNoRespuestas) {
  const struct {
    const char* caso;
    std::vector<std::function<void(HWND)>> pasos;
    bool esperado;
  } casos[] = {
      {"Enter al abrir contesta No", {Tecla(VK_RETURN)}, false},
      {"espacio al abrir contesta No", {Tecla(VK_SPACE)}, false},
      {"clic en Si", {Clic(0)}, true},
      {"clic en No", {Clic(1)}, false},
      {"Tab lleva a Si", {Tecla(VK_TAB), Tecla(VK_RETURN)}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    std::vector<std::u16string> vistos;
    Guion g{{LeerBotones(vistos)}};
    // The reading step stays in front, because the answer closes the dialog and its buttons go
    // with it.
    g.pasos.insert(g.pasos.end(), c.pasos.begin(), c.pasos.end());
    EXPECT_EQ(ConGuion(g, [&] { return m.msgSiNo(u"Pregunta", u"¿Seguro?"); }), c.esperado);
    EXPECT_EQ(vistos, (std::vector<std::u16string>{u"Si", u"No"}));
    Guion e{{Clic(0)}};
    EXPECT_TRUE(ConGuion(e, [&] { return m.msgErrorSiNo(u"Pregunta", u"¿Seguro?"); }));
  }
}

TEST_F(Dialogos, EscapeYCerrarNoContestan) {
  bool trasEscape = false, trasCerrar = false;
  std::vector<std::u16string> vistos;
  // Each request is followed by a look one tick later. The closing Enter is what lets msgOk
  // return.
  Guion g{{LeerBotones(vistos), Tecla(VK_ESCAPE), SigueAbierto(trasEscape),
           [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, SigueAbierto(trasCerrar),
           Tecla(VK_RETURN)}};
  ConGuion(g, [&] {
    m.msgOk(u"Aviso", u"Hecho");
    return 0;
  });
  EXPECT_TRUE(trasEscape);
  EXPECT_TRUE(trasCerrar);
  EXPECT_EQ(vistos, std::vector<std::u16string>{u"Ok"});
  Guion e{{Clic(0)}};
  ConGuion(e, [&] {
    m.msgErrorOk(u"Error", u"Falló");
    return 0;
  });
}

// The colour a button is filled with, a little inside its left edge.
COLORREF RellenoDe(HWND boton) {
  // Paints what is still pending, so the pixel read below shows the button's present state and not
  // the one before the last message.
  UpdateWindow(boton);
  HDC hdc = GetDC(boton);
  RECT r{};
  GetClientRect(boton, &r);
  const COLORREF c = GetPixel(hdc, 4, r.bottom / 2);
  ReleaseDC(boton, hdc);
  return c;
}

TEST_F(Dialogos, ElBotonBajoElRatonCambiaDeColor) {
  COLORREF antes = 0, encima = 0, despues = 0;
  // The mouse messages are posted, so the real pointer plays no part. Each colour is read one tick
  // after the message that should change it, and the last click, on No, gives the false expected
  // below.
  Guion g{{[&](HWND d) { antes = RellenoDe(Boton(d, 0)); },
           [](HWND d) { PostMessageW(Boton(d, 0), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); },
           [&](HWND d) {
             encima = RellenoDe(Boton(d, 0));
             PostMessageW(Boton(d, 0), WM_MOUSELEAVE, 0, 0);
           },
           [&](HWND d) { despues = RellenoDe(Boton(d, 0)); }, Clic(1)}};
  EXPECT_FALSE(ConGuion(g, [&] { return m.msgSiNo(u"Pregunta", u"¿Seguro?"); }));
  EXPECT_NE(antes, encima);
  EXPECT_EQ(antes, despues);
}

// With its buttons cleared the dialog still has to offer a way out: a single Ok, whose identifier
// is 1.
TEST_F(Dialogos, SinBotonesUnOk) {
  TKVDialogoWin d(marco::win::EstiloDialogo::Dlg);
  d.LimpiarBotones();
  std::vector<std::u16string> vistos;
  Guion g{{LeerBotones(vistos), Tecla(VK_RETURN)}};
  EXPECT_EQ(ConGuion(g, [&] { return d.Ejecutar(nullptr); }), marco::win::kResultadoOk);
  EXPECT_EQ(vistos, std::vector<std::u16string>{u"Ok"});
  EXPECT_EQ(d.IdentificadorPulsado(), 1);
}

TEST_F(Dialogos, CentradoSobreSuVentanaQueNoRecibeEntrada) {
  HWND duena = CreateWindowExW(0, L"STATIC", L"dueña", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
                               500, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(duena);
  m.FijarVentanaPrincipal(duena);
  // Starts as true so that the check fails if the step never looked at the owner.
  bool habilitada = true;
  RECT dialogo{};
  Guion g{{[&](HWND d) {
             habilitada = IsWindowEnabled(duena);
             GetWindowRect(d, &dialogo);
           },
           Clic(0)}};
  ConGuion(g, [&] {
    m.msgOk(u"Aviso", u"Centrado");
    return 0;
  });
  EXPECT_FALSE(habilitada);
  EXPECT_TRUE(IsWindowEnabled(duena));
  RECT r{};
  GetWindowRect(duena, &r);
  // Compares the midpoints of both rectangles; the margin of 1 absorbs the halves lost in integer
  // division.
  EXPECT_NEAR((dialogo.left + dialogo.right) / 2, (r.left + r.right) / 2, 1);
  EXPECT_NEAR((dialogo.top + dialogo.bottom) / 2, (r.top + r.bottom) / 2, 1);
  DestroyWindow(duena);
}

TEST_F(Dialogos, UnPedidoDeSalirLlegaAlQueLlamo) {
  Guion g{{[](HWND) { PostQuitMessage(3); }}};
  // 0 is no button's number, since those start at 1, so the caller can tell that nothing was
  // answered.
  EXPECT_EQ(ConGuion(g, [&] { return m.msg(u"t", u"m", {u"A"}); }), 0);
  EXPECT_FALSE(FindWindowW(TKVDialogoWin::kClase, nullptr)) << "the dialog stayed";
  MSG q;
  // The quit must be back in the queue with its code for the caller's loop. Taking it out here
  // also keeps it from ending the dialog of a later test.
  ASSERT_TRUE(PeekMessageW(&q, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(q.wParam, 3u);
}

// Entities are decoded once only, so an escaped ampersand followed by "lt;" stays as text.
// Paragraphs are parted by one line break with none at the end, and an unclosed tag or a lone
// ampersand is kept as written.
TEST(TextoDeMarcado, Casos) {
  const struct {
    std::u16string marcado, texto;
  } casos[] = {
      {u"plano", u"plano"},
      {u"<b>negrita</b> y <i>cursiva</i>", u"negrita y cursiva"},
      {u"uno<br>dos<BR/>tres<br />cuatro", u"uno\r\ndos\r\ntres\r\ncuatro"},
      {u"<p>uno</p><p>dos</p>", u"uno\r\ndos"},
      {u"a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;", u"a & b <c> \"d\" 'e'"},
      {u"&amp;lt; queda como texto", u"&lt; queda como texto"},
      {u"<a href=\"x\">enlace</a>", u"enlace"},
      {u"sin cierre <b", u"sin cierre <b"},
      {u"& suelto", u"& suelto"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(marco::win::TextoDeMarcado(c.marcado), c.texto)
        << std::string(c.marcado.begin(), c.marcado.end());
}

}  // namespace
