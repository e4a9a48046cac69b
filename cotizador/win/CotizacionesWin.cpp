/*
 * Shows a list of quotations, one per row, in a window sized to fit its rows exactly. Mostrar
 * turns the states into filas_ and brings the list view up to date cell by cell; the list then
 * asks Procesar for each row's colour and tip, which come from filas_ by row index, so the two
 * must stay in step. Disponer works from measurements of the real controls, and therefore runs
 * after the columns, the font and the rows are set. Closing only hides the window, and Abrir
 * brings it back.
 */
#include "cotizador/win/CotizacionesWin.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/TeclasDialogo.h"

namespace pr = cotizador::nucleo::presentacion;
using win32::Escalar;
using win32::W;

namespace {

// A small fixed frame: caption, close and minimise; the list is as large as its rows.
constexpr DWORD kEstilo =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kEstiloEx = WS_EX_CONTROLPARENT;
constexpr int kIdTabla = 100;
// Sizes before scaling; Disponer passes each through Escalar with the current DPI.
constexpr int kAnchoBoton = 75, kAltoBoton = 23, kEspacio = 7;

constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

}  // namespace

// The DPI is read from the window once it exists and before the controls, whose column widths
// depend on it. The 400 by 200 size is provisional: Disponer replaces it.
TCotizacionesWin::TCotizacionesWin() {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  auto icono = [instancia](int lado) {
    return static_cast<HICON>(
        LoadImageW(instancia, L"MAINICON", IMAGE_ICON, lado, lado, LR_DEFAULTCOLOR));
  };
  // A window of its own, not owned by the main one: it may stay open beside it.
  CrearVentana({kClase, GetSysColorBrush(COLOR_BTNFACE), icono(GetSystemMetrics(SM_CXICON)),
                icono(GetSystemMetrics(SM_CXSMICON)), 0},
               kEstilo, kEstiloEx, W(std::u16string(pr::TextosCotizaciones::kTitulo)),
               CW_USEDEFAULT, CW_USEDEFAULT, 400, 200, nullptr);
  dpi_ = win32::DpiDeVentana(h_);
  CrearControles();
  CrearFuentes();
  Disponer();
  // Tab, Enter and Escape as in a dialog, in the main window's message loop.
  win32::TomarTeclasDeDialogo(h_);
}

TCotizacionesWin::~TCotizacionesWin() {
  win32::SoltarTeclasDeDialogo(h_);
  if (h_) DestroyWindow(h_);
}

void TCotizacionesWin::CrearControles() {
  tabla_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER,
      0, 0, 0, 0, h_, reinterpret_cast<HMENU>(kIdTabla), GetModuleHandleW(nullptr), nullptr);
  // Each row's reason as its tip.
  ListView_SetExtendedListViewStyle(tabla_, LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
  // The columns' titles, alignment and widths come from one table, whose order is also that of
  // `celdas` in each row.
  const auto& columnas = pr::ColumnasCotizaciones();
  for (size_t i = 0; i < columnas.size(); ++i) {
    std::u16string titulo(columnas[i].titulo);
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The first column of a list view is always on the left; it holds the name.
    c.fmt = columnas[i].derecha && i > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    c.cx = Escalar(columnas[i].ancho, dpi_);
    c.pszText = const_cast<wchar_t*>(W(titulo));
    c.iSubItem = static_cast<int>(i);
    SendMessageW(tabla_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
  }
  nota_ = CreateWindowExW(0, WC_STATICW, W(std::u16string(pr::TextosCotizaciones::kNota)),
                          WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, h_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  // As the default button it answers Enter, and its IDCANCEL identifier is the command Escape
  // gives, so both keys end in the same branch of Procesar.
  cerrar_ =
      CreateWindowExW(0, WC_BUTTONW, W(std::u16string(pr::TextosCotizaciones::kCerrar)),
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                      h_, reinterpret_cast<HMENU>(IDCANCEL), GetModuleHandleW(nullptr), nullptr);
}

// Serves both construction and a change of DPI, and needs the three controls already made. The
// column widths are set again from the table, as the list view does not scale them itself.
void TCotizacionesWin::CrearFuentes() {
  fuente_ = win32::Fuente(win32::FamiliaDisponible({u"Tahoma", u"DejaVu Sans"}), 11, false, dpi_);
  for (HWND c : {tabla_, nota_, cerrar_})
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), TRUE);
  const auto& columnas = pr::ColumnasCotizaciones();
  for (size_t i = 0; i < columnas.size(); ++i)
    ListView_SetColumnWidth(tabla_, static_cast<int>(i), Escalar(columnas[i].ancho, dpi_));
}

