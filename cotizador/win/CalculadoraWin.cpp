#include "cotizador/win/CalculadoraWin.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

namespace pr = cotizador::nucleo::presentacion;
using win32::Escalar;

namespace {

// A tool window's frame: caption and close button, no resizing; Tab, the arrows and
// Escape go through the controls as in a dialog.
constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kEstiloEx = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The layout at 96 DPI, spaced as the preferences dialog is.
constexpr int kMargen = 11;
constexpr int kSeparacionFilas = 7;
constexpr int kSeparacionColumnas = 8;
constexpr int kAltoCampo = 23;
constexpr int kAnchoCampo = 300;  // "para tener $100 000,00 se venden US$98,04"
constexpr int kAnchoBoton = 75, kAltoBoton = 23;
constexpr int kAltoListaMonedas = 120;
constexpr int kPixelesFuente = 12;

constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

int AltoEnvuelto(HDC hdc, const std::u16string& texto, int ancho) {
  RECT r{0, 0, ancho, 0};
  DrawTextW(hdc, win32::W(texto), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return r.bottom;
}

}  // namespace

TCalculadoraWin::TCalculadoraWin(HWND dueno)
    : dueno_(dueno ? GetAncestor(dueno, GA_ROOT) : nullptr) {
  const std::u16string titulo(pr::kTextosCalculadora.titulo);
  CrearVentana({kClase, GetSysColorBrush(COLOR_3DFACE), nullptr, nullptr, 0}, kEstilo, kEstiloEx,
               win32::W(titulo), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, dueno_);
  if (HICON icono = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"))
    SendMessageW(h_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icono));
  dpi_ = win32::DpiDeVentana(h_);
  anotaciones_ = std::make_unique<win32::AnotacionesAcceso>();
  CrearControles();
  CrearFuentes();
  Mostrar();
}

TCalculadoraWin::~TCalculadoraWin() {
  if (anotaciones_) anotaciones_->Quitar();
  if (h_) DestroyWindow(h_);
}

void TCalculadoraWin::CrearControles() {
  const pr::TextosCalculadora& t = pr::kTextosCalculadora;
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  auto crear = [&](DWORD estiloEx, const wchar_t* clase, DWORD estilo, int id,
                   std::u16string_view texto = {}) {
    const std::u16string s(texto);
    return CreateWindowExW(estiloEx, clase, win32::W(s), WS_CHILD | WS_VISIBLE | estilo, 0, 0, 0, 0,
                           h_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instancia,
                           nullptr);
  };
  auto etiqueta = [&](std::u16string_view texto) {
    return crear(0, WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, -1, texto);
  };
  // Made in the order of Tab, each label right before the field it names.
  etiquetas_[0] = etiqueta(t.importe);
  HWND importe = crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, kIdImporte);
  SendMessageW(importe, EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(win32::W(std::u16string(t.indicacionImporte))));
  anotaciones_->Anotar(importe, t.nombreImporte, t.descripcionImporte);
  etiquetas_[1] = etiqueta(t.moneda);
  HWND moneda = crear(0, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdMoneda);
  for (std::u16string_view m : {t.dolares, t.pesos}) {
    const std::u16string s(m);
    SendMessageW(moneda, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(s)));
  }
  SendMessageW(moneda, CB_SETCURSEL, 0, 0);
  anotaciones_->Anotar(moneda, t.nombreMoneda);
  etiquetas_[2] = etiqueta(t.comprando);
  // Read-only fields rather than labels: Tab and a screen reader reach them, and the
  // figures can be selected and copied.
  HWND comprando =
      crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, kIdComprando);
  anotaciones_->Anotar(comprando, t.nombreComprando);
  etiquetas_[3] = etiqueta(t.vendiendo);
  HWND vendiendo =
      crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, kIdVendiendo);
  anotaciones_->Anotar(vendiendo, t.nombreVendiendo);
  HWND error = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdError);
  ShowWindow(error, SW_HIDE);
  HWND precios = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdPrecios);
  anotaciones_->Anotar(precios, t.nombrePrecios);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, t.cerrar);
}

