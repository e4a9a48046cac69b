/*
 * Shows a small modeless window that converts an amount between dollars and pesos, leaving the
 * arithmetic and the texts to modelo_. An edit, a currency choice or new prices change modelo_ and
 * then call Mostrar, which recalculates, compares the result with mostrado_ and writes it to the
 * controls. Disponer measures the texts and places everything, and runs again only when the layout
 * may differ or the DPI changes. The constructor's order matters: controls, then the font they are
 * measured with, then the first Mostrar. Closing hides the window, so the amount typed is still
 * there next time.
 */
#include "cotizador/win/CalculadoraWin.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "win32/Dialogo.h"
#include "win32/TeclasDialogo.h"

namespace pr = cotizador::nucleo::presentacion;
using win32::AltoEnvuelto;
using win32::Escalar;

namespace {

constexpr DWORD kEstilo = win32::kEstiloDialogo;
constexpr DWORD kEstiloEx = win32::kEstiloExDialogo;
constexpr win32::EspaciadoDialogo k = win32::kDialogo;
constexpr int kAnchoCampo = 300;  // "para tener $100 000,00 se venden US$98,04"
// Height of the currency list when dropped down; like the width above, it is scaled by Escalar
// before use.
constexpr int kAltoListaMonedas = 120;

// The model's colours and COLORREF pack their bytes differently, so the channels are taken apart
// and put together again with RGB.
constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

}  // namespace

// An owner has to be a top-level window, so a child passed as `dueno` is replaced by its root.
// With a null owner the window simply has none.
TCalculadoraWin::TCalculadoraWin(HWND dueno)
    : dueno_(dueno ? GetAncestor(dueno, GA_ROOT) : nullptr) {
  const std::u16string titulo(pr::kTextosCalculadora.titulo);
  CrearVentana({kClase, GetSysColorBrush(COLOR_3DFACE), nullptr, nullptr, 0}, kEstilo, kEstiloEx,
               win32::W(titulo), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, dueno_);
  if (HICON icono = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"))
    SendMessageW(h_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icono));
  dpi_ = win32::DpiDeVentana(h_);
  // Made before CrearControles, which calls Anotar through this pointer as it creates the
  // controls.
  anotaciones_ = std::make_unique<win32::AnotacionesAcceso>();
  CrearControles();
  CrearFuentes();
  Mostrar();
  // Tab, Enter and Escape as in a dialog, in the main window's message loop.
  win32::TomarTeclasDeDialogo(h_);
}

// The annotations go while the controls they refer to still exist. DestroyWindow is called here,
// with the members still alive, because it sends WM_DESTROY to this class's Procesar, which uses
// anotaciones_.
TCalculadoraWin::~TCalculadoraWin() {
  win32::SoltarTeclasDeDialogo(h_);
  if (anotaciones_) anotaciones_->Quitar();
  if (h_) DestroyWindow(h_);
}

void TCalculadoraWin::CrearControles() {
  const pr::TextosCalculadora& t = pr::kTextosCalculadora;
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  // Controls are born with no size or place; Disponer gives them both. For a child window the menu
  // argument carries its identifier, widened through INT_PTR to the size of a handle. Labels share
  // the id -1, so they are reached through etiquetas_ and not through Hijo.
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
  // The order is a contract with Procesar, which reads index 1 as pesos and anything else as
  // dollars.
  for (std::u16string_view m : {t.dolares, t.pesos}) {
    const std::u16string s(m);
    SendMessageW(moneda, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(s)));
  }
  // Choosing by message sends no CBN_SELCHANGE, so modelo_ does not hear of it: the model's
  // initial currency has to be the one at index 0.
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
  // Hidden until there is a refusal to show; Disponer leaves no room for it meanwhile.
  HWND error = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdError);
  ShowWindow(error, SW_HIDE);
  HWND precios = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdPrecios);
  anotaciones_->Anotar(precios, t.nombrePrecios);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, t.cerrar);
}

// Walks the child windows rather than the identifiers, so that the labels get the font too.
// Nothing is redrawn here, since a call to Disponer follows both at construction and on a DPI
// change.
void TCalculadoraWin::CrearFuentes() {
  fuente_ = win32::Fuente(win32::FamiliaDisponible({u"Segoe UI", u"Tahoma"}), k.pixelesFuente,
                          false, dpi_);
  for (HWND c = GetWindow(h_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), FALSE);
}

