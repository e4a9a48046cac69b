// The preferences dialog on Win32, in this process on the private display: the rows and
// values it shows from the store, typing and accepting with the keyboard, a refusal in
// the model's words that saves nothing, the start-up list's "off" said and respected,
// and its layout at 96 and 192 DPI.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cotizador/http/ObtencionHttp.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/win/PreferenciasWin.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/inicio_sesion.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"
#include "servidor_prueba.h"

namespace {

using Control = cotizador::nucleo::presentacion::Control;
using cotizador::nucleo::presentacion::OpcionesPreferencias;

const std::u16string kErrorDireccion =
    u"La dirección debe empezar con https:// (o http://) y nombrar un sitio.";
constexpr wchar_t kAprobados[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// A name of the test's own, so that a real "cambiolo" entry is never touched.
const plataforma::ProgramaInicio kPrograma{u"cambiolo-prueba-preferencias", u"Cambiolo", u"",
                                           u"C:\\Programas\\Cambiolo\\cambiolo.exe"};

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The steps a test takes while the dialog waits, one at each tick of a thread timer on
// the dialog's own thread.
struct Guion {
  std::vector<std::function<void(HWND)>> pasos;
  size_t siguiente = 0;
};
Guion* guionActual = nullptr;

void CALLBACK AlTic(HWND, UINT, UINT_PTR, DWORD) {
  HWND d = FindWindowW(TPreferenciasWin::kClase, nullptr);
  if (!d || !IsWindowVisible(d) || !guionActual) return;
  if (guionActual->siguiente < guionActual->pasos.size())
    guionActual->pasos[guionActual->siguiente++](d);
}

bool ConGuion(Guion& g, const std::function<bool()>& llamada) {
  guionActual = &g;
  const UINT_PTR t = SetTimer(nullptr, 0, 60, AlTic);
  const bool r = llamada();
  KillTimer(nullptr, t);
  guionActual = nullptr;
  EXPECT_EQ(g.siguiente, g.pasos.size()) << "steps left undone";
  return r;
}

HWND Campo(HWND d, Control c) {
  return GetDlgItem(d, TPreferenciasWin::IdCampo(c));
}

// Keys as the keyboard gives them, to the control that has the focus.
auto Tecla(WPARAM vk) {
  return [vk](HWND) {
    HWND foco = GetFocus();
    PostMessageW(foco, WM_KEYDOWN, vk, 0);
    PostMessageW(foco, WM_KEYUP, vk, 0xC0000000);
  };
}
auto Escribir(std::u16string texto) {
  return [texto](HWND) {
    for (char16_t c : texto) PostMessageW(GetFocus(), WM_CHAR, c, 0);
  };
}

bool Marcada(HWND caja) {
  return SendMessageW(caja, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::u16string TextoCombo(HWND combo) {
  const auto i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return u"(none)";
  std::u16string r(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(r.data()));
  r.resize(r.size() - 1);
  return r;
}

void EscribirBinario(const wchar_t* clave, const std::u16string& nombre, std::string bytes) {
  HKEY h = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, clave, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(h, win32::W(nombre), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                 static_cast<DWORD>(bytes.size()));
  RegCloseKey(h);
}

std::string LeerBinario(const wchar_t* clave, const std::u16string& nombre) {
  char datos[64] = {};
  DWORD tamano = sizeof(datos);
  if (RegGetValueW(HKEY_CURRENT_USER, clave, win32::W(nombre), RRF_RT_ANY, nullptr, datos,
                   &tamano) != ERROR_SUCCESS)
    return "(none)";
  return std::string(datos, tamano);
}

void Borrar(const wchar_t* clave, const std::u16string& nombre) {
  RegDeleteKeyValueW(HKEY_CURRENT_USER, clave, win32::W(nombre));
}

class PreferenciasWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
  }
  PreferenciasWin() {
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  }
  ~PreferenciasWin() override {
    Borrar(kAprobados, kPrograma.id);
    Borrar(kRun, kPrograma.id);
  }
  std::u16string Guardada() const { return almacen.LeerTexto(u"", u"URL", u"(none)"); }

  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
};

TEST_F(PreferenciasWin, MuestraLoGuardadoConLasFilasYTextosDelModelo) {
  almacen.EscribirTexto(u"", u"URL", u"https://ejemplo.com/dolar");
  almacen.EscribirEntero(u"", u"MinutosRefresco", 15);
  cotizador::nucleo::GuardarAjustesAviso(almacen,
                                         cotizador::nucleo::AjustesAviso{false, 15, {1000, 1100}});
  almacen.EscribirEntero(u"", u"AjustarRegional", 0);
  TPreferenciasWin v(almacen, OpcionesPreferencias{true, kPrograma}, nullptr);
  v.Mostrar();
  Bombear();
  HWND d = v.Hwnd();
  EXPECT_EQ(win32::TextoVentana(d), u"Preferencias");
  EXPECT_EQ(win32::TextoVentana(Campo(d, Control::Direccion)), u"https://ejemplo.com/dolar");
  EXPECT_EQ(GetFocus(), Campo(d, Control::Direccion)) << "the first field has the focus";
  EXPECT_EQ(TextoCombo(Campo(d, Control::Periodo)), u"15 minutos");
  EXPECT_EQ(SendMessageW(Campo(d, Control::Periodo), CB_GETCOUNT, 0, 0), 7);
  EXPECT_FALSE(Marcada(Campo(d, Control::Avisos)));
  EXPECT_EQ(win32::TextoVentana(Campo(d, Control::Umbral)), u"1,5");
  EXPECT_EQ(win32::TextoVentana(Campo(d, Control::Niveles)), u"1000;1100");
  EXPECT_FALSE(IsWindowEnabled(Campo(d, Control::Umbral))) << "the rules wait for the alerts";
  EXPECT_FALSE(IsWindowEnabled(Campo(d, Control::Niveles)));
  EXPECT_FALSE(Marcada(Campo(d, Control::InicioSesion)));
  EXPECT_TRUE(IsWindowEnabled(Campo(d, Control::InicioSesion)));
  EXPECT_FALSE(IsWindowVisible(Campo(d, Control::Entorno))) << "no CAMBIOLO_URL";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, TPreferenciasWin::kIdError)));

  // The texts are the model's, the same as the Qt dialog's.
  const struct {
    Control control;
    int id;
    const char16_t* texto;
  } textos[] = {
      {Control::Direccion, TPreferenciasWin::IdEtiqueta(Control::Direccion),
       u"Página de la cotización:"},
      {Control::Periodo, TPreferenciasWin::IdEtiqueta(Control::Periodo), u"Actualizar cada:"},
      {Control::Avisos, TPreferenciasWin::IdCampo(Control::Avisos),
       u"Avisar en el escritorio cuando cambie un precio"},
      {Control::Umbral, TPreferenciasWin::IdEtiqueta(Control::Umbral),
       u"Solo si se mueve al menos (%):"},
      {Control::Niveles, TPreferenciasWin::IdEtiqueta(Control::Niveles),
       u"o si cruza los precios:"},
      {Control::InicioSesion, TPreferenciasWin::IdCampo(Control::InicioSesion),
       u"Iniciar con la sesión"},
      {Control::SeguirEnBandeja, TPreferenciasWin::IdCampo(Control::SeguirEnBandeja),
       u"Al cerrar, seguir en la bandeja"},
      {Control::AjustarRegional, TPreferenciasWin::IdCampo(Control::AjustarRegional),
       u"Ajustar la configuración regional al iniciar"},
  };
  for (const auto& t : textos)
    EXPECT_EQ(win32::TextoVentana(GetDlgItem(d, t.id)), t.texto) << static_cast<int>(t.control);
  EXPECT_FALSE(Marcada(Campo(d, Control::AjustarRegional))) << "stored off";
  EXPECT_EQ(win32::TextoVentana(GetDlgItem(d, IDOK)), u"Aceptar");
  EXPECT_EQ(win32::TextoVentana(GetDlgItem(d, IDCANCEL)), u"Cancelar");
  // What an empty field shows.
  wchar_t indicacion[64] = {};
  SendMessageW(Campo(d, Control::Niveles), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(indicacion),
               64);
  EXPECT_STREQ(indicacion, L"por ejemplo 1000;1100");

  // Each field right after its label, which names it to a screen reader, and Tab going
  // down the rows as drawn, then the other quotes' list, then Aceptar and Cancelar.
  for (Control c : {Control::Direccion, Control::Periodo, Control::Umbral, Control::Niveles})
    EXPECT_EQ(GetWindow(Campo(d, c), GW_HWNDPREV), GetDlgItem(d, TPreferenciasWin::IdEtiqueta(c)))
        << static_cast<int>(c);
  SendMessageW(Campo(d, Control::Avisos), BM_CLICK, 0, 0);  // the rules take input now
  std::vector<HWND> orden;
  for (HWND c = Campo(d, Control::Direccion); c && orden.size() < 14;
       c = GetNextDlgTabItem(d, c, FALSE)) {
    if (!orden.empty() && c == orden.front()) break;
    orden.push_back(c);
  }
  EXPECT_EQ(orden, (std::vector<HWND>{
                       Campo(d, Control::Direccion), Campo(d, Control::Periodo),
                       Campo(d, Control::Avisos), Campo(d, Control::Umbral),
                       Campo(d, Control::Niveles), Campo(d, Control::InicioSesion),
                       Campo(d, Control::SeguirEnBandeja), Campo(d, Control::AjustarRegional),
                       // The other quotes' list and its one button that works without a quote.
                       GetDlgItem(d, TPreferenciasWin::kIdListaOtras),
                       GetDlgItem(d, TPreferenciasWin::kIdAgregarOtra), GetDlgItem(d, IDOK),
                       GetDlgItem(d, IDCANCEL)}));
  EXPECT_TRUE(IsWindowEnabled(Campo(d, Control::Umbral)));
}

