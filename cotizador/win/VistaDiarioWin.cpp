/*
 * Draws a scrolling, selectable text view over a row index and exposes its text to screen readers.
 * Messages enter at Procesar; scrolling and text changes settle the first visible row and
 * invalidate the window, and Pintar then asks Distribuir for the pieces from that row down.
 * Distribuir wraps a piece with the current font and width, keeps the result and reports its row
 * count to the index, so totals can shift as pieces are measured. The scroll range is therefore
 * computed after the tail is wrapped, and kept layouts are dropped whenever font, width, journal
 * or piece numbering changes. The accessible object is reference counted apart from the window and
 * is cut loose from it on WM_DESTROY.
 */
#include "cotizador/win/VistaDiarioWin.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

namespace pr = cotizador::nucleo::presentacion;
using cotizador::nucleo::Diario;

namespace {

// Pieces kept wrapped for the next paints: a few screens' worth.
constexpr size_t kDistribucionesGuardadas = 256;

// COLORREF keeps red in its lowest byte, so the colour is rebuilt from its three parts.
constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

// wchar_t is 16 bits wide on Windows, like char16_t, so the text is handed to GDI without a copy.
// The pointer holds only while the string is alive and unchanged.
const wchar_t* Desde(const std::u16string& t, size_t desde) {
  return reinterpret_cast<const wchar_t*>(t.data() + desde);
}

// The box has no child elements, so the one valid target is the object itself; callers answer
// E_INVALIDARG for the rest.
bool EsYo(const VARIANT& hijo) {
  return hijo.vt == VT_I4 && hijo.lVal == CHILDID_SELF;
}

// The length is passed explicitly, so the view needs no terminator. Empty text still gives an
// allocated BSTR, so a null result means that memory ran out. The receiver frees it.
BSTR Bstr(std::u16string_view t) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), static_cast<UINT>(t.size()));
}

}  // namespace