// Stacks the rows from the top, with `y` as the running position, and derives the client size from
// where it ends. The labels' column is as wide as the longest label in the current font.
// `sugerido` is the rectangle Windows proposes on a DPI change, null otherwise.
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
  const int xCampo = e(k.margen) + anchoEtiquetas + e(k.separacionColumnas);
  const int contenido = anchoEtiquetas + e(k.separacionColumnas) + e(kAnchoCampo);
  int y = e(k.margen);
  const int ids[] = {kIdImporte, kIdMoneda, kIdComprando, kIdVendiendo};
  for (int i = 0; i < 4; ++i) {
    const bool lista = ids[i] == kIdMoneda;
    MoveWindow(etiquetas_[i], e(k.margen), y, anchoEtiquetas, e(k.altoCampo), FALSE);
    // A drop-down list is given its open height; closed, it is as high as its font.
    MoveWindow(Hijo(ids[i]), xCampo, y, lista ? e(kAnchoCampo) / 2 : e(kAnchoCampo),
               lista ? e(kAltoListaMonedas) : e(k.altoCampo), FALSE);
    // The closed list chooses its own height from the font, so it is read back after the move; the
    // row takes the greater of that and a field's height, and the next row cannot overlap it.
    int alto = e(k.altoCampo);
    if (lista) {
      const RECT r = win32::RectEnPadre(Hijo(ids[i]));
      alto = std::max<int>(alto, r.bottom - r.top);
    }
    y += alto + e(k.separacionFilas);
  }
  for (int id : {kIdError, kIdPrecios}) {
    HWND h = Hijo(id);
    // The style bit is tested and not IsWindowVisible, which also asks about the parent: during
    // the first layout the window is still hidden and both texts would be skipped.
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) continue;
    const int alto = AltoEnvuelto(hdc, win32::TextoVentana(h), contenido);
    MoveWindow(h, e(k.margen), y, contenido, alto, FALSE);
    y += alto + e(k.separacionFilas);
  }
  // The last row already added a row gap; it is exchanged for a margin. With a gap of 6 and a
  // margin of 10, `y` moves 4 further.
  y += e(k.margen) - e(k.separacionFilas);
  MoveWindow(Hijo(IDCANCEL), e(k.margen) + contenido - e(k.anchoBoton), y, e(k.anchoBoton),
             e(k.altoBoton), FALSE);
  const int anchoCliente = contenido + 2 * e(k.margen);
  const int altoCliente = y + e(k.altoBoton) + e(k.margen);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);

  // The first time beside the main window, on its right, kept on its monitor.
  win32::ColocarDialogo(h_, dueno_, SIZE{anchoCliente, altoCliente}, dpi_, sugerido, colocada_,
                        win32::Junto::ALaDerecha, e(k.margen));
}

// A minimised window needs SW_RESTORE, as SW_SHOW would leave it minimised. Selecting the whole
// amount lets the next key replace it.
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

// Until colocada_ is true the shortcut is not taken, so the first call always lays out and places
// the window. After that an equal result returns without touching the controls, which keeps a
// selection in the result fields.
void TCalculadoraWin::Mostrar() {
  const pr::ResultadoCalculadora r = modelo_.Calcular();
  const bool primera = !colocada_;
  if (!primera && r == mostrado_) return;
  // Only the error's appearing or going and a new prices text count here; the two result fields
  // have a fixed size.
  const bool otraDisposicion =
      primera || r.error.empty() != mostrado_.error.empty() || r.precios != mostrado_.precios;
  // Stored before the controls change, because painting them asks WM_CTLCOLORSTATIC, which reads
  // `vencidos` from it.
  mostrado_ = r;
  win32::FijarTextoVentana(Hijo(kIdComprando), r.comprando);
  win32::FijarTextoVentana(Hijo(kIdVendiendo), r.vendiendo);
  win32::FijarTextoVentana(Hijo(kIdPrecios), r.precios);
  win32::FijarTextoVentana(Hijo(kIdError), r.error);
  // Before Disponer, which reserves a row only for what is marked visible. SW_SHOWNA leaves the
  // focus in the amount while the user types.
  ShowWindow(Hijo(kIdError), r.error.empty() ? SW_HIDE : SW_SHOWNA);
  if (otraDisposicion) Disponer();
  // The colours come with WM_CTLCOLORSTATIC: drawn again.
  for (int id : {kIdComprando, kIdVendiendo, kIdPrecios, kIdError})
    InvalidateRect(Hijo(id), nullptr, TRUE);
}

LRESULT TCalculadoraWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND: {
      const int id = LOWORD(w), notificacion = HIWORD(w);
      if (id == IDCANCEL && notificacion == BN_CLICKED) {
        ShowWindow(h_, SW_HIDE);
      } else if (id == kIdImporte && notificacion == EN_CHANGE) {
        // Only the amount's EN_CHANGE is heeded: the result fields send it as well when Mostrar
        // writes to them, and answering those would call Mostrar from within itself.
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
      // COLORREF keeps red in the low byte, while ColorError is given red in the high one. A fill
      // of RGB(212, 208, 200) is 0x00C8D0D4 and is passed as 0xD4D0C8.
      if (id == kIdError)
        texto = Color(
            pr::ColorError((GetRValue(fondo) << 16) | (GetGValue(fondo) << 8) | GetBValue(fondo)));
      else if (mostrado_.vencidos && (id == kIdComprando || id == kIdVendiendo || id == kIdPrecios))
        texto = Color(pr::kColorPrecioVencido);
      SetBkColor(hdc, fondo);
      SetTextColor(hdc, texto);
      // The brush paints what the text does not cover and so matches SetBkColor. It belongs to the
      // system and is not to be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_DPICHANGED:
      dpi_ = HIWORD(w);
      CrearFuentes();
      Disponer(reinterpret_cast<const RECT*>(l));
      return 0;
    // Handled here because the default answer to WM_CLOSE destroys the window.
    case WM_CLOSE:
      ShowWindow(h_, SW_HIDE);
      return 0;
    // Also reached when the owner is destroyed and takes this window with it; the child controls
    // still exist at this point.
    case WM_DESTROY:
      if (anotaciones_) anotaciones_->Quitar();
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}