// Without anything stored: the build's address (empty field), one minute, alerts on,
// and the regional settings written at the start.
TEST_F(PreferenciasWin, SinNadaGuardadoLosValoresDeFabrica) {
  TPreferenciasWin v(almacen, {}, nullptr);
  HWND d = v.Hwnd();
  EXPECT_EQ(win32::TextoVentana(Campo(d, Control::Direccion)), u"");
  EXPECT_EQ(TextoCombo(Campo(d, Control::Periodo)), u"1 minuto");
  EXPECT_TRUE(Marcada(Campo(d, Control::Avisos)));
  EXPECT_TRUE(Marcada(Campo(d, Control::AjustarRegional)));
  EXPECT_EQ(win32::TextoVentana(Campo(d, Control::InicioSesion)),
            u"Iniciar con la sesión (no disponible aquí)");
  EXPECT_FALSE(IsWindowEnabled(Campo(d, Control::InicioSesion)));
  EXPECT_FALSE(IsWindowEnabled(Campo(d, Control::SeguirEnBandeja))) << "no tray offered";

  entorno.Fijar("CAMBIOLO_URL", "https://otra.com/x");
  TPreferenciasWin conEntorno(almacen, {}, nullptr);
  conEntorno.Mostrar();
  HWND nota = Campo(conEntorno.Hwnd(), Control::Entorno);
  EXPECT_TRUE(IsWindowVisible(nota));
  EXPECT_EQ(win32::TextoVentana(nota),
            u"Mientras CAMBIOLO_URL esté definida se usa https://otra.com/x.");
}

