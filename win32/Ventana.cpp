/*
 * Wraps the Win32 windows, controls, fonts and images the program draws with. Etiqueta and
 * BarraEstado build on Control and drive system controls by message. Windows of our own are made
 * by Ventana::CrearVentana, which passes the object to Procedimiento; that ties the handle to the
 * object and sends its messages to Procesar, and an exception thrown there ends in ReportarFallo.
 * BarraProgreso and EtiquetaSombreada handle the messages that concern them and leave the others
 * to Ventana::Procesar. Fuente and Imagen each own a GDI handle, free it, and leave the source
 * empty when moved from.
 */
#include "win32/Ventana.h"

#include <commctrl.h>
#include <wincodec.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "plataforma/cadenas.h"
#include "win32/Com.h"

namespace win32 {

namespace {

// Looked up at run time, so that the program still starts where user32 lacks the function; the
// result is then null and the caller needs another way. F must match the real signature, since
// nothing checks the cast.
template <class F>
F FuncionUser32(const char* nombre) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), nombre)));
}

// The last resort for the DPI: what the screen's device context reports, or 96 if that is not a
// positive number.
UINT DpiDePantalla() {
  HDC hdc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSX);
  ReleaseDC(nullptr, hdc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

// Falls back in steps: the window's DPI, then the system's, then the screen's. A 0 from
// GetDpiForWindow, as for an invalid handle, takes the next step too, so the result is not 0. The
// static keeps the lookup to the first call.
UINT DpiDeVentana(HWND h) {
  static const auto f = FuncionUser32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const UINT dpi = f ? f(h) : 0;
  return dpi ? dpi : DpiDelSistema();
}

UINT DpiDelSistema() {
  static const auto f = FuncionUser32<UINT(WINAPI*)()>("GetDpiForSystem");
  const UINT dpi = f ? f() : 0;
  return dpi ? dpi : DpiDePantalla();
}

// Grows r from a client area to the whole window, for a window with no menu (the FALSE). Without
// the per-DPI function, or if it fails, the frame is measured without regard to dpi.
void AjustarMarco(RECT& r, DWORD estilo, DWORD estiloEx, UINT dpi) {
  static const auto f =
      FuncionUser32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (!f || !f(&r, estilo, FALSE, estiloEx, dpi)) AdjustWindowRectEx(&r, estilo, FALSE, estiloEx);
}

std::u16string TextoVentana(HWND h) {
  const int largo = GetWindowTextLengthW(h);
  // One more than the length, for the null that GetWindowTextW writes: "Hola" needs 5 and reports
  // 4 copied.
  std::u16string r(static_cast<size_t>(largo) + 1, u'\0');
  const int copiados = GetWindowTextW(h, reinterpret_cast<wchar_t*>(r.data()), largo + 1);
  // Cut to what was copied, since the length asked for first may be more than the text really has.
  r.resize(static_cast<size_t>(copiados > 0 ? copiados : 0));
  return r;
}

// Copied because a view need not end in a null, and SetWindowTextW reads up to one.
void FijarTextoVentana(HWND h, std::u16string_view texto) {
  const std::u16string t(texto);
  SetWindowTextW(h, W(t));
}

// Position and size are scaled apart and then added, so boxes of equal width stay equally wide
// wherever they start. Scaling the right edge instead could round two of them differently.
RECT Escalar(Caja c, UINT dpi) {
  const int x = Escalar(c.x, dpi), y = Escalar(c.y, dpi);
  return RECT{x, y, x + Escalar(c.ancho, dpi), y + Escalar(c.alto, dpi)};
}

RECT RectEnPadre(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  // GetParent gives a popup's owner as well, so WS_CHILD decides: a child's rectangle is mapped to
  // its parent's client area, and that of other windows stays in screen coordinates. The two
  // points are the corners of r, mapped together.
  if (HWND padre = GetParent(h); padre && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(HWND_DESKTOP, padre, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Returns the first family in the list that is installed. If none is, the first name is returned
// anyway and the font mapper finds a substitute; an empty list gives an empty string.
std::u16string FamiliaDisponible(std::initializer_list<const char16_t*> familias) {
  HDC hdc = GetDC(nullptr);
  std::u16string elegida;
  for (const char16_t* familia : familias) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters, so the zero that lf{} left in the last place still ends
    // the name.
    wcsncpy(lf.lfFaceName, reinterpret_cast<const wchar_t*>(familia), LF_FACESIZE - 1);
    bool hay = false;
    EnumFontFamiliesExW(
        hdc, &lf,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM l) -> int {
          *reinterpret_cast<bool*>(l) = true;
          // Zero stops the enumeration: one match is enough to know the family is there.
          return 0;
        },
        reinterpret_cast<LPARAM>(&hay), 0);
    if (hay) {
      elegida = familia;
      break;
    }
  }
  ReleaseDC(nullptr, hdc);
  return elegida.empty() && familias.size() ? std::u16string(*familias.begin()) : elegida;
}

// The negative height asks for the characters' height, without the internal leading that a
// positive one would include in the cell.
Fuente::Fuente(const std::u16string& familia, int pixeles, bool negrita, UINT dpi)
    : h_(CreateFontW(-Escalar(pixeles, dpi), 0, 0, 0, negrita ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, W(familia))) {}

Fuente& Fuente::operator=(Fuente&& o) noexcept {
  if (this != &o) {
    // The font held until now is freed first, and the source is emptied after, so that one object
    // deletes each handle. Assigning to itself must skip this, or it would delete the font it
    // keeps.
    if (h_) DeleteObject(h_);
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Fuente::~Fuente() {
  if (h_) DeleteObject(h_);
}

// A 32-bit bitmap whose pixels the caller can write through bits. Each row takes ancho * 4 bytes
// with no padding. The memory belongs to the bitmap and goes with DeleteObject; on failure the
// result is null.
HBITMAP MapaDeBits(int ancho, int alto, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = ancho;
  bi.bmiHeader.biHeight = -alto;  // negative: the first row is the top one
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The source keeps its measures but loses the bitmap, which is what Dibujar and the destructor
// look at.
Imagen::Imagen(Imagen&& o) noexcept : bmp_(o.bmp_), ancho_(o.ancho_), alto_(o.alto_) {
  o.bmp_ = nullptr;
}

Imagen& Imagen::operator=(Imagen&& o) noexcept {
  if (this != &o) {
    if (bmp_) DeleteObject(bmp_);
    bmp_ = o.bmp_;
    ancho_ = o.ancho_;
    alto_ = o.alto_;
    o.bmp_ = nullptr;
  }
  return *this;
}

Imagen::~Imagen() {
  if (bmp_) DeleteObject(bmp_);
}

// Decodes an image file embedded as a resource into a bitmap ready for AlphaBlend. Any failure
// gives an empty Imagen, which Dibujar passes over without drawing. COM must be initialised on the
// thread, for the WIC factory.
Imagen Imagen::DesdeRecurso(HINSTANCE instancia, const wchar_t* nombre) {
  Imagen r;
  HRSRC recurso = FindResourceW(instancia, nombre, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!recurso) return r;
  const DWORD tamano = SizeofResource(instancia, recurso);
  // Resource memory stays with its module and is not freed here. That also suits the WIC stream
  // below, which reads it in place and needs it to outlive the decoding.
  auto* datos = static_cast<BYTE*>(LockResource(LoadResource(instancia, recurso)));
  if (!datos || tamano == 0) return r;

  // Declared from factory to converter and released in reverse, on each way out of the function.
  Com<IWICImagingFactory> fabrica;
  Com<IWICStream> flujo;
  Com<IWICBitmapDecoder> decodificador;
  Com<IWICBitmapFrameDecode> cuadro;
  Com<IWICFormatConverter> conversor;
  // The chain stops at the first failure, so no step uses a pointer that an earlier one did not
  // fill. The converter ends in PBGRA, colours already multiplied by their alpha, as AlphaBlend
  // requires.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&fabrica))) ||
      FAILED(fabrica->CreateStream(&flujo)) || FAILED(flujo->InitializeFromMemory(datos, tamano)) ||
      FAILED(fabrica->CreateDecoderFromStream(flujo.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                              &decodificador)) ||
      FAILED(decodificador->GetFrame(0, &cuadro)) ||
      FAILED(fabrica->CreateFormatConverter(&conversor)) ||
      FAILED(conversor->Initialize(cuadro.get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)))
    return r;
  UINT ancho = 0, alto = 0;
  if (FAILED(conversor->GetSize(&ancho, &alto)) || ancho == 0 || alto == 0) return r;

  void* bits = nullptr;
  // Top-down, as WIC gives the rows.
  HBITMAP bmp = MapaDeBits(static_cast<int>(ancho), static_cast<int>(alto), &bits);
  if (!bmp) return r;
  // The stride and the buffer's size in bytes: an image of 16 by 16 has rows of 64 and 1024 in
  // all.
  if (FAILED(
          conversor->CopyPixels(nullptr, ancho * 4, ancho * 4 * alto, static_cast<BYTE*>(bits)))) {
    DeleteObject(bmp);
    return r;
  }
  r.bmp_ = bmp;
  r.ancho_ = static_cast<int>(ancho);
  r.alto_ = static_cast<int>(alto);
  return r;
}

void Imagen::Dibujar(HDC hdc, const RECT& d) const {
  if (!bmp_) return;
  HDC memoria = CreateCompatibleDC(hdc);
  HGDIOBJ antes = SelectObject(memoria, bmp_);
  SetStretchBltMode(hdc, HALFTONE);
  // A constant alpha of 255 leaves the transparency to each pixel's own alpha.
  const BLENDFUNCTION mezcla{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(hdc, d.left, d.top, d.right - d.left, d.bottom - d.top, memoria, 0, 0, ancho_, alto_,
             mezcla);
  // The bitmap must leave the context before that is deleted: it can be selected into just one
  // context at a time, and the next Dibujar makes another.
  SelectObject(memoria, antes);
  DeleteDC(memoria);
}

// ---- Controls ----

void Control::Crear(HWND padre, const wchar_t* clase, DWORD estilo, DWORD estiloEx, int id) {
  // Created with no size, so nothing shows until Mover places it. For a child window the menu
  // argument carries the control's id.
  h_ = CreateWindowExW(estiloEx, clase, L"", WS_CHILD | WS_VISIBLE | estilo, 0, 0, 0, 0, padre,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                       reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(padre, GWLP_HINSTANCE)),
                       nullptr);
}

void Control::Mover(const RECT& r) {
  MoveWindow(h_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Control::FijarFuente(HFONT fuente) {
  // The control does not take ownership: the font must live for as long as the control uses it.
  SendMessageW(h_, WM_SETFONT, reinterpret_cast<WPARAM>(fuente), TRUE);
}

void Etiqueta::Crear(HWND padre, DWORD estilo, std::u16string_view texto) {
  Control::Crear(padre, WC_STATICW, estilo);
  FijarTexto(texto);
}

void BarraEstado::Crear(HWND padre) {
  // Placed by the window (no parent alignment), no size grip, no line above it.
  Control::Crear(padre, STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER);
  // Painted here: white with plain texts, whatever the visual style or the bar's own
  // background colour support (Wine's fills it grey).
  SetWindowSubclass(h_, &BarraEstado::ProcesarBarra, 0, 0);
}

// The bar keeps its panes and texts as usual; this procedure changes how they are drawn, reading
// them back by message at each paint.
LRESULT CALLBACK BarraEstado::ProcesarBarra(HWND h, UINT mensaje, WPARAM w, LPARAM l, UINT_PTR,
                                            DWORD_PTR) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      // Nonzero says the background is done; WM_PAINT fills it, so erasing here would only add
      // flicker.
      return 1;
    case WM_PAINT:
      win32::Pintar(h, [h](HDC hdc, const RECT& r) {
        FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HGDIOBJ antes =
            SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(0, 0, 0));
        const int margen = Escalar(4, DpiDeVentana(h));
        const int panes = static_cast<int>(SendMessageW(h, SB_GETPARTS, 0, 0));
        for (int i = 0; i < panes; ++i) {
          const LRESULT largo = SendMessageW(h, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0);
          // The low word is the length and the high word the drawing type, so LOWORD alone counts.
          // "Listo" gives 5: room for 6 with the null, then cut back to 5.
          std::wstring texto(LOWORD(largo) + 1, L'\0');
          SendMessageW(h, SB_GETTEXTW, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(texto.data()));
          texto.resize(LOWORD(largo));
          RECT pane{};
          SendMessageW(h, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&pane));
          pane.left += margen;
          DrawTextW(hdc, texto.c_str(), -1, &pane,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        SelectObject(hdc, antes);
      });
      return 0;
    case WM_NCDESTROY:
      // A subclass must be taken off before its window is gone; the message then goes on to the
      // bar.
      RemoveWindowSubclass(h, &BarraEstado::ProcesarBarra, 0);
      break;
  }
  return DefSubclassProc(h, mensaje, w, l);
}

// Each number is the right edge of a pane in client pixels, and -1 takes the last one to the bar's
// end. The vector is there because the message wants a pointer that is not const.
void BarraEstado::FijarPanes(std::initializer_list<int> bordes) {
  std::vector<int> v(bordes);
  SendMessageW(h_, SB_SETPARTS, v.size(), reinterpret_cast<LPARAM>(v.data()));
}

void BarraEstado::FijarTextoPane(int pane, std::u16string_view texto) {
  const std::u16string t(texto);
  // The pane's index sits in the low byte of wParam and the drawing type above it, so the two are
  // joined with an OR.
  SendMessageW(h_, SB_SETTEXTW, static_cast<WPARAM>(pane) | SBT_NOBORDERS,
               reinterpret_cast<LPARAM>(W(t)));
}

std::u16string BarraEstado::TextoPane(int pane) const {
  const LRESULT largo = SendMessageW(h_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0);
  std::u16string r(LOWORD(largo) + 1, u'\0');
  SendMessageW(h_, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(r.data()));
  r.resize(LOWORD(largo));
  return r;
}

RECT BarraEstado::RectPane(int pane) const {
  RECT r{};
  SendMessageW(h_, SB_GETRECT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&r));
  return r;
}

int BarraEstado::Panes() const {
  // With no array to fill, SB_GETPARTS just returns the count.
  return static_cast<int>(SendMessageW(h_, SB_GETPARTS, 0, 0));
}

namespace {

// A tool is known to the tooltip by its window and id together, so adding, moving, changing and
// reading it must start from the same pair. TTF_SUBCLASS lets the tooltip watch that window's
// mouse messages itself, with no relaying.
TTTOOLINFOW Herramienta(HWND ventana, UINT_PTR id, UINT banderas) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = banderas | TTF_SUBCLASS;
  ti.hwnd = ventana;
  ti.uId = id;
  return ti;
}

std::u16string TextoHerramienta(HWND tip, TTTOOLINFOW ti) {
  // The tooltip copies up to 80 characters unless told a buffer's size (TTM_GETTEXT
  // with a count in wParam, comctl32 6).
  std::u16string r(1024, u'\0');
  ti.lpszText = reinterpret_cast<wchar_t*>(r.data());
  SendMessageW(tip, TTM_GETTEXTW, r.size(), reinterpret_cast<LPARAM>(&ti));
  // Cut at the first null. The buffer starts as zeros, so a tool that is not found gives an empty
  // text.
  r.resize(std::char_traits<char16_t>::length(r.c_str()));
  return r;
}

}  // namespace

void InfoEmergente::Crear(HWND padre) {
  h_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, padre, nullptr,
                       reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(padre, GWLP_HINSTANCE)),
                       nullptr);
  // A maximum width also lets the tip break into lines; without one it stays on a single line.
  SendMessageW(h_, TTM_SETMAXTIPWIDTH, 0, 400);
}