// Works in order: table width from its columns, table height from its last row, the note's height
// wrapped to the room beside the button, and last the frame around it all. Every step needs the
// one before.
void TCotizacionesWin::Disponer() {
  const int m = Escalar(pr::kMargenCotizaciones, dpi_), e = Escalar(kEspacio, dpi_);
  int ancho = 0;
  for (int i = 0; i < static_cast<int>(pr::ColumnasCotizaciones().size()); ++i)
    ancho += ListView_GetColumnWidth(tabla_, i);
  // The sunken edge on two opposite sides, added to both the width and the height because the
  // table is sized by its outer rectangle.
  const int borde = 2 * GetSystemMetrics(SM_CXEDGE);
  const int anchoTabla = ancho + borde + Escalar(2, dpi_);
  // Laid out tall first, so that the header and the rows have their places; then as tall
  // as its last row (or one row's height with none), which the list view itself measures.
  MoveWindow(tabla_, m, m, anchoTabla, Escalar(600, dpi_), FALSE);
  const int filas = ListView_GetItemCount(tabla_);
  RECT ultima{};
  int abajo = 0;
  if (filas > 0 && ListView_GetItemRect(tabla_, filas - 1, &ultima, LVIR_BOUNDS)) {
    // Row rectangles are in the list's client coordinates, where the header takes the top, so this
    // bottom already includes the header. A bottom of 96 with edges of 4 gives a table 100 high.
    abajo = ultima.bottom;
  } else {
    // With no rows there is nothing to ask the list for, so one row is estimated: a header of 20
    // and text of 13 at 96 DPI give 20 + 13 + 4 = 37.
    RECT cabecera{};
    GetWindowRect(ListView_GetHeader(tabla_), &cabecera);
    HDC medida = GetDC(tabla_);
    HGDIOBJ previa = SelectObject(medida, fuente_.Manejador());
    TEXTMETRICW tm{};
    GetTextMetricsW(medida, &tm);
    SelectObject(medida, previa);
    ReleaseDC(tabla_, medida);
    abajo = cabecera.bottom - cabecera.top + tm.tmHeight + Escalar(4, dpi_);
  }
  const int altoTabla = abajo + borde;
  MoveWindow(tabla_, m, m, anchoTabla, altoTabla, TRUE);
  const int anchoBoton = Escalar(kAnchoBoton, dpi_), altoBoton = Escalar(kAltoBoton, dpi_);
  const int anchoNota = anchoTabla - anchoBoton - e;
  RECT medida{0, 0, anchoNota, 0};
  HDC hdc = GetDC(nota_);
  HGDIOBJ antes = SelectObject(hdc, fuente_.Manejador());
  const std::u16string nota(pr::TextosCotizaciones::kNota);
  // DT_CALCRECT draws nothing: it keeps the width given and sets `bottom` to the height of the
  // wrapped text.
  DrawTextW(hdc, W(nota), -1, &medida, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(hdc, antes);
  ReleaseDC(nota_, hdc);
  const int y = m + altoTabla + e;
  // The lower strip is as high as the taller of the two, and the button rests on its bottom. With
  // a note of 39 and a button of 23, the button starts 16 below the note's top.
  const int altoAbajo = std::max<int>(medida.bottom, altoBoton);
  MoveWindow(nota_, m, y, anchoNota, medida.bottom, TRUE);
  MoveWindow(cerrar_, m + anchoTabla - anchoBoton, y + altoAbajo - altoBoton, anchoBoton, altoBoton,
             TRUE);
  // The client area the layout needs, whatever the frame's reckoning at this DPI.
  const int anchoCliente = 2 * m + anchoTabla, altoCliente = y + altoAbajo + m;
  RECT marco{0, 0, anchoCliente, altoCliente};
  win32::AjustarMarco(marco, kEstilo, kEstiloEx, dpi_);
  SetWindowPos(h_, nullptr, 0, 0, marco.right - marco.left, marco.bottom - marco.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT cliente{};
  // The frame's size was a calculation; the client area obtained is now measured and any
  // difference added to the window once. If 300 were needed and 298 obtained, it grows by 2.
  GetClientRect(h_, &cliente);
  const int dx = anchoCliente - cliente.right, dy = altoCliente - cliente.bottom;
  if (dx != 0 || dy != 0)
    SetWindowPos(h_, nullptr, 0, 0, marco.right - marco.left + dx, marco.bottom - marco.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Rows are reused by position instead of clearing the list, so that the selection and the scroll
// survive a refresh and unchanged cells are not written again.
void TCotizacionesWin::Mostrar(const std::vector<cotizador::nucleo::EstadoCotizacion>& estados) {
  std::vector<pr::FilaCotizaciones> filas = pr::FilasCotizaciones(estados);
  // Compared before filas_ is replaced, since the old count is lost afterwards.
  const bool otrasFilas = filas.size() != filas_.size();
  filas_ = std::move(filas);
  const int hay = ListView_GetItemCount(tabla_);
  // From the end, so that the remaining indices do not shift. Going from 5 rows to 3 deletes index
  // 4 and then 3.
  for (int i = hay; i > static_cast<int>(filas_.size()); --i) ListView_DeleteItem(tabla_, i - 1);
  for (int i = 0; i < static_cast<int>(filas_.size()); ++i) {
    // A new row enters with an empty first cell; the loop below fills it like any other.
    if (i >= hay) {
      LVITEMW nuevo{};
      nuevo.mask = LVIF_TEXT;
      nuevo.iItem = i;
      nuevo.pszText = const_cast<wchar_t*>(L"");
      SendMessageW(tabla_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&nuevo));
    }
    for (size_t c = 0; c < filas_[i].celdas.size(); ++c) {
      if (Celda(i, static_cast<int>(c)) == filas_[i].celdas[c]) continue;
      LVITEMW celda{};
      celda.iSubItem = static_cast<int>(c);
      celda.pszText = const_cast<wchar_t*>(W(filas_[i].celdas[c]));
      SendMessageW(tabla_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&celda));
    }
  }
  // A colour may change with the same texts: the rows are drawn again.
  InvalidateRect(tabla_, nullptr, FALSE);
  // The height depends on the number of rows, so new texts alone do not resize the window.
  if (otrasFilas) Disponer();
}

void TCotizacionesWin::Abrir() {
  // Placed only on the first opening; later ones leave the window where the user moved it.
  if (!centrado_) {
    centrado_ = true;
    // Where a new window goes on the screen the main window is on.
    RECT r{};
    GetWindowRect(h_, &r);
    HMONITOR monitor = MonitorFromWindow(h_, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
      const RECT& a = info.rcWork;
      // Centred across the work area, with a third of the spare height above. A 600 by 320 window
      // in a 1920 by 1040 area at the origin goes to x = 660, y = 240.
      const int x = a.left + (a.right - a.left - (r.right - r.left)) / 2;
      const int y = a.top + (a.bottom - a.top - (r.bottom - r.top)) / 3;
      SetWindowPos(h_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowWindow(h_, IsIconic(h_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(h_);
  SetFocus(tabla_);
  UpdateWindow(h_);
}

// Reads the text from the control and not from filas_, which is what lets Mostrar tell which cells
// differ. The buffer holds 511 characters and the terminator.
std::u16string TCotizacionesWin::Celda(int fila, int columna) const {
  wchar_t texto[512] = {};
  LVITEMW item{};
  item.iSubItem = columna;
  item.pszText = texto;
  item.cchTextMax = static_cast<int>(std::size(texto));
  SendMessageW(tabla_, LVM_GETITEMTEXTW, fila, reinterpret_cast<LPARAM>(&item));
  return win32::U(texto);
}

// An index outside filas_ gives black; TipFila likewise gives an empty text, so neither indexes
// past the rows.
COLORREF TCotizacionesWin::ColorFila(int fila) const {
  return fila >= 0 && fila < static_cast<int>(filas_.size()) ? Color(filas_[fila].color)
                                                             : RGB(0, 0, 0);
}

std::u16string TCotizacionesWin::TipFila(int fila) const {
  return fila >= 0 && fila < static_cast<int>(filas_.size()) ? filas_[fila].tooltip
                                                             : std::u16string();
}

LRESULT TCotizacionesWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL) {  // the button, or Escape through the dialog keys
        // Sent on as WM_CLOSE so that the button, Escape and the caption's cross share one way of
        // closing.
        SendMessageW(h_, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(l);
      if (n->hwndFrom != tabla_) break;
      if (n->code == NM_CUSTOMDRAW) {
        auto* d = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
        // The list announces each item's painting only if asked at this stage; without this answer
        // the rows would keep the default colour.
        if (d->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (d->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          // At the item stage dwItemSpec is the row's index. The list still draws the row itself,
          // with the colour left here.
          d->clrText = ColorFila(static_cast<int>(d->nmcd.dwItemSpec));
          return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
      }
      if (n->code == LVN_GETINFOTIPW) {
        auto* t = reinterpret_cast<NMLVGETINFOTIPW*>(l);
        const std::u16string tip = TipFila(t->iItem);
        if (t->pszText && t->cchTextMax > 0) {
          // One place is kept for the terminator: with room for 8, a tip of 10 characters is cut
          // to 7 and the null goes at index 7.
          const size_t n = std::min<size_t>(tip.size(), static_cast<size_t>(t->cchTextMax) - 1);
          std::copy_n(tip.data(), n, reinterpret_cast<char16_t*>(t->pszText));
          t->pszText[n] = L'\0';
        }
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      ShowWindow(h_, SW_HIDE);
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(w);
      CrearFuentes();
      const auto* r = reinterpret_cast<const RECT*>(l);
      // Takes the position Windows proposes for the new DPI. The size is provisional, as Disponer
      // then computes it from the rescaled font and columns without moving the window.
      SetWindowPos(h_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Disponer();
      return 0;
    }
  }
  return Ventana::Procesar(mensaje, w, l);
}