// The keyboard alone: the address typed over the one shown, the last box unticked with
// the space bar after Tab, and Enter accepts; the dialog holds its owner meanwhile.
TEST_F(PreferenciasWin, UnaDireccionEscritaYAceptadaConEnterSeGuarda) {
  almacen.EscribirTexto(u"", u"URL", u"https://vieja.com/");
  HWND dueno = CreateWindowExW(0, L"STATIC", L"dueno", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  bool duenoBloqueado = false;
  Guion g{{Escribir(u"https://nueva.com/dolar"),
           [&](HWND) { duenoBloqueado = !IsWindowEnabled(dueno); },
           // Down to the last box; the start and the tray are not offered here.
           Tecla(VK_TAB), Tecla(VK_TAB), Tecla(VK_TAB), Tecla(VK_TAB), Tecla(VK_TAB),
           Tecla(VK_SPACE), Tecla(VK_RETURN)}};
  const bool guardado =
      ConGuion(g, [&] { return AbrirPreferenciasWin(dueno, almacen, OpcionesPreferencias{}); });
  EXPECT_TRUE(guardado);
  EXPECT_EQ(Guardada(), u"https://nueva.com/dolar");
  EXPECT_FALSE(cotizador::nucleo::LeerAjustarRegional(almacen)) << "unticked with the space bar";
  EXPECT_EQ(almacen.LeerEntero(u"", u"AjustarRegional", -1), 0);
  EXPECT_TRUE(duenoBloqueado);
  EXPECT_TRUE(IsWindowEnabled(dueno));
  EXPECT_EQ(FindWindowW(TPreferenciasWin::kClase, nullptr), nullptr) << "the dialog is gone";
  DestroyWindow(dueno);
}

// An address the fetch could not request: the model's message under the rows, the
// field focused again, nothing stored (the other fields neither); Escape then leaves.
TEST_F(PreferenciasWin, UnaDireccionInvalidaLoDiceYNoGuardaNada) {
  almacen.EscribirTexto(u"", u"URL", u"https://vieja.com/");
  std::u16string error;
  bool visible = false, abierto = false, enfocada = false;
  RECT antes{}, despues{};
  Guion g{{[&](HWND d) {
             GetClientRect(d, &antes);
             SetWindowTextW(Campo(d, Control::Direccion), L"ftp://ejemplo.com/");
             SendMessageW(Campo(d, Control::Periodo), CB_SETCURSEL, 4, 0);
             SendMessageW(d, WM_COMMAND,
                          MAKEWPARAM(TPreferenciasWin::IdCampo(Control::Periodo), CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(Campo(d, Control::Periodo)));
             SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
           },
           [&](HWND d) {
             HWND e = GetDlgItem(d, TPreferenciasWin::kIdError);
             error = win32::TextoVentana(e);
             visible = IsWindowVisible(e);
             abierto = IsWindowVisible(d);
             enfocada = GetFocus() == Campo(d, Control::Direccion);
             GetClientRect(d, &despues);
           },
           Tecla(VK_ESCAPE)}};
  EXPECT_FALSE(ConGuion(g, [&] { return AbrirPreferenciasWin(nullptr, almacen, {}); }));
  EXPECT_EQ(error, kErrorDireccion);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(abierto) << "a refusal leaves the dialog open";
  EXPECT_TRUE(enfocada);
  EXPECT_GT(despues.bottom, antes.bottom) << "the dialog grows to show the message";
  EXPECT_EQ(Guardada(), u"https://vieja.com/");
  EXPECT_EQ(almacen.LeerEntero(u"", u"MinutosRefresco", -1), -1) << "nothing else saved";
}

// A step that waits: it runs again at each tick until `listo` holds, a bounded number of
// times, so that a dialog that never gets there fails the test rather than hanging it.
auto HastaQue(std::function<bool(HWND)> listo, int tics = 300) {
  auto quedan = std::make_shared<int>(tics);
  return [listo, quedan](HWND d) {
    if (!listo(d) && --*quedan > 0) --guionActual->siguiente;
  };
}

OpcionesPreferencias ConProbar() {
  OpcionesPreferencias o;
  o.obtener = cotizador::http::ObtenerPorHttp();
  return o;
}

// "Probar" beside the address: the typed page fetched once by the program's own fetch,
// said under the address, and nothing saved; the button is the next stop of Tab after
// the address.
TEST_F(PreferenciasWin, ProbarDiceLoQueDaLaPaginaSinGuardarla) {
  almacen.EscribirTexto(u"", u"URL", u"https://vieja.com/");
  prueba::ServidorPrueba servidor;
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  const std::u16string direccion = plataforma::DesdeUtf8(servidor.Direccion("/tecleada"));
  std::u16string probando, resultado, boton;
  bool deshabilitado = false, enfocada = false, siguiente = false;
  Guion g{{[&](HWND d) {
             HWND probar = GetDlgItem(d, TPreferenciasWin::IdCampo(Control::Probar));
             boton = win32::TextoVentana(probar);
             siguiente = GetNextDlgTabItem(d, Campo(d, Control::Direccion), FALSE) == probar;
             SetWindowTextW(Campo(d, Control::Direccion), win32::W(direccion));
             SetFocus(probar);
             SendMessageW(probar, BM_CLICK, 0, 0);
             probando = win32::TextoVentana(Campo(d, Control::Prueba));
             deshabilitado = !IsWindowEnabled(probar);
             enfocada = GetFocus() == Campo(d, Control::Direccion);
           },
           HastaQue([&](HWND d) {
             resultado = win32::TextoVentana(Campo(d, Control::Prueba));
             return resultado.starts_with(u"COMPRA");
           }),
           Tecla(VK_ESCAPE)}};
  EXPECT_FALSE(ConGuion(g, [&] { return AbrirPreferenciasWin(nullptr, almacen, ConProbar()); }));
  EXPECT_EQ(boton, u"&Probar");
  EXPECT_TRUE(siguiente) << "Tab goes from the address to its button";
  EXPECT_EQ(probando.rfind(u"Probando http://127.0.0.1:", 0), 0u) << plataforma::Utf8(probando);
  EXPECT_TRUE(deshabilitado) << "one check at a time";
  EXPECT_TRUE(enfocada) << "the disabled button hands the focus back to the address";
  EXPECT_EQ(resultado, u"COMPRA $1020\nVENTA $1060");
  ASSERT_EQ(servidor.Conexiones().size(), 1u);
  EXPECT_EQ(servidor.Conexiones()[0].peticion.rfind("GET /tecleada HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(Guardada(), u"https://vieja.com/") << "tried, not saved";
}

// Off the dialog's thread: while a server that never answers holds the check, the dialog
// takes keys, and Escape closes it at once, giving the check up.
TEST_F(PreferenciasWin, ProbarNoCongelaElDialogoYCerrarLoAbandona) {
  prueba::ServidorPrueba servidor;
  servidor.Encolar(prueba::Silencio());
  const std::u16string direccion = plataforma::DesdeUtf8(servidor.Direccion());
  std::u16string umbral;
  ULONGLONG alCerrar = 0;
  Guion g{{[&](HWND d) {
             SetWindowTextW(Campo(d, Control::Direccion), win32::W(direccion));
             SendMessageW(GetDlgItem(d, TPreferenciasWin::IdCampo(Control::Probar)), BM_CLICK, 0,
                          0);
           },
           HastaQue([&](HWND) { return !servidor.Conexiones().empty(); }),
           [&](HWND d) { SetFocus(Campo(d, Control::Umbral)); }, Escribir(u"2,5"),
           [&](HWND d) { umbral = win32::TextoVentana(Campo(d, Control::Umbral)); },
           [&](HWND d) {
             alCerrar = GetTickCount64();
             PostMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
           }}};
  EXPECT_FALSE(ConGuion(g, [&] { return AbrirPreferenciasWin(nullptr, almacen, ConProbar()); }));
  EXPECT_EQ(umbral, u"2,5") << "typed while the page was still awaited";
  EXPECT_LT(GetTickCount64() - alCerrar, 2000u) << "closing waited for the page's time limits";
}

// The refusal's message goes once its field holds what can be taken, before Aceptar; an
// edit of another field, or one still wrong, leaves it. A price level with a thousands
// point reads as the number.
TEST_F(PreferenciasWin, ElErrorSeVaAlCorregirYLosNivelesTomanPuntoDeMiles) {
  almacen.EscribirTexto(u"", u"URL", u"https://vieja.com/");
  std::vector<bool> visible;
  auto mirar = [&](HWND d) {
    visible.push_back(IsWindowVisible(GetDlgItem(d, TPreferenciasWin::kIdError)));
  };
  // SetWindowText sends the edit's own EN_CHANGE, as typing does.
  auto poner = [](Control c, const wchar_t* texto) {
    return [c, texto](HWND d) { SetWindowTextW(Campo(d, c), texto); };
  };
  Guion g{{poner(Control::Umbral, L"mucho"),
           [](HWND d) { SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, mirar,
           poner(Control::Niveles, L"1.100; 1.000"), mirar, poner(Control::Umbral, L"1,"), mirar,
           poner(Control::Umbral, L"1,5"), mirar,
           [](HWND d) {
             SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
             // Refused after all: closed, for the test to say so rather than wait.
             if (IsWindowVisible(d)) PostMessageW(d, WM_CLOSE, 0, 0);
           }}};
  EXPECT_TRUE(ConGuion(g, [&] { return AbrirPreferenciasWin(nullptr, almacen, {}); }));
  EXPECT_EQ(visible, (std::vector<bool>{true, true, true, false}))
      << "refused; another field; still wrong; corrected";
  EXPECT_EQ(cotizador::nucleo::LeerAjustesAviso(almacen),
            (cotizador::nucleo::AjustesAviso{true, 15, {1000, 1100}}));
}

// Tab goes through the controls as they are drawn, top to bottom: the period before the
// alert fields.
TEST_F(PreferenciasWin, ElTabSigueElDibujo) {
  TPreferenciasWin v(almacen, OpcionesPreferencias{true, kPrograma}, nullptr);
  v.Mostrar();
  Bombear();
  std::vector<int> ids;
  HWND c = Campo(v.Hwnd(), Control::Direccion);
  int y = -1;
  for (int i = 0; i < 20; ++i) {
    ids.push_back(GetDlgCtrlID(c));
    const RECT r = win32::RectEnPadre(c);
    EXPECT_GE(r.top, y) << "control " << GetDlgCtrlID(c) << " drawn above the one before";
    y = r.top;
    c = GetNextDlgTabItem(v.Hwnd(), c, FALSE);
    if (c == Campo(v.Hwnd(), Control::Direccion)) break;
  }
  auto id = [](Control k) { return TPreferenciasWin::IdCampo(k); };
  // The rows first, as drawn; whatever the dialog holds below them after; the buttons last.
  const std::vector<int> filas{id(Control::Direccion),       id(Control::Periodo),
                               id(Control::Avisos),          id(Control::Umbral),
                               id(Control::Niveles),         id(Control::InicioSesion),
                               id(Control::SeguirEnBandeja), id(Control::AjustarRegional)};
  ASSERT_GE(ids.size(), filas.size() + 2);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + filas.size()), filas);
  EXPECT_EQ(std::vector<int>(ids.end() - 2, ids.end()), (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(PreferenciasWin, CancelarYCerrarNoGuardan) {
  for (const auto& cerrar : std::vector<std::function<void(HWND)>>{
           [](HWND d) { PostMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); },
           [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }}) {
    Guion g{{[](HWND d) { SetWindowTextW(Campo(d, Control::Direccion), L"https://otra.com/"); },
             cerrar}};
    EXPECT_FALSE(ConGuion(g, [&] { return AbrirPreferenciasWin(nullptr, almacen, {}); }));
    EXPECT_EQ(Guardada(), u"(none)");
  }
}

// Turned off in Windows' start-up list (the first byte odd): the dialog says so, shows
// the box unticked and disabled, and accepting leaves both the Run value and the list's
// record as they were. Turned on there (even): the box follows the Run value.
TEST_F(PreferenciasWin, ApagadoEnLaListaDeInicioLoDiceYNoLoVuelveAEncender) {
  plataforma::FijarInicioConSesion(kPrograma, true);
  const std::string apagado("\x03\0\0\0\x10\x20\x30\x40\x50\x60\x70\x01", 12);
  EscribirBinario(kAprobados, kPrograma.id, apagado);
  {
    TPreferenciasWin v(almacen, OpcionesPreferencias{false, kPrograma}, nullptr);
    HWND caja = Campo(v.Hwnd(), Control::InicioSesion);
    EXPECT_EQ(win32::TextoVentana(caja),
              u"Iniciar con la sesión (desactivado en las aplicaciones de inicio)");
    EXPECT_FALSE(Marcada(caja));
    EXPECT_FALSE(IsWindowEnabled(caja));
    SendMessageW(v.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(v.Hwnd(), IDOK)));
    EXPECT_TRUE(v.Guardado());
  }
  EXPECT_TRUE(plataforma::IniciaConSesion(kPrograma)) << "the Run value stays";
  EXPECT_EQ(LeerBinario(kAprobados, kPrograma.id), apagado) << "the user's choice stays";

  EscribirBinario(kAprobados, kPrograma.id, std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12));
  TPreferenciasWin v(almacen, OpcionesPreferencias{false, kPrograma}, nullptr);
  HWND caja = Campo(v.Hwnd(), Control::InicioSesion);
  EXPECT_EQ(win32::TextoVentana(caja), u"Iniciar con la sesión");
  EXPECT_TRUE(Marcada(caja));
  EXPECT_TRUE(IsWindowEnabled(caja));
}

// Every control inside the dialog and none over another, at 96 DPI and after a move to
// a monitor of 192: twice the size, the font twice as high.
TEST_F(PreferenciasWin, DisposicionSegunDpi) {
  entorno.Fijar("CAMBIOLO_URL", "https://otra.com/una/direccion/larga/que/se/parte/en/dos/lineas");
  TPreferenciasWin v(almacen, OpcionesPreferencias{true, kPrograma}, nullptr);
  v.Mostrar();
  Bombear();
  HWND d = v.Hwnd();
  ASSERT_EQ(v.Dpi(), 96u);
  RECT a96{};
  GetClientRect(d, &a96);
  for (UINT dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    if (dpi != v.Dpi()) {
      RECT r{};
      GetWindowRect(d, &r);
      SendMessageW(d, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
      Bombear();
    }
    RECT cliente{};
    GetClientRect(d, &cliente);
    const int k = static_cast<int>(dpi / 96);
    EXPECT_NEAR(cliente.right, a96.right * k, 4 * k);
    EXPECT_NEAR(cliente.bottom, a96.bottom * k, 8 * k);
    std::vector<std::pair<HWND, RECT>> controles;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsWindowVisible(c)) controles.emplace_back(c, win32::RectEnPadre(c));
    EXPECT_GE(controles.size(), 15u);
    for (const auto& [c, r] : controles) {
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, cliente.right) << win32::TextoVentana(c).size();
      EXPECT_LE(r.bottom, cliente.bottom);
      for (const auto& [otro, s] : controles) {
        RECT cruce{};
        if (otro != c) {
          EXPECT_FALSE(IntersectRect(&cruce, &r, &s)) << "controls overlap";
        }
      }
    }
    LOGFONTW lf{};
    GetObjectW(
        reinterpret_cast<HFONT>(SendMessageW(Campo(d, Control::Direccion), WM_GETFONT, 0, 0)),
        sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -12 * k);
    const RECT direccion = win32::RectEnPadre(Campo(d, Control::Direccion));
    EXPECT_GE(direccion.right - direccion.left, 320 * k) << "a usual address fits";
  }
}

// What a screen reader is told of a field, read through MSAA as one reads it: named by
// its label (Wine reads no annotations; Windows gives the model's name, the label's words
// without the colon), a box by its own text.
TEST_F(PreferenciasWin, CadaCampoTieneNombreParaElLectorDePantalla) {
  // IID_IAccessible by value: liboleacc and libuuid both define it, and a static link of
  // both fails.
  const IID kIAccessible = {
      0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  TPreferenciasWin v(almacen, OpcionesPreferencias{true, kPrograma}, nullptr);
  v.Mostrar();
  Bombear();
  const struct {
    Control control;
    std::u16string nombre;
  } casos[] = {
      {Control::Direccion, u"Página de la cotización"},
      {Control::Umbral, u"Solo si se mueve al menos (%)"},
      {Control::Niveles, u"o si cruza los precios"},
      {Control::Avisos, u"Avisar en el escritorio cuando cambie un precio"},
      {Control::AjustarRegional, u"Ajustar la configuración regional al iniciar"},
      // Named by its label, not by the value it shows.
      {Control::Periodo, u"Actualizar cada"},
  };
  const std::u16string modelo[] = {u"Página de la cotización", u"Movimiento mínimo en porcentaje",
                                   u"Precios cuyo cruce avisa", u"Actualizar cada"};
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.control));
    IAccessible* a = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Campo(v.Hwnd(), c.control), OBJID_CLIENT, kIAccessible,
                                         reinterpret_cast<void**>(&a)),
              S_OK);
    VARIANT yo{};
    yo.vt = VT_I4;
    yo.lVal = CHILDID_SELF;
    BSTR nombre = nullptr;
    EXPECT_EQ(a->get_accName(yo, &nombre), S_OK);
    const std::u16string leido = win32::U(nombre);
    SysFreeString(nombre);
    a->Release();
    // The label's words (with or without its colon), the box's text, or the model's name.
    const bool esModelo =
        std::find(std::begin(modelo), std::end(modelo), leido) != std::end(modelo);
    EXPECT_TRUE(leido == c.nombre || leido == c.nombre + u":" || esModelo)
        << plataforma::Utf8(leido);
  }
}

}  // namespace