// What a screen reader gets of the box: one read-only text named as on Linux, whose value
// is the whole journal. Where, what and how it moves is the system's standard object for
// the window; this one adds the text. A reader may keep it after the box has gone: it then
// answers that it is no longer there.
class TVistaDiarioWin::Accesible final : public IAccessible {
 public:
  Accesible(TVistaDiarioWin* vista, HWND h) : vista_(vista) {
    // On failure base_ is left null, and the forwarding methods below then answer E_NOTIMPL
    // instead of calling through it.
    if (FAILED(CreateStdAccessibleObject(h, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&base_))))
      base_ = nullptr;
  }
  // Called before the box gives up its own reference, because a reader's references can keep this
  // object alive after the window; from then on vista_ must not be followed.
  void Soltar() { vista_ = nullptr; }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** p) override {
    if (!p) return E_POINTER;
    // IAccessible derives from IDispatch, and that from IUnknown, so one pointer serves all three
    // and a client comparing IUnknown pointers sees a single object.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *p = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *p = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&cuenta_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because cuenta_ can no longer be read once the object has
    // deleted itself.
    const LONG n = InterlockedDecrement(&cuenta_);
    if (n == 0) {
      if (base_) base_->Release();
      delete this;
    }
    return static_cast<ULONG>(n);
  }

  // ---- IDispatch: the standard object's ----
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return base_ ? base_->GetTypeInfoCount(n) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** t) override {
    return base_ ? base_->GetTypeInfo(i, lcid, t) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* nombres, UINT n, LCID lcid,
                                          DISPID* ids) override {
    return base_ ? base_->GetIDsOfNames(iid, nombres, n, lcid, ids) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD banderas,
                                   DISPPARAMS* parametros, VARIANT* resultado, EXCEPINFO* excepcion,
                                   UINT* error) override {
    return base_ ? base_->Invoke(id, iid, lcid, banderas, parametros, resultado, excepcion, error)
                 : E_NOTIMPL;
  }

  // ---- What the box adds ----
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT hijo, BSTR* r) override {
    return Texto(hijo, r, pr::kNombres.diario);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT hijo, BSTR* r) override {
    return Texto(hijo, r, pr::kNombres.descripcionDiario);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT hijo, BSTR* r) override {
    // Checked here as well as in Texto, since the argument of the call below follows vista_ before
    // Texto gets to run.
    if (!vista_) return RPC_E_DISCONNECTED;
    return Texto(hijo, r, vista_->TextoAccesible());
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT hijo, VARIANT* r) override {
    if (!r) return E_POINTER;
    if (!vista_) return RPC_E_DISCONNECTED;
    if (!EsYo(hijo)) return E_INVALIDARG;
    r->vt = VT_I4;
    r->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT hijo, VARIANT* r) override {
    if (!r) return E_POINTER;
    if (!vista_) return RPC_E_DISCONNECTED;
    if (!EsYo(hijo)) return E_INVALIDARG;
    LONG estado = 0;
    // The caller's VARIANT doubles as scratch space for the standard object's answer. If that call
    // fails or gives another type, the state starts from 0 and still carries the two flags added
    // below.
    if (base_ && SUCCEEDED(base_->get_accState(hijo, r)) && r->vt == VT_I4) estado = r->lVal;
    r->vt = VT_I4;
    r->lVal = estado | STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
    return S_OK;
  }
  // The scroll bar is the box's business; what there is to read is the text.
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
    if (!n) return E_POINTER;
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** r) override {
    if (r) *r = nullptr;
    // Agrees with the child count of 0: no child id can name anything.
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // ---- The rest: the standard object's ----
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** r) override {
    return base_ ? base_->get_accParent(r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT hijo, BSTR* r) override {
    return base_ ? base_->get_accHelp(hijo, r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* archivo, VARIANT hijo, LONG* tema) override {
    return base_ ? base_->get_accHelpTopic(archivo, hijo, tema) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT hijo, BSTR* r) override {
    return base_ ? base_->get_accKeyboardShortcut(hijo, r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* r) override {
    return base_ ? base_->get_accFocus(r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* r) override {
    return base_ ? base_->get_accSelection(r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT hijo, BSTR* r) override {
    return base_ ? base_->get_accDefaultAction(hijo, r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG banderas, VARIANT hijo) override {
    return base_ ? base_->accSelect(banderas, hijo) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* ancho, LONG* alto,
                                        VARIANT hijo) override {
    return base_ ? base_->accLocation(x, y, ancho, alto, hijo) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG hacia, VARIANT desde, VARIANT* r) override {
    return base_ ? base_->accNavigate(hacia, desde, r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* r) override {
    return base_ ? base_->accHitTest(x, y, r) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT hijo) override {
    return base_ ? base_->accDoDefaultAction(hijo) : E_NOTIMPL;
  }

 private:
  // Private, so the object can't live on the stack or be deleted from outside; it ends through
  // Release.
  ~Accesible() = default;

  // Shared path of the text properties. The result is nulled before the other checks, so a caller
  // that ignores the error code doesn't free a stray pointer.
  HRESULT Texto(const VARIANT& hijo, BSTR* r, std::u16string_view texto) const {
    if (!r) return E_POINTER;
    *r = nullptr;
    if (!vista_) return RPC_E_DISCONNECTED;
    if (!EsYo(hijo)) return E_INVALIDARG;
    *r = Bstr(texto);
    return *r ? S_OK : E_OUTOFMEMORY;
  }

  // Starts at 1 for the creator: the box holds that reference in accesible_ until WM_DESTROY.
  LONG cuenta_ = 1;
  // Not owned; null once the window is gone.
  TVistaDiarioWin* vista_;
  IAccessible* base_ = nullptr;
};

TVistaDiarioWin::~TVistaDiarioWin() {
  // Done in this destructor because virtual calls still reach this class's Procesar here, and its
  // members still exist while WM_DESTROY is handled.
  if (h_) DestroyWindow(h_);
}

void TVistaDiarioWin::Crear(HWND padre) {
  // No WS_TABSTOP: Tab passes it by, as it passed the read-only text box before it.
  CrearVentana({L"CambioloDiario", nullptr, nullptr, nullptr, 0},
               WS_CHILD | WS_VISIBLE | WS_VSCROLL, WS_EX_CLIENTEDGE, L"", 0, 0, 0, 0, padre);
  // The window is created with no size and gets one from Mover. AnchoUtil and FilasEnVista never
  // go below 1, so the range can be computed already.
  ActualizarRango();
}

void TVistaDiarioWin::Mover(const RECT& r) {
  MoveWindow(h_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TVistaDiarioWin::FijarFuente(HFONT fuente) {
  // The handle is borrowed: it is selected and returned by WM_GETFONT but not deleted here, so it
  // must stay valid while the box uses it.
  fuente_ = fuente;
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_ ? fuente_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);
  // Kept at 1 or more because FilasEnVista and LineaEn divide by it.
  alto_ = std::max(1, static_cast<int>(tm.tmHeight));
  // Rows wrapped with another font no longer hold.
  indice_.OlvidarFilas();
  OlvidarDistribuciones();
  if (indice_.Actual())
    IrAlFinal();
  else
    ActualizarRango();
}

void TVistaDiarioWin::Mostrar(const Diario& diario) {
  indice_.Mostrar(diario);
  OlvidarDistribuciones();
  CambioDeTexto();
  IrAlFinal();
}

void TVistaDiarioWin::Agregado(const Diario& diario) {
  // Journals are told apart by address. One that isn't being shown is loaded whole, since adding
  // to the index makes sense only for the journal it already follows.
  if (indice_.Actual() != &diario) return Mostrar(diario);
  indice_.Agregado(diario);
  OlvidarDistribuciones();
  CambioDeTexto();
  IrAlFinal();
}

void TVistaDiarioWin::CambioDeTexto() {
  // Marked stale before the event below goes out, so a reader that asks for the value in response
  // gets the new text.
  textoAccesibleAlDia_ = false;
  // Swapping with an empty string gives the memory back, which clear() need not do; the text can
  // be as large as the whole journal.
  std::u16string().swap(textoAccesible_);
  // The journal only grows at its end: a screen reader is told the value changed.
  if (h_) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, h_, OBJID_CLIENT, CHILDID_SELF);
}

// Built on the first request after a change, so journals no reader asks about cost nothing. The
// reference is good until CambioDeTexto empties the string.
const std::u16string& TVistaDiarioWin::TextoAccesible() const {
  if (!textoAccesibleAlDia_) {
    textoAccesible_ = indice_.TextoEntero(u"\r\n");
    textoAccesibleAlDia_ = true;
  }
  return textoAccesible_;
}

std::u16string TVistaDiarioWin::TextoSeleccionado() const {
  return indice_.TextoSeleccionado(u"\r\n");
}

void TVistaDiarioWin::Copiar() {
  if (!indice_.HaySeleccion()) return;
  // The text is built before the clipboard is opened, which keeps the time other programs are shut
  // out of it short.
  const std::u16string texto = TextoSeleccionado();
  if (!OpenClipboard(h_)) return;
  EmptyClipboard();
  // Counts the closing null that CF_UNICODETEXT requires: three characters take (3 + 1) * 2 = 8
  // bytes.
  const size_t bytes = (texto.size() + 1) * sizeof(char16_t);
  if (HGLOBAL memoria = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(memoria)) {
      std::memcpy(p, texto.c_str(), bytes);
      GlobalUnlock(memoria);
      // The clipboard owns the memory once it takes it.
      if (!SetClipboardData(CF_UNICODETEXT, memoria)) GlobalFree(memoria);
    } else {
      GlobalFree(memoria);
    }
  }
  CloseClipboard();
}

void TVistaDiarioWin::SeleccionarTodo() {
  if (!indice_.Actual()) return;
  // Reads in the earlier lines first, so that the selection is not made over just the part known
  // so far.
  ConocerMas(true);
  indice_.SeleccionarTodo();
  InvalidateRect(h_, nullptr, FALSE);
}

// ---- Rows ----

int TVistaDiarioWin::Margen() const {
  return win32::Escalar(pr::kMargenDiario, win32::DpiDeVentana(h_));
}

int TVistaDiarioWin::AnchoUtil() const {
  RECT r{};
  GetClientRect(h_, &r);
  // The margin is taken from both sides: a client area 400 pixels wide with a margin of 4 wraps at
  // 392. The floor of 1 covers a window narrower than its margins.
  return std::max(1, static_cast<int>(r.right) - 2 * Margen());
}

size_t TVistaDiarioWin::FilasEnVista() const {
  RECT r{};
  GetClientRect(h_, &r);
  // Counts whole rows only: a height of 210 with margins of 5 and rows of 16 gives 200 / 16 = 12.
  return static_cast<size_t>(std::max(1, (static_cast<int>(r.bottom) - 2 * Margen()) / alto_));
}

void TVistaDiarioWin::SeguirAncho() {
  const int ancho = AnchoUtil();
  if (ancho == ancho_) return;
  // Rows wrapped at another width no longer hold.
  ancho_ = ancho;
  indice_.OlvidarFilas();
  OlvidarDistribuciones();
}

// Entries are keyed by piece number and depend on text, font and width, so a change in any of
// these has to come through here. References obtained from Distribuir die with it.
void TVistaDiarioWin::OlvidarDistribuciones() {
  distribuciones_.clear();
}

const TVistaDiarioWin::Distribucion& TVistaDiarioWin::Distribuir(size_t tramo) {
  // The width is checked before the lookup, or a layout wrapped for the previous width could be
  // returned.
  SeguirAncho();
  if (auto it = distribuciones_.find(tramo); it != distribuciones_.end()) return it->second;
  // A full store is emptied at once rather than entry by entry. The reference returned by an
  // earlier call is then gone, so callers finish with one piece before asking for the next.
  if (distribuciones_.size() >= kDistribucionesGuardadas) distribuciones_.clear();
  Distribucion d;
  d.texto = indice_.TextoTramo(tramo);
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_ ? fuente_ : GetStockObject(DEFAULT_GUI_FONT));
  d.filas = pr::PartirEnFilas(d.texto, [&](size_t desde) {
    INT caben = 0;
    SIZE medida{};
    // Gives how many characters from `desde` on fit in ancho_ pixels; PartirEnFilas uses that
    // answer to place the row starts.
    GetTextExtentExPointW(hdc, Desde(d.texto, desde), static_cast<int>(d.texto.size() - desde),
                          ancho_, &caben, nullptr, &medida);
    return static_cast<size_t>(std::max(0, caben));
  });
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);
  // Hands the measured row count to the index. Filas() and the last position may change as a
  // result, which is why Pintar compares the count around each call.
  indice_.AnotarFilas(tramo, d.filas.size());
  return distribuciones_.emplace(tramo, std::move(d)).first->second;
}

void TVistaDiarioWin::ActualizarRango() {
  // The pieces at the end are wrapped, so that the last position shows the newest line
  // whole at the bottom.
  const size_t vista = FilasEnVista();
  size_t vistas = 0;
  // Walks back from the last piece until a view is filled. With 12 rows in view and final pieces
  // of 5, 4 and 6 rows, it stops after three, at 15. `t` is one past the piece, so the unsigned
  // count can end at 0.
  for (size_t t = indice_.Tramos(); t > 0 && vistas < vista; --t)
    vistas += Distribuir(t - 1).filas.size();
  maximo_ = indice_.UltimaPosicion(vista);
  // A shorter text or a taller window may leave the old position past the end.
  primera_ = std::min(primera_, maximo_);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  // The bar stays, disabled while all is in sight, so the rows' width never changes with it.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // nMax is the last row, not the row count, and an empty index gives 0. Windows lets the thumb
  // reach nMax - nPage + 1: with 100 rows and 12 in view, 99 - 12 + 1 = 88.
  si.nMax = static_cast<int>(std::min<size_t>(std::max<size_t>(indice_.Filas(), 1) - 1, INT_MAX));
  si.nPage = static_cast<UINT>(std::min<size_t>(vista, INT_MAX));
  si.nPos = static_cast<int>(std::min<size_t>(primera_, INT_MAX));
  SetScrollInfo(h_, SB_VERT, &si, TRUE);
}

void TVistaDiarioWin::IrAlFinal() {
  // Has to come first: it wraps the tail, and the last position is then read from measured rows.
  ActualizarRango();
  Desplazar(static_cast<long long>(indice_.UltimaPosicion(FilasEnVista())));
  // Needed although Desplazar invalidates too, since that returns early when the position is
  // unchanged, while the text may have changed.
  InvalidateRect(h_, nullptr, FALSE);
}

// The row is signed so that callers can subtract freely: a page of 12 up from row 2 asks for -10
// and lands on 0.
void TVistaDiarioWin::Desplazar(long long fila) {
  const long long ultima = static_cast<long long>(indice_.UltimaPosicion(FilasEnVista()));
  const size_t nueva = static_cast<size_t>(std::clamp(fila, 0LL, ultima));
  if (nueva == primera_) return;
  primera_ = nueva;
  SetScrollPos(h_, SB_VERT, static_cast<int>(std::min<size_t>(primera_, INT_MAX)), TRUE);
  InvalidateRect(h_, nullptr, FALSE);
}

size_t TVistaDiarioWin::ConocerMas(bool todas) {
  const size_t nuevos = indice_.ConocerMas(todas);
  if (nuevos == 0) return 0;
  // The pieces wrapped are numbered anew; the rows in sight stay in sight.
  OlvidarDistribuciones();
  // Rows added in front push the visible ones down by as many: with 500 new rows, what was row 0
  // is now row 500. This precedes ActualizarRango, which limits the position to the new range.
  primera_ += nuevos;
  ActualizarRango();
  InvalidateRect(h_, nullptr, FALSE);
  return nuevos;
}

void TVistaDiarioWin::AlLlegarArriba(bool todas) {
  // Does nothing unless the view is at the very top and earlier lines remain to be read.
  if (primera_ != 0 || indice_.Entero()) return;
  ConocerMas(todas);
  // ConocerMas has just moved primera_ down to hold the view still, so a request for the real top
  // has to scroll again.
  if (todas) Desplazar(0);
}

std::optional<size_t> TVistaDiarioWin::LineaEn(int y) const {
  if (indice_.Tramos() == 0) return std::nullopt;
  // Points in the top margin count as the first row. With a margin of 4 and rows of 16, y = 40
  // gives 36 / 16 = 2, the third row in view.
  const int fila = std::max(0, y - Margen()) / alto_;
  return indice_.LineaEnFila(primera_ + static_cast<size_t>(fila));
}

// ---- Drawing ----

void TVistaDiarioWin::Pintar(HDC destino, const RECT& cliente) {
  const int ancho = cliente.right, alto = cliente.bottom;
  if (ancho <= 0 || alto <= 0) return;
  // Drawn into a bitmap, then shown at once: a scroll repaints the whole box, unflickering.
  HDC hdc = CreateCompatibleDC(destino);
  HBITMAP mapa = CreateCompatibleBitmap(destino, ancho, alto);
  HGDIOBJ mapaAntes = SelectObject(hdc, mapa);
  HBRUSH fondo = CreateSolidBrush(Color(pr::kFondo));
  FillRect(hdc, &cliente, fondo);
  DeleteObject(fondo);
  bool cambiaron = false;
  if (indice_.Tramos() > 0) {
    HGDIOBJ fuenteAntes = SelectObject(hdc, fuente_ ? fuente_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    const size_t tramos = indice_.Tramos();
    // The first visible row may lie inside a wrapped piece: u.tramo is the piece and u.fila the
    // row in it to start from. Later pieces start at their row 0.
    const pr::IndiceDiario::Ubicacion u = indice_.Ubicar(primera_);
    const int margen = Margen();
    int y = margen;
    for (size_t t = u.tramo; t < tramos && y < alto; ++t) {
      const size_t filasAntes = indice_.Filas();
      const Distribucion& d = Distribuir(t);
      cambiaron = cambiaron || filasAntes != indice_.Filas();
      // Selection goes by line, so each piece of a selected line is highlighted.
      const bool elegida = indice_.Elegida(indice_.LineaDeTramo(t).linea);
      SetTextColor(hdc, elegida ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Color(pr::kColorTexto));
      for (size_t k = t == u.tramo ? u.fila : 0; k < d.filas.size() && y < alto; ++k) {
        const size_t desde = d.filas[k];
        // A row ends where the next begins, and the last at the end of the text: starts 0, 40 and
        // 80 in 100 characters give 0-40, 40-80 and 80-100.
        const size_t hasta = k + 1 < d.filas.size() ? d.filas[k + 1] : d.texto.size();
        if (elegida) {
          const RECT fila{0, y, ancho, y + alto_};
          FillRect(hdc, &fila, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        ExtTextOutW(hdc, margen, y, 0, nullptr, Desde(d.texto, desde),
                    static_cast<UINT>(hasta - desde), nullptr);
        y += alto_;
      }
    }
    SelectObject(hdc, fuenteAntes);
  }
  BitBlt(destino, 0, 0, ancho, alto, hdc, 0, 0, SRCCOPY);
  // The bitmap must be out of the device context before it can be deleted.
  SelectObject(hdc, mapaAntes);
  DeleteObject(mapa);
  DeleteDC(hdc);
  // Pieces wrapped for the first time may have taken more rows than counted.
  if (cambiaron) ActualizarRango();
}

// ---- Input ----

void TVistaDiarioWin::Desplazamiento(int pedido) {
  const long long fila = static_cast<long long>(primera_);
  const long long pagina = static_cast<long long>(FilasEnVista());
  switch (pedido) {
    case SB_LINEUP:
      Desplazar(fila - 1);
      // Runs after the scroll, because it acts only if that scroll reached row 0.
      AlLlegarArriba(false);
      break;
    case SB_LINEDOWN:
      Desplazar(fila + 1);
      break;
    case SB_PAGEUP:
      Desplazar(fila - pagina);
      AlLlegarArriba(false);
      break;
    case SB_PAGEDOWN:
      Desplazar(fila + pagina);
      break;
    case SB_TOP:
      Desplazar(0);
      AlLlegarArriba(true);
      break;
    case SB_BOTTOM:
      Desplazar(static_cast<long long>(indice_.UltimaPosicion(FilasEnVista())));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 32-bit place: the message's own is 16 bits.
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(h_, SB_VERT, &si);
      Desplazar(si.nTrackPos);
      AlLlegarArriba(true);
      break;
    }
    default:
      break;
  }
}

void TVistaDiarioWin::Tecla(WPARAM tecla) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  // Ctrl combinations are settled before the plain keys, and each returns so that the switch
  // doesn't see it.
  if (control && (tecla == 'C' || tecla == VK_INSERT)) return Copiar();
  if (control && tecla == 'A') return SeleccionarTodo();
  switch (tecla) {
    case VK_UP:
      return Desplazamiento(SB_LINEUP);
    case VK_DOWN:
      return Desplazamiento(SB_LINEDOWN);
    case VK_PRIOR:
      return Desplazamiento(SB_PAGEUP);
    case VK_NEXT:
      return Desplazamiento(SB_PAGEDOWN);
    case VK_HOME:
      return Desplazamiento(SB_TOP);
    case VK_END:
      return Desplazamiento(SB_BOTTOM);
    default:
      break;
  }
}

LRESULT TVistaDiarioWin::ObjetoAccesible(WPARAM w, LPARAM l) {
  // The object id comes as a 32-bit value in a 64-bit parameter.
  if (static_cast<DWORD>(l) != static_cast<DWORD>(OBJID_CLIENT))
    return DefWindowProcW(h_, WM_GETOBJECT, w, l);
  // Created on the first request and reused for later ones, so readers share one object.
  if (!accesible_) accesible_ = new Accesible(this, h_);
  // The system takes its own reference for the reader; the box keeps the one it was created with.
  return LresultFromObject(__uuidof(IAccessible), w, accesible_);
}

LRESULT TVistaDiarioWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PRINTCLIENT: {
      // Drawn into a device context of the asker's (a screenshot, an animation).
      RECT r{};
      GetClientRect(h_, &r);
      Pintar(reinterpret_cast<HDC>(w), r);
      return 0;
    }
    case WM_SIZE: {
      // Read before ActualizarRango, which changes both values. A view that was at the end stays
      // there after a resize, while one scrolled back is not pulled down.
      const bool alFinal = primera_ >= maximo_;
      SeguirAncho();
      ActualizarRango();
      if (alFinal && indice_.Actual()) IrAlFinal();
      InvalidateRect(h_, nullptr, FALSE);
      return 0;
    }
    case WM_SETFONT:
      FijarFuente(reinterpret_cast<HFONT>(w));
      if (l) InvalidateRect(h_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(fuente_);
    case WM_VSCROLL:
      Desplazamiento(LOWORD(w));
      return 0;
    case WM_MOUSEWHEEL: {
      // Fine-grained wheels send less than a notch at a time, so the remainder is carried. Three
      // deltas of 50 add up to 150: one notch of 120 is used and 30 stays. The sign survives the
      // division, so this works downwards too.
      ruedaPendiente_ += GET_WHEEL_DELTA_WPARAM(w);
      const int muescas = ruedaPendiente_ / WHEEL_DELTA;
      ruedaPendiente_ %= WHEEL_DELTA;
      if (muescas == 0) return 0;
      UINT lineas = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lineas, 0);
      const long long paso = lineas == WHEEL_PAGESCROLL ? static_cast<long long>(FilasEnVista())
                                                        : static_cast<long long>(lineas);
      // A positive delta means the wheel turned away from the user, which moves up: one notch of 3
      // lines from row 20 goes to row 17.
      Desplazar(static_cast<long long>(primera_) - muescas * paso);
      if (muescas > 0) AlLlegarArriba(false);
      return 0;
    }
    case WM_KEYDOWN:
      Tecla(w);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus, and they would not
      // arrive at Tecla.
      return DLGC_WANTARROWS;
    case WM_SETCURSOR:
      if (LOWORD(l) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)));  // IDC_IBEAM
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      SetFocus(h_);
      // Capture keeps the mouse moves coming when a drag leaves the window, which scrolling past
      // an edge relies on.
      SetCapture(h_);
      if (const auto linea = LineaEn(GET_Y_LPARAM(l))) indice_.Elegir(*linea);
      InvalidateRect(h_, nullptr, FALSE);
      return 0;
    case WM_MOUSEMOVE: {
      // Extends only a drag that began here with a line chosen; a press on an empty box leaves no
      // selection to extend.
      if (!(w & MK_LBUTTON) || GetCapture() != h_ || !indice_.HaySeleccion()) return 0;
      RECT r{};
      GetClientRect(h_, &r);
      const int y = GET_Y_LPARAM(l);
      // Dragging past an edge scrolls that way, a row at a time.
      if (y < 0) Desplazamiento(SB_LINEUP);
      if (y > r.bottom) Desplazamiento(SB_LINEDOWN);
      // Runs after the scroll, with y brought back inside the client area, so the selection
      // reaches the row just uncovered at that edge.
      if (const auto linea = LineaEn(std::clamp(y, 0, std::max(0, static_cast<int>(r.bottom) - 1))))
        indice_.Extender(*linea);
      InvalidateRect(h_, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == h_) ReleaseCapture();
      return 0;
    case WM_GETOBJECT:
      return ObjetoAccesible(w, l);
    case WM_DESTROY:
      if (accesible_) {
        // Soltar goes before Release: if the box held the last reference, Release deletes the
        // object, and if a reader holds another, it already answers as disconnected.
        accesible_->Soltar();
        accesible_->Release();
        accesible_ = nullptr;
      }
      break;
  }
  return Ventana::Procesar(mensaje, w, l);
}