// With TTF_IDISHWND the id is the control's own handle, and the tool covers the whole control. The
// text starts empty, which shows no tip until FijarTextoControl gives one.
void InfoEmergente::AgregarControl(HWND herramienta) {
  TTTOOLINFOW ti =
      Herramienta(GetParent(herramienta), reinterpret_cast<UINT_PTR>(herramienta), TTF_IDISHWND);
  ti.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(h_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// A tool over part of a window: zona is in client coordinates of ventana, and id must be unique
// among that window's tools. It does not follow the layout; MoverZona must be called when the area
// changes.
void InfoEmergente::AgregarZona(HWND ventana, UINT id, const RECT& zona) {
  TTTOOLINFOW ti = Herramienta(ventana, id, 0);
  ti.rect = zona;
  ti.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(h_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void InfoEmergente::MoverZona(HWND ventana, UINT id, const RECT& zona) {
  TTTOOLINFOW ti = Herramienta(ventana, id, 0);
  ti.rect = zona;
  SendMessageW(h_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void InfoEmergente::FijarTextoControl(HWND herramienta, std::u16string_view texto) {
  // This copy has to last until SendMessageW returns; the tooltip keeps its own.
  const std::u16string t(texto);
  TTTOOLINFOW ti =
      Herramienta(GetParent(herramienta), reinterpret_cast<UINT_PTR>(herramienta), TTF_IDISHWND);
  ti.lpszText = const_cast<wchar_t*>(W(t));
  SendMessageW(h_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void InfoEmergente::FijarTextoZona(HWND ventana, UINT id, std::u16string_view texto) {
  const std::u16string t(texto);
  TTTOOLINFOW ti = Herramienta(ventana, id, 0);
  ti.lpszText = const_cast<wchar_t*>(W(t));
  SendMessageW(h_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::u16string InfoEmergente::TextoControl(HWND herramienta) const {
  return TextoHerramienta(h_, Herramienta(GetParent(herramienta),
                                          reinterpret_cast<UINT_PTR>(herramienta), TTF_IDISHWND));
}

std::u16string InfoEmergente::TextoZona(HWND ventana, UINT id) const {
  return TextoHerramienta(h_, Herramienta(ventana, id, 0));
}

// ---- Windows of our own ----

namespace {

std::u16string& TituloAplicacion() {
  static std::u16string titulo;
  return titulo;
}

std::function<void(const std::u16string&)>& Reportador() {
  static std::function<void(const std::u16string&)> reportador;
  return reportador;
}

}  // namespace

// To be set before faults are to go there: until then, or after an empty function is given,
// ReportarFallo shows a message box.
void FijarReportadorFallos(std::function<void(const std::u16string&)> reportador) {
  Reportador() = std::move(reportador);
}

void FijarTituloAplicacion(std::u16string titulo) {
  TituloAplicacion() = std::move(titulo);
}

void ReportarFallo(const std::u16string& mensaje) {
  if (Reportador()) {
    Reportador()(mensaje);
    return;
  }
  MessageBoxW(GetActiveWindow(), W(mensaje), W(TituloAplicacion()), MB_OK | MB_ICONERROR);
}

// A window destroyed earlier has already cleared the handle at WM_NCDESTROY, so it is not
// destroyed twice. By now the derived part of the object is gone, and the messages DestroyWindow
// sends reach Ventana::Procesar, not an override.
Ventana::~Ventana() {
  if (h_) DestroyWindow(h_);
}

void Ventana::CrearVentana(const Clase& clase, DWORD estilo, DWORD estiloEx, const wchar_t* titulo,
                           int x, int y, int ancho, int alto, HWND padre) {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  // Registered once per name: a later window of the same class shares the first one's style,
  // background and icons, whatever its own clase says.
  if (!GetClassInfoExW(instancia, clase.nombre, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.style = clase.estilo;
    wc.lpfnWndProc = &Ventana::Procedimiento;
    wc.hInstance = instancia;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = clase.fondo;
    wc.hIcon = clase.icono;
    wc.hIconSm = clase.iconoChico;
    wc.lpszClassName = clase.nombre;
    RegisterClassExW(&wc);
  }
  // The result is not kept here: Procedimiento stores the handle during the call, from the object
  // passed as the last argument. If creation fails, the handle is left null.
  CreateWindowExW(estiloEx, clase.nombre, titulo, estilo, x, y, ancho, alto, padre, nullptr,
                  instancia, this);
}

// The end of the line for messages an override does not take: painting goes to Pintar and the
// others to the system.
LRESULT Ventana::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_PAINT) {
    win32::Pintar(h_, [this](HDC hdc, const RECT& r) { Pintar(hdc, r); });
    return 0;
  }
  return DefWindowProcW(h_, mensaje, w, l);
}

LRESULT CALLBACK Ventana::Procedimiento(HWND h, UINT mensaje, WPARAM w, LPARAM l) {
  auto* v = reinterpret_cast<Ventana*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // The object is tied to its window before Procesar sees this message, so an override can use the
  // handle from its first one. Messages that come earlier find no object and go to the system.
  if (mensaje == WM_NCCREATE) {
    v = static_cast<Ventana*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    v->h_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
  }
  if (!v) return DefWindowProcW(h, mensaje, w, l);
  LRESULT r = 0;
  // An exception must not leave through the system's code that called this procedure. It is
  // reported here and the message is answered with 0.
  try {
    r = v->Procesar(mensaje, w, l);
  } catch (const std::exception& e) {
    ReportarFallo(plataforma::TextoDeFallo(e));
  } catch (...) {
    ReportarFallo(u"Fallo desconocido");
  }
  // The handle has gone: nothing may use it any more.
  if (mensaje == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    v->h_ = nullptr;
  }
  return r;
}

// ---- Progress bar ----

BarraProgreso::~BarraProgreso() {
  // Needed here too: when the base destructor destroys the window, WM_DESTROY no longer reaches
  // this class's Procesar. If it came earlier, Soltar finds nothing left to do.
  Soltar();
}

void BarraProgreso::Crear(HWND padre) {
  // A device context of its own: its state is kept between paints, not made again for each.
  CrearVentana({L"CambioloBarraProgreso", nullptr, nullptr, nullptr, CS_OWNDC},
               WS_CHILD | WS_VISIBLE, 0, L"", 0, 0, 0, 0, padre);
}

void BarraProgreso::Mover(const RECT& r) {
  MoveWindow(h_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

int BarraProgreso::Borde() const {
  return std::max(1, Escalar(1, DpiDeVentana(h_)));
}

// The x where the done part ends. With a width of 202, a border of 1 and 25 parts of 100, dentro
// is 200 and the end is 1 + 50 = 51. Parts outside 0 to total_ are clamped, and a total of 0 or
// less draws the bar empty.
int BarraProgreso::FinRelleno() const {
  const int borde = Borde();
  const int dentro = std::max(0, ancho_ - 2 * borde);
  if (total_ <= 0) return borde;
  return borde + MulDiv(dentro, std::clamp(partes_, 0, total_), total_);
}

// The columns that change between two ends, inside the frame. From 51 to 61, or back from 61 to
// 51, it is 51 to 61; with no movement it is empty.
RECT BarraProgreso::Banda(int antes, int despues) const {
  if (antes == despues) return RECT{};
  const int borde = Borde();
  return RECT{std::min(antes, despues), borde, std::max(antes, despues), alto_ - borde};
}

void BarraProgreso::Fijar(int partes, int total) {
  // Read before the fields change: the old and new ends bound what must be drawn again.
  const int antes = FinRelleno();
  partes_ = partes;
  total_ = total;
  const RECT banda = Banda(antes, FinRelleno());
  // Steps too small to move the end by a pixel stop here. With 200 pixels inside and a total of
  // 3600, about 18 parts go by between one drawing and the next.
  if (IsRectEmpty(&banda)) return;
  // Drawn at once through the bar's own device context: an invalidation would cost a
  // paint message, an update region and a context made for it, every second.
  HDC hdc = GetDC(h_);
  Copiar(hdc, banda);
  ReleaseDC(h_, hdc);
}

// The memory bitmap holds two pictures side by side, the full bar from x = 0 and the empty one
// from x = ancho_. The left part of r comes from the first and the rest from the second: with a
// width of 202 and an end at 51, column 51 is read from 253.
void BarraProgreso::Copiar(HDC hdc, const RECT& r) const {
  if (!memoria_ || !hdc) return;
  // Clamped to r, so that an area wholly on one side of the end needs a single copy.
  const int fin = std::clamp(FinRelleno(), static_cast<int>(r.left), static_cast<int>(r.right));
  if (fin > r.left)
    BitBlt(hdc, r.left, r.top, fin - r.left, r.bottom - r.top, memoria_, r.left, r.top, SRCCOPY);
  if (r.right > fin)
    BitBlt(hdc, fin, r.top, r.right - fin, r.bottom - r.top, memoria_, ancho_ + fin, r.top,
           SRCCOPY);
}

void BarraProgreso::Soltar() {
  if (!memoria_) return;
  // A bitmap can't be deleted while a context holds it, so the context's first one goes back in
  // before either is freed.
  SelectObject(memoria_, mapaAntes_);
  DeleteObject(mapa_);
  DeleteDC(memoria_);
  memoria_ = nullptr;
  mapa_ = nullptr;
}

// Draws both pictures anew for a size, so that later paints and steps just copy from them.
void BarraProgreso::Preparar(int ancho, int alto) {
  Soltar();
  ancho_ = ancho;
  alto_ = alto;
  // The new measures are kept even so; with no bitmap, Copiar draws nothing until a real size
  // comes.
  if (ancho <= 0 || alto <= 0) return;
  void* bits = nullptr;
  mapa_ = MapaDeBits(2 * ancho, alto, &bits);
  memoria_ = mapa_ ? CreateCompatibleDC(nullptr) : nullptr;
  if (!memoria_) {
    if (mapa_) DeleteObject(mapa_);
    mapa_ = nullptr;
    return;
  }
  mapaAntes_ = SelectObject(memoria_, mapa_);
  // The system's colours, as the common control took them: a frame, the window's colour
  // inside, the selection's for the part done.
  const int borde = Borde();
  HBRUSH marco = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  // Both pictures are first filled with the frame's colour and then covered inside, which leaves
  // the frame. With a width of 202 and a border of 1, the full inside spans 1 to 201 and the empty
  // one 203 to 403.
  const RECT todo{0, 0, 2 * ancho, alto};
  FillRect(memoria_, &todo, marco);
  DeleteObject(marco);
  const RECT lleno{borde, borde, ancho - borde, alto - borde};
  const RECT vacio{ancho + borde, borde, 2 * ancho - borde, alto - borde};
  // These brushes belong to the system and are not deleted, unlike marco.
  FillRect(memoria_, &lleno, GetSysColorBrush(COLOR_HIGHLIGHT));
  FillRect(memoria_, &vacio, GetSysColorBrush(COLOR_WINDOW));
}

namespace {

// The system's accessible object for a progress bar over this window, which reads its
// position and range by message. oleacc is loaded only when a screen reader asks.
LRESULT ObjetoAccesibleDeBarra(HWND h, WPARAM w) {
  using Proxy = HRESULT(WINAPI*)(HWND, LPCWSTR, LONG, REFIID, void**);
  using Resultado = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
  // Loaded once and kept loaded, so the function pointers stay valid. A missing library or
  // function gives 0, and the caller goes on to the default answer.
  static const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
  if (!oleacc) return 0;
  static const auto proxy = reinterpret_cast<Proxy>(
      reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleProxyW")));
  static const auto resultado = reinterpret_cast<Resultado>(
      reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
  if (!proxy || !resultado) return 0;
  IUnknown* objeto = nullptr;
  if (FAILED(
          proxy(h, PROGRESS_CLASSW, OBJID_CLIENT, IID_IUnknown, reinterpret_cast<void**>(&objeto))))
    return 0;
  // The LRESULT carries its own hold on the object, so the one from the proxy call is released
  // here.
  const LRESULT r = resultado(IID_IUnknown, w, objeto);
  objeto->Release();
  return r;
}

}  // namespace

LRESULT BarraProgreso::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_SIZE:
      // The client width comes in the low word and the height in the high one. The pictures must
      // be ready before the repaint asked for next.
      Preparar(LOWORD(l), HIWORD(l));
      InvalidateRect(h_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the bitmap
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(h_, &ps);
      Copiar(hdc, ps.rcPaint);
      EndPaint(h_, &ps);
      return 0;
    }
    // This and PBM_GETRANGE answer as the common progress control does, because the accessible
    // object made for WM_GETOBJECT asks by these messages.
    case PBM_GETPOS:
      return partes_;
    case PBM_GETRANGE: {
      auto* rango = reinterpret_cast<PBRANGE*>(l);
      if (rango) *rango = PBRANGE{0, total_};
      // A nonzero wParam asks for the low limit, which is 0, and zero for the high one.
      return w ? 0 : total_;
    }
    case WM_GETOBJECT:
      if (static_cast<LONG>(l) == static_cast<LONG>(OBJID_CLIENT))
        if (const LRESULT r = ObjetoAccesibleDeBarra(h_, w)) return r;
      break;
    case WM_DESTROY:
      Soltar();
      break;
  }
  return Ventana::Procesar(mensaje, w, l);
}

// ---- Shadowed label ----

void EtiquetaSombreada::Crear(HWND padre) {
  // Redrawn whole at any change of size, since the centred text moves with it.
  CrearVentana({L"CambioloEtiquetaSombreada", nullptr, nullptr, nullptr, CS_HREDRAW | CS_VREDRAW},
               WS_CHILD | WS_VISIBLE, 0, L"", 0, 0, 0, 0, padre);
}

void EtiquetaSombreada::Mover(const RECT& r) {
  MoveWindow(h_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void EtiquetaSombreada::FijarTexto(std::u16string_view texto) {
  texto_ = texto;
  // The window text too, so that accessibility tools and tests read it as any label's.
  FijarTextoVentana(h_, texto);
  InvalidateRect(h_, nullptr, TRUE);
}

void EtiquetaSombreada::FijarFuente(HFONT fuente, UINT dpi) {
  // Borrowed, not owned: the font must outlive its use here. The DPI is kept for the shadow's
  // offset in Pintar.
  fuente_ = fuente;
  dpi_ = dpi;
  InvalidateRect(h_, nullptr, TRUE);
}

void EtiquetaSombreada::FijarColor(COLORREF color) {
  color_ = color;
  InvalidateRect(h_, nullptr, TRUE);
}

void EtiquetaSombreada::Pintar(HDC hdc, const RECT& r) {
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Until FijarFuente gives a font, the system's default one serves.
  HGDIOBJ antes = SelectObject(hdc, fuente_ ? fuente_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  const UINT formato = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  // The shadow goes first, moved right and down, so that the text drawn after it lies on top.
  RECT sombra = r;
  OffsetRect(&sombra, Escalar(2, dpi_), Escalar(2, dpi_));
  SetTextColor(hdc, RGB(160, 160, 160));
  DrawTextW(hdc, W(texto_), -1, &sombra, formato);
  RECT zona = r;
  SetTextColor(hdc, color_);
  DrawTextW(hdc, W(texto_), -1, &zona, formato);
  // The caller's context gets its font back, so that ours is not left selected in it.
  SelectObject(hdc, antes);
}

LRESULT EtiquetaSombreada::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SETTEXT:
      // Keep texto_ and the window text as one.
      texto_ = U(reinterpret_cast<const wchar_t*>(l));
      InvalidateRect(h_, nullptr, TRUE);
      // On to the system's handling, which stores the window text itself.
      break;
  }
  return Ventana::Procesar(mensaje, w, l);
}

}  // namespace win32