void TCalculadoraWin::CrearFuentes() {
  fuente_ = win32::Fuente(win32::FamiliaDisponible({u"Segoe UI", u"Tahoma"}), kPixelesFuente, false,
                          dpi_);
  for (HWND c = GetWindow(h_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), FALSE);
}

void TCalculadoraWin::Disponer(const RECT* sugerido) {
  auto e = [&](int v) { return Escalar(v, dpi_); };
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_.Manejador());
  int anchoEtiquetas = 0;
  for (HWND etiqueta : etiquetas_) {
    const std::u16string texto = win32::TextoVentana(etiqueta);
    SIZE s{};
    GetTextExtentPoint32W(hdc, win32::W(texto), static_cast<int>(texto.size()), &s);
    anchoEtiquetas = std::max<int>(anchoEtiquetas, s.cx);
  }
  const int xCampo = e(kMargen) + anchoEtiquetas + e(kSeparacionColumnas);
  const int contenido = anchoEtiquetas + e(kSeparacionColumnas) + e(kAnchoCampo);
  int y = e(kMargen);
  const int ids[] = {kIdImporte, kIdMoneda, kIdComprando, kIdVendiendo};
  for (int i = 0; i < 4; ++i) {
    const bool lista = ids[i] == kIdMoneda;
    MoveWindow(etiquetas_[i], e(kMargen), y, anchoEtiquetas, e(kAltoCampo), FALSE);
    // A drop-down list is given its open height; closed, it is as high as its font.
    MoveWindow(Hijo(ids[i]), xCampo, y, lista ? e(kAnchoCampo) / 2 : e(kAnchoCampo),
               lista ? e(kAltoListaMonedas) : e(kAltoCampo), FALSE);
    int alto = e(kAltoCampo);
    if (lista) {
      const RECT r = win32::RectEnPadre(Hijo(ids[i]));
      alto = std::max<int>(alto, r.bottom - r.top);
    }
    y += alto + e(kSeparacionFilas);
  }
  for (int id : {kIdError, kIdPrecios}) {
    HWND h = Hijo(id);
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) continue;
    const int alto = AltoEnvuelto(hdc, win32::TextoVentana(h), contenido);
    MoveWindow(h, e(kMargen), y, contenido, alto, FALSE);
    y += alto + e(kSeparacionFilas);
  }
  y += e(kMargen) - e(kSeparacionFilas);
  MoveWindow(Hijo(IDCANCEL), e(kMargen) + contenido - e(kAnchoBoton), y, e(kAnchoBoton),
             e(kAltoBoton), FALSE);
  const int anchoCliente = contenido + 2 * e(kMargen);
  const int altoCliente = y + e(kAltoBoton) + e(kMargen);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);

  RECT marco{0, 0, anchoCliente, altoCliente};
  win32::AjustarMarco(marco, kEstilo, kEstiloEx, dpi_);
  int ancho = marco.right - marco.left, alto = marco.bottom - marco.top;
  RECT actual{};
  GetWindowRect(h_, &actual);
  POINT esquina{actual.left, actual.top};
  if (sugerido) {
    esquina = POINT{sugerido->left, sugerido->top};
  } else if (!colocada_) {
    // The first time beside the main window, on its right, kept on its monitor.
    colocada_ = true;
    HMONITOR monitor = dueno_ ? MonitorFromWindow(dueno_, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(monitor, &mi);
    RECT junto = mi.rcWork;
    if (dueno_) GetWindowRect(dueno_, &junto);
    esquina.x = std::clamp<int>(junto.right + e(kMargen), mi.rcWork.left,
                                std::max<int>(mi.rcWork.left, mi.rcWork.right - ancho));
    esquina.y = std::clamp<int>(junto.top, mi.rcWork.top,
                                std::max<int>(mi.rcWork.top, mi.rcWork.bottom - alto));
  }
  SetWindowPos(h_, nullptr, esquina.x, esquina.y, ancho, alto, SWP_NOZORDER | SWP_NOACTIVATE);
  // The system's frame at a DPI may miss (Wine draws every frame at 96 DPI): what counts
  // is the client area.
  RECT cliente{};
  GetClientRect(h_, &cliente);
  if (cliente.right != anchoCliente || cliente.bottom != altoCliente)
    SetWindowPos(h_, nullptr, 0, 0, ancho + anchoCliente - cliente.right,
                 alto + altoCliente - cliente.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(h_, nullptr, TRUE);
}

void TCalculadoraWin::Abrir() {
  Mostrar();
  ShowWindow(h_, IsIconic(h_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(h_);
  HWND importe = Hijo(kIdImporte);
  SetFocus(importe);
  SendMessageW(importe, EM_SETSEL, 0, -1);
}

void TCalculadoraWin::FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                                   const cotizador::nucleo::VistaCiclo::TextosFrescura& frescura) {
  modelo_.FijarPrecios(compra, venta, frescura);
  Mostrar();
}

void TCalculadoraWin::Mostrar() {
  const pr::ResultadoCalculadora r = modelo_.Calcular();
  const bool primera = !colocada_;
  if (!primera && r == mostrado_) return;
  const bool otraDisposicion =
      primera || r.error.empty() != mostrado_.error.empty() || r.precios != mostrado_.precios;
  mostrado_ = r;
  win32::FijarTextoVentana(Hijo(kIdComprando), r.comprando);
  win32::FijarTextoVentana(Hijo(kIdVendiendo), r.vendiendo);
  win32::FijarTextoVentana(Hijo(kIdPrecios), r.precios);
  win32::FijarTextoVentana(Hijo(kIdError), r.error);
  ShowWindow(Hijo(kIdError), r.error.empty() ? SW_HIDE : SW_SHOWNA);
  if (otraDisposicion) Disponer();
  // The colours come with WM_CTLCOLORSTATIC: drawn again.
  for (int id : {kIdComprando, kIdVendiendo, kIdPrecios, kIdError})
    InvalidateRect(Hijo(id), nullptr, TRUE);
}

bool TCalculadoraWin::TraducirTecla(MSG& mensaje) {
  if (!h_ || !IsWindowVisible(h_)) return false;
  if (mensaje.hwnd != h_ && !IsChild(h_, mensaje.hwnd)) return false;
  return IsDialogMessageW(h_, &mensaje) != FALSE;
}

LRESULT TCalculadoraWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND: {
      const int id = LOWORD(w), notificacion = HIWORD(w);
      if (id == IDCANCEL && notificacion == BN_CLICKED) {
        ShowWindow(h_, SW_HIDE);
      } else if (id == kIdImporte && notificacion == EN_CHANGE) {
        modelo_.importe = win32::TextoVentana(Hijo(kIdImporte));
        Mostrar();
      } else if (id == kIdMoneda && notificacion == CBN_SELCHANGE) {
        modelo_.moneda = SendMessageW(Hijo(kIdMoneda), CB_GETCURSEL, 0, 0) == 1
                             ? pr::Moneda::Pesos
                             : pr::Moneda::Dolares;
        Mostrar();
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // The read-only fields and the prices greyed with the window's prices; the refusal in
      // the error colour for this fill.
      HDC hdc = reinterpret_cast<HDC>(w);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(l));
      const COLORREF fondo = GetSysColor(COLOR_3DFACE);
      COLORREF texto = GetSysColor(COLOR_WINDOWTEXT);
      if (id == kIdError)
        texto = Color(
            pr::ColorError((GetRValue(fondo) << 16) | (GetGValue(fondo) << 8) | GetBValue(fondo)));
      else if (mostrado_.vencidos && (id == kIdComprando || id == kIdVendiendo || id == kIdPrecios))
        texto = Color(pr::kColorPrecioVencido);
      SetBkColor(hdc, fondo);
      SetTextColor(hdc, texto);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_DPICHANGED:
      dpi_ = HIWORD(w);
      CrearFuentes();
      Disponer(reinterpret_cast<const RECT*>(l));
      return 0;
    case WM_CLOSE:
      ShowWindow(h_, SW_HIDE);
      return 0;
    case WM_DESTROY:
      if (anotaciones_) anotaciones_->Quitar();
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}
