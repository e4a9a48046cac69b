/*
 * Lays out, paints and runs styled message dialogs with plain Win32 calls. TKVDialogoWin keeps
 * style, texts and buttons between calls; each Ejecutar builds a VentanaDialogo, whose constructor
 * measures the texts, places the window and creates the buttons. Esperar then pumps messages until
 * WM_COMMAND stores the pressed button's index in pulsado_, and Ejecutar turns that index into an
 * identifier and a result. TDialogosWin fills in one of its dialogs, runs it and hands back the
 * identifier or a yes/no. Layout and painting share dpi_, zonaMensaje_ and alto_, which are set
 * before the window is created.
 */
#include "marco/win/KVDialogoWin.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "plataforma/texto.h"
#include "win32/Ventana.h"

namespace marco::win {

// The dialogs are drawn with the toolkit's controls, fonts and pictures throughout.
using namespace ::win32;

namespace {

using marco::nucleo::AparienciaDialogo;
using marco::nucleo::ColorRgb;

constexpr const marco::nucleo::GeometriaDialogo& kGeo = marco::nucleo::kGeometriaDialogo;
constexpr int kMargen = kGeo.margen, kAltoBanda = kGeo.altoBanda, kRadio = kGeo.radio;
constexpr int kImagenTituloXY = kGeo.imagenTituloXY, kLadoImagenTitulo = kGeo.ladoImagenTitulo;
constexpr int kLadoImagenBoton = kGeo.ladoImagenBoton, kReservaTitulo = kGeo.reservaTitulo;
constexpr int kAnchoMaximoMensaje = kGeo.anchoMaximoMensaje,
              kAnchoMinimoContenido = kGeo.anchoMinimoContenido, kAnchoMaximo = kGeo.anchoMaximo;
constexpr int kSeparacionBotones = kGeo.separacionBotones,
              kSeparacionMensaje = kGeo.separacionMensaje;
constexpr int kOpacidadBandaArriba = kGeo.opacidadBandaArriba, kOpacidadBorde = kGeo.opacidadBorde;
constexpr int kAnchoBorde = kGeo.anchoBorde;
// Button i gets control id 100 + i, which keeps the buttons clear of IDOK (1) and IDCANCEL (2),
// the ids the dialog keyboard handling sends by itself.
constexpr int kPrimerId = 100;

constexpr COLORREF Colorref(ColorRgb c) {
  return RGB(c.rojo, c.verde, c.azul);
}

// The pictures are embedded under their names in upper case.
Imagen ImagenDe(HINSTANCE instancia, marco::nucleo::ImagenDialogo imagen) {
  const std::u16string_view nombre = marco::nucleo::NombreImagen(imagen);
  // An empty name means no picture, so no resource is looked up.
  if (nombre.empty()) return Imagen();
  const std::u16string recurso = plataforma::MayusculasAscii(nombre);
  return Imagen::DesdeRecurso(instancia, W(recurso));
}

// `b` laid over `a` at opacity alfa / 255.
COLORREF Mezclar(COLORREF a, COLORREF b, int alfa) {
  // Integer blend of one channel: 100 under 200 at alfa 51 gives (100 * 204 + 200 * 51) / 255 =
  // 120. Alfa 0 gives ca and 255 gives cb exactly.
  auto canal = [&](int ca, int cb) { return (ca * (255 - alfa) + cb * alfa) / 255; };
  return RGB(canal(GetRValue(a), GetRValue(b)), canal(GetGValue(a), GetGValue(b)),
             canal(GetBValue(a), GetBValue(b)));
}

// Size of the text on a single line, without wrapping. The previous font is selected back, so
// callers can measure while another font of theirs is in use.
SIZE MedirTexto(HDC hdc, HFONT fuente, const std::u16string& texto) {
  HGDIOBJ antes = SelectObject(hdc, fuente);
  SIZE s{};
  GetTextExtentPoint32W(hdc, W(texto), static_cast<int>(texto.size()), &s);
  SelectObject(hdc, antes);
  return s;
}

// The window of one showing of a dialog.
class VentanaDialogo : public Ventana {
 public:
  VentanaDialogo(const AparienciaDialogo& apariencia, const std::u16string& titulo,
                 const std::u16string& mensaje, const std::vector<BotonDialogo>& botones,
                 size_t predeterminado, HWND sobre);

  // Runs the dialog's loop; the pressed button's index, or -1 when WM_QUIT came first.
  int Esperar();

 protected:
  // Answers the buttons' drawing and click messages and swallows close requests; the rest goes to
  // the base class.
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  COLORREF CuerpoEn(int y) const;
  void Pintar(HDC hdc, const RECT& cliente) override;
  void PintarBoton(const DRAWITEMSTRUCT& d);
  // The mouse over a button: its fill turns the hover colour until the mouse leaves.
  static LRESULT CALLBACK ProcesarBoton(HWND b, UINT mensaje, WPARAM w, LPARAM l, UINT_PTR,
                                        DWORD_PTR dato);
  int IndiceDe(HWND boton) const;

  AparienciaDialogo apariencia_;
  std::u16string titulo_, mensaje_;
  std::vector<BotonDialogo> datos_;
  // Same order as datos_ and imagenesBotones_: one index serves all three, and pulsado_ and
  // sobre_boton_ are such indexes.
  std::vector<HWND> botones_;
  size_t predeterminado_;
  // Window to centre on and to disable while the dialog runs; may be null.
  HWND sobre_;
  UINT dpi_;
  Fuente fuenteTitulo_, fuenteMensaje_, fuenteBoton_;
  Imagen imagenTitulo_;
  std::vector<Imagen> imagenesBotones_;
  // Client rectangle of the message, fixed by the constructor and reused by Pintar so that the
  // text wraps as it was measured.
  RECT zonaMensaje_{};
  int alto_ = 0;
  // Index of the pressed button; -1 keeps the loop in Esperar running.
  int pulsado_ = -1;
  int sobre_boton_ = -1;  // the button under the mouse
};

// The order matters: fonts and pictures first, as the measuring needs them, then the sizes, then
// the window, and last the buttons, which need the window as parent. The markup is reduced to
// plain text once, on entry, so measuring and painting see the same string.
VentanaDialogo::VentanaDialogo(const AparienciaDialogo& apariencia, const std::u16string& titulo,
                               const std::u16string& mensaje,
                               const std::vector<BotonDialogo>& botones, size_t predeterminado,
                               HWND sobre)
    : apariencia_(apariencia),
      titulo_(titulo),
      mensaje_(TextoDeMarcado(mensaje)),
      datos_(botones),
      predeterminado_(predeterminado),
      sobre_(sobre),
      dpi_(sobre ? win32::DpiDeVentana(sobre) : win32::DpiDelSistema()) {
  // Shorthand for scaling a design measure to the dialog's dpi; pixel sizes in the layout below go
  // through it.
  auto e = [&](int v) { return Escalar(v, dpi_); };
  const std::u16string familia(marco::nucleo::kFamiliaDialogos);
  auto fuente = [&](marco::nucleo::FuenteDialogo f) {
    return Fuente(familia, f.pixeles, f.negrita, dpi_);
  };
  fuenteTitulo_ = fuente(apariencia.fuenteTitulo);
  fuenteMensaje_ = fuente(apariencia.fuenteMensaje);
  fuenteBoton_ = fuente(apariencia.fuenteBoton);
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  imagenTitulo_ = ImagenDe(instancia, apariencia.imagenTitulo);
  for (const BotonDialogo& b : datos_)
    imagenesBotones_.push_back(ImagenDe(instancia, b.apariencia.imagen));

  // Sizes: the message wraps at a comfortable width; the content is as wide as the
  // widest of message, button row and caption, the dialog no wider than its monitor.
  HMONITOR monitor = sobre ? MonitorFromWindow(sobre, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  // GetMonitorInfoW requires cbSize to be filled in beforehand. rcWork is the monitor's area
  // without the taskbar.
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(monitor, &mi);
  const RECT libre = mi.rcWork;

  // The window doesn't exist yet, so the texts are measured on the screen's device context.
  HDC hdc = GetDC(nullptr);
  std::vector<SIZE> tamanos;
  // Starts one gap below zero because the loop adds a gap after every button: two buttons of 80
  // with a gap of 10 give -10 + 90 + 90 = 170, with a single gap between them.
  int anchoFila = -e(kSeparacionBotones), altoFila = 0;
  for (size_t i = 0; i < datos_.size(); ++i) {
    const SIZE t = MedirTexto(hdc, fuenteBoton_.Manejador(), datos_[i].titulo);
    // The picture takes room only when there is one, and brings its spacing with it. PintarBoton
    // adds up the same parts, so what is measured here is what gets drawn.
    const int imagen =
        imagenesBotones_[i].Vacia() ? 0 : e(kLadoImagenBoton + datos_[i].apariencia.espaciado);
    const SIZE s{
        std::max<LONG>(e(kGeo.anchoMinimoBoton), t.cx + imagen + e(kGeo.holguraAnchoBoton)),
        std::max<LONG>(e(kLadoImagenBoton), t.cy) + e(kGeo.holguraAltoBoton)};
    tamanos.push_back(s);
    anchoFila += s.cx + e(kSeparacionBotones);
    altoFila = std::max(altoFila, static_cast<int>(s.cy));
  }
  HGDIOBJ antes = SelectObject(hdc, fuenteMensaje_.Manejador());
  // First pass, for the width: DT_CALCRECT draws nothing and shrinks the rectangle to the widest
  // line, so a short message doesn't force the maximum width.
  RECT medida{0, 0, e(kAnchoMaximoMensaje), 0};
  DrawTextW(hdc, W(mensaje_), -1, &medida, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  // The caption's reserve counts across the whole window, while this is a content width, so both
  // margins are taken off again. The 2 spare pixels keep rounding from shortening a caption that
  // fits.
  const int anchoTitulo = MedirTexto(hdc, fuenteTitulo_.Manejador(), titulo_).cx + 2 +
                          e(kReservaTitulo) - 2 * e(kMargen);
  const int anchoMaximo = std::min<int>(e(kAnchoMaximo), libre.right - libre.left) - 2 * e(kMargen);
  const int anchoContenido = std::min(
      anchoMaximo,
      std::max({e(kAnchoMinimoContenido), static_cast<int>(medida.right), anchoFila, anchoTitulo}));
  // Second pass, for the height: the final content width may differ from the one first tried, and
  // the lines may then break elsewhere. Only bottom is used.
  RECT mensajeRect{0, 0, anchoContenido, 0};
  DrawTextW(hdc, W(mensaje_), -1, &mensajeRect,
            DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  SelectObject(hdc, antes);
  ReleaseDC(nullptr, hdc);

  const int ancho = anchoContenido + 2 * e(kMargen);
  const int arribaMensaje = e(kAltoBanda + kMargen);
  // Everything below hangs from this rectangle: the button row starts under its bottom edge, and
  // the window's height follows from the row.
  zonaMensaje_ = RECT{e(kMargen), arribaMensaje, e(kMargen) + anchoContenido,
                      arribaMensaje + mensajeRect.bottom};
  const int arribaFila = zonaMensaje_.bottom + e(kSeparacionMensaje);
  alto_ = arribaFila + altoFila + e(kMargen);

  // Centred over the window it belongs to, kept on its monitor.
  RECT zona = libre;
  if (sobre) GetWindowRect(sobre, &zona);
  int x = (zona.left + zona.right - ancho) / 2, y = (zona.top + zona.bottom - alto_) / 2;
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. With a work area 0 to 1000 and a width of 300, x stays within 0 to 700; a dialog
  // larger than the area is aligned to its left or top edge.
  x = std::clamp<int>(x, libre.left, std::max<int>(libre.left, libre.right - ancho));
  y = std::clamp<int>(y, libre.top, std::max<int>(libre.top, libre.bottom - alto_));

  // Must precede the region and the buttons, which use h_. WS_CLIPCHILDREN keeps the body from
  // being painted over the buttons, and WS_EX_CONTROLPARENT lets Tab travel among them. The region
  // set afterwards belongs to the system once accepted, so it isn't deleted here.
  CrearVentana({TKVDialogoWin::kClase, nullptr, nullptr, nullptr, CS_HREDRAW | CS_VREDRAW},
               WS_POPUP | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, W(titulo_), x, y, ancho, alto_,
               sobre);
  // Rounded corners: the window is cut to the body's shape.
  SetWindowRgn(h_, CreateRoundRectRgn(0, 0, ancho + 1, alto_ + 1, e(2 * kRadio), e(2 * kRadio)),
               FALSE);

  // Centres the row in the window: with ancho 400 and a row of 170 the first button starts at 115.
  int bx = (ancho - anchoFila) / 2;
  for (size_t i = 0; i < datos_.size(); ++i) {
    // BS_OWNERDRAW makes each button ask for its painting through WM_DRAWITEM, and the id passed
    // as the menu argument is what comes back in WM_DRAWITEM and WM_COMMAND.
    HWND b = CreateWindowExW(
        0, L"BUTTON", W(datos_[i].titulo), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, bx,
        arribaFila + (altoFila - tamanos[i].cy) / 2, tamanos[i].cx, tamanos[i].cy, h_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPrimerId + i)), instancia, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(fuenteBoton_.Manejador()), FALSE);
    // Gives the hook this object as its data, so the object must outlive the buttons; Esperar
    // destroys the window before it returns.
    SetWindowSubclass(b, &VentanaDialogo::ProcesarBoton, 0, reinterpret_cast<DWORD_PTR>(this));
    botones_.push_back(b);
    bx += tamanos[i].cx + e(kSeparacionBotones);
  }
}

LRESULT CALLBACK VentanaDialogo::ProcesarBoton(HWND b, UINT mensaje, WPARAM w, LPARAM l, UINT_PTR,
                                               DWORD_PTR dato) {
  auto* v = reinterpret_cast<VentanaDialogo*>(dato);
  switch (mensaje) {
    case WM_MOUSEMOVE:
      // Acts only on entering a button, not on every movement. Windows sends WM_MOUSELEAVE only on
      // request and once per request, so tracking is asked for again at each entry.
      if (v->sobre_boton_ != v->IndiceDe(b)) {
        v->sobre_boton_ = v->IndiceDe(b);
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, b, 0};
        TrackMouseEvent(&t);
        InvalidateRect(b, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      // The next button's WM_MOUSEMOVE may arrive before this one's leave message; the test keeps
      // a late leave from clearing the new button's hover.
      if (v->sobre_boton_ == v->IndiceDe(b)) v->sobre_boton_ = -1;
      InvalidateRect(b, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      // The hook has to come off before the button's handle is gone.
      RemoveWindowSubclass(b, &VentanaDialogo::ProcesarBoton, 0);
      break;
  }
  return DefSubclassProc(b, mensaje, w, l);
}

// Gives -1 for a window that isn't one of the buttons, which Esperar uses to leave Enter alone
// elsewhere.
int VentanaDialogo::IndiceDe(HWND boton) const {
  const auto it = std::find(botones_.begin(), botones_.end(), boton);
  return it == botones_.end() ? -1 : static_cast<int>(it - botones_.begin());
}

// Modal loop by hand: disables the owner, pumps messages until a button is pressed, the window is
// gone or the loop is told to quit, then undoes it all.
int VentanaDialogo::Esperar() {
  // The owner is enabled again only if this call disabled it, so one that was already disabled,
  // say by an outer dialog, stays so.
  const bool habia = sobre_ && IsWindowEnabled(sobre_);
  if (habia) EnableWindow(sobre_, FALSE);
  ShowWindow(h_, SW_SHOW);
  SetForegroundWindow(h_);
  if (predeterminado_ < botones_.size()) SetFocus(botones_[predeterminado_]);

  MSG m;
  bool salir = false;
  while (pulsado_ < 0 && h_) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r <= 0) {
      // GetMessageW gives 0 for WM_QUIT and -1 for a failure. Both end the loop, but only a real
      // quit is posted again below.
      salir = r == 0;
      break;
    }
    // Enter presses the button that holds the focus; the default one holds it first.
    if ((m.message == WM_KEYDOWN && m.wParam == VK_RETURN) && IndiceDe(m.hwnd) >= 0) {
      // Must come before IsDialogMessageW, which would take Enter for itself and send a default
      // command. The click is handled before SendMessageW returns, so the loop test already sees
      // pulsado_.
      SendMessageW(m.hwnd, BM_CLICK, 0, 0);
      continue;
    }
    // Tab and the arrows move between the buttons; Escape asks the window for
    // IDCANCEL, which no button answers.
    if (h_ && IsDialogMessageW(h_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The owner is enabled before the dialog is destroyed; otherwise Windows would find it disabled
  // and activate some other program's window.
  if (habia) EnableWindow(sobre_, TRUE);
  if (h_) DestroyWindow(h_);
  if (sobre_) SetActiveWindow(sobre_);
  // The loop that asked to quit is the caller's: it must still see it.
  if (salir) PostQuitMessage(static_cast<int>(m.wParam));
  return pulsado_;
}

// Body colour at height y, as an opaque colour for the painting of both body and buttons. With
// alto_ 201, row 100 gets alfa 100 * 255 / 200 = 127, about halfway; a height of 1 or less avoids
// the division by zero.
COLORREF VentanaDialogo::CuerpoEn(int y) const {
  const int alfa = alto_ > 1 ? std::clamp(y * 255 / (alto_ - 1), 0, 255) : 0;
  return Mezclar(Colorref(apariencia_.cuerpoDesde), Colorref(apariencia_.cuerpoHasta), alfa);
}

void VentanaDialogo::Pintar(HDC hdc, const RECT&) {
  RECT cliente;
  GetClientRect(h_, &cliente);
  const int banda = Escalar(kAltoBanda, dpi_);
  // The body's gradient from top to bottom; the band over it fades from a light white
  // at the top to nothing at its lower edge.
  for (int y = 0; y < cliente.bottom; ++y) {
    COLORREF c = CuerpoEn(y);
    // The white fades linearly: in a band of 40 rows, row 10 gets 30 / 40 of the top opacity.
    if (y < banda) c = Mezclar(c, RGB(255, 255, 255), kOpacidadBandaArriba * (banda - y) / banda);
    HBRUSH b = CreateSolidBrush(c);
    RECT fila{0, y, cliente.right, y + 1};
    FillRect(hdc, &fila, b);
    DeleteObject(b);
  }
  // Repeats the shape given to the window in the constructor, so the frame follows its cut edge.
  // The extra pixel is there because a region leaves out its right and bottom edges.
  HRGN forma = CreateRoundRectRgn(0, 0, cliente.right + 1, cliente.bottom + 1,
                                  Escalar(2 * kRadio, dpi_), Escalar(2 * kRadio, dpi_));
  // GDI brushes have no opacity, so the see-through border is worked out beforehand against the
  // body's colour at mid height.
  HBRUSH borde =
      CreateSolidBrush(Mezclar(CuerpoEn(cliente.bottom / 2), RGB(0, 0, 0), kOpacidadBorde));
  const int grosor = Escalar(kAnchoBorde, dpi_);
  FrameRgn(hdc, forma, borde, grosor, grosor);
  DeleteObject(borde);
  DeleteObject(forma);

  const int xy = Escalar(kImagenTituloXY, dpi_), lado = Escalar(kLadoImagenTitulo, dpi_);
  imagenTitulo_.Dibujar(hdc, RECT{xy, xy, xy + lado, xy + lado});

  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, Colorref(apariencia_.colorTitulo));
  HGDIOBJ antes = SelectObject(hdc, fuenteTitulo_.Manejador());
  // Half of the reserve goes on each side, so the caption stays centred in the window and clear of
  // the picture on the left.
  const int reserva = Escalar(kReservaTitulo, dpi_) / 2;
  RECT franja{reserva, 0, cliente.right - reserva, banda};
  // A window narrower than the reserve would leave an empty strip, so the caption then takes the
  // full width.
  if (franja.right <= franja.left) franja = RECT{0, 0, cliente.right, banda};
  DrawTextW(hdc, W(titulo_), -1, &franja,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(hdc, fuenteMensaje_.Manejador());
  SetTextColor(hdc, Colorref(apariencia_.colorMensaje));
  RECT zona = zonaMensaje_;
  DrawTextW(hdc, W(mensaje_), -1, &zona, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(hdc, antes);
}

void VentanaDialogo::PintarBoton(const DRAWITEMSTRUCT& d) {
  // Back from control id to index: id 102 is button 2. Ids outside the list are ignored.
  const int i = static_cast<int>(d.CtlID) - kPrimerId;
  if (i < 0 || i >= static_cast<int>(datos_.size())) return;
  const BotonDialogo& b = datos_[static_cast<size_t>(i)];
  HDC hdc = d.hDC;
  RECT r = d.rcItem;
  const bool foco = d.itemState & ODS_FOCUS;
  // The body shows through the button's fill.
  POINT arriba{0, r.top};
  // The gradient is defined in the window's coordinates, while the button draws in its own, so its
  // top edge is converted first.
  MapWindowPoints(d.hwndItem, h_, &arriba, 1);
  const marco::nucleo::AparienciaBoton& a = b.apariencia;
  // Hover wins over focus, and focus over the plain colour.
  const COLORREF propio = Colorref(i == sobre_boton_ ? a.colorSobre
                                   : foco            ? a.colorEnfocado
                                                     : a.color);
  // One flat fill, blended with the body's colour at the button's mid height.
  COLORREF relleno = Mezclar(CuerpoEn(arriba.y + (r.bottom - r.top) / 2), propio, a.opacidad);
  // A pressed button is darkened by 40 / 255, about a sixth.
  if (d.itemState & ODS_SELECTED) relleno = Mezclar(relleno, RGB(0, 0, 0), 40);
  // Fills the whole rectangle with the body's colour first, because the corners outside the
  // rounded shape would otherwise keep whatever was there.
  HBRUSH fondo = CreateSolidBrush(CuerpoEn(arriba.y));
  FillRect(hdc, &r, fondo);
  DeleteObject(fondo);
  HBRUSH pincel = CreateSolidBrush(relleno);
  HPEN pluma = CreatePen(PS_SOLID, foco ? 2 : 1, foco ? RGB(40, 40, 40) : RGB(110, 110, 110));
  HGDIOBJ pa = SelectObject(hdc, pincel), pp = SelectObject(hdc, pluma);
  RoundRect(hdc, r.left, r.top, r.right, r.bottom, Escalar(6, dpi_), Escalar(6, dpi_));
  // The old brush and pen go back before the new ones are deleted; an object still selected in a
  // device context must not be deleted.
  SelectObject(hdc, pa);
  SelectObject(hdc, pp);
  DeleteObject(pincel);
  DeleteObject(pluma);

  HGDIOBJ antes = SelectObject(hdc, fuenteBoton_.Manejador());
  const SIZE t = MedirTexto(hdc, fuenteBoton_.Manejador(), b.titulo);
  const Imagen& imagen = imagenesBotones_[static_cast<size_t>(i)];
  const int lado = Escalar(kLadoImagenBoton, dpi_);
  const int espaciado = Escalar(a.espaciado, dpi_);
  // Picture and caption are centred as one block: in a button 100 wide, a 24 picture, a spacing of
  // 5 and a 40 text total 69, so the picture starts at 15 and the text at 44.
  const int total = t.cx + (imagen.Vacia() ? 0 : lado + espaciado);
  int x = (r.left + r.right - total) / 2;
  if (!imagen.Vacia()) {
    const int y = (r.top + r.bottom - lado) / 2;
    imagen.Dibujar(hdc, RECT{x, y, x + lado, y + lado});
    x += lado + espaciado;
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, Colorref(apariencia_.colorBoton));
  RECT texto{x, r.top, x + t.cx + 1, r.bottom};
  DrawTextW(hdc, W(b.titulo), -1, &texto, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, antes);
}

LRESULT VentanaDialogo::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_ERASEBKGND:
      // Claims the erasing as done: Pintar covers every row itself, and a background erased first
      // would flicker.
      return 1;
    case WM_DRAWITEM:
      PintarBoton(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(w);
      // BN_CLICKED is 0, the same notification code the keyboard's IDCANCEL carries, so the range
      // check on the id is what keeps Escape from counting as a button.
      if (HIWORD(w) == BN_CLICKED && id >= kPrimerId &&
          id < kPrimerId + static_cast<int>(datos_.size()))
        pulsado_ = id - kPrimerId;
      // IDCANCEL (Escape) and IDOK answer nothing: only a button closes the dialog.
      return 0;
    }
    case WM_CLOSE:
      // Swallows the request, so Alt+F4 doesn't close the dialog without an answer.
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}

}  // namespace

// Turns simple markup into plain text in one pass: tags are dropped, br and closing p or div
// become line breaks, and the listed entities become their characters. "<p>Uno</p><p>Dos &amp;
// tres</p>" gives "Uno", a line break and "Dos & tres", the break after the last paragraph being
// trimmed at the end.
std::u16string TextoDeMarcado(std::u16string_view m) {
  static constexpr std::pair<std::u16string_view, char16_t> kEntidades[] = {
      {u"&amp;", u'&'},  {u"&lt;", u'<'},   {u"&gt;", u'>'},
      {u"&quot;", u'"'}, {u"&#39;", u'\''}, {u"&nbsp;", u'\u00A0'}};
  std::u16string r;
  for (size_t i = 0; i < m.size();) {
    if (m[i] == u'<') {
      const size_t fin = m.find(u'>', i);
      if (fin == m.npos) {
        // A "<" that is never closed isn't a tag: the rest of the text is kept as it stands.
        r.append(m.substr(i));
        break;
      }
      std::u16string etiqueta(m.substr(i + 1, fin - i - 1));
      for (char16_t& c : etiqueta)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      // The name ends at a space, slash or tab, so "br", "br/" and "br /" all read as "br". A
      // closing tag starts with the slash and has an empty name, which is why those are compared
      // whole.
      const std::u16string_view nombre =
          std::u16string_view(etiqueta).substr(0, etiqueta.find_first_of(u" /\t"));
      if (nombre == u"br" || (nombre.empty() && etiqueta.starts_with(u"br")))
        r += u"\r\n";
      else if ((etiqueta == u"/p" || etiqueta == u"/div") && !r.empty())
        r += u"\r\n";
      i = fin + 1;
      continue;
    }
    if (m[i] == u'&') {
      bool leida = false;
      for (const auto& [entidad, caracter] : kEntidades)
        if (m.substr(i).starts_with(entidad)) {
          r += caracter;
          // Skips the entity just read, so its result isn't decoded again: "&amp;lt;" gives "&lt;"
          // and not "<".
          i += entidad.size();
          leida = true;
          break;
        }
      if (leida) continue;
    }
    // Ordinary characters land here, and so does an "&" that starts no listed entity.
    r += m[i++];
  }
  while (r.ends_with(u"\r\n")) r.resize(r.size() - 2);
  return r;
}

// Takes the style's stored buttons and default index; the look isn't copied but fetched by style
// at each Ejecutar.
TKVDialogoWin::TKVDialogoWin(EstiloDialogo estilo)
    : estilo_(estilo),
      botones_(marco::nucleo::BotonesGuardados(estilo)),
      predeterminado_(marco::nucleo::BotonPredeterminado(estilo)) {}

// An index into the old list would mean nothing in the new one, so the first button becomes the
// default.
void TKVDialogoWin::LimpiarBotones() {
  botones_.clear();
  predeterminado_ = 0;
}

// The reference lets the caller adjust the new button, but only until the list changes again, as
// adding may move the elements.
BotonDialogo& TKVDialogoWin::AgregarBoton(std::u16string titulo) {
  return botones_.emplace_back(marco::nucleo::BotonAgregado(std::move(titulo)));
}

// Runs on copies, so the fallback button is never stored. The owner is raised to its top-level
// window, since disabling and centring concern that one and not a control inside it. Without a
// pressed button both the result and the identifier are 0.
int TKVDialogoWin::Ejecutar(HWND sobre) {
  identificadorPulsado_ = 0;
  std::vector<BotonDialogo> botones = botones_;
  size_t predeterminado = predeterminado_;
  if (botones.empty()) botones.push_back(marco::nucleo::BotonDeRespaldo());
  if (predeterminado >= botones.size()) predeterminado = 0;
  VentanaDialogo ventana(marco::nucleo::AparienciaDe(estilo_), titulo_, mensaje_, botones,
                         predeterminado, sobre ? GetAncestor(sobre, GA_ROOT) : nullptr);
  const int indice = ventana.Esperar();
  if (indice < 0) return 0;
  identificadorPulsado_ = botones[static_cast<size_t>(indice)].identificador;
  return botones[static_cast<size_t>(indice)].resultado;
}

// ---- The module's operations ----

int TDialogosWin::Preguntar(TKVDialogoWin& d, std::u16string titulo, std::u16string mensaje,
                            const std::vector<std::u16string>* botones) {
  d.FijarTitulo(std::move(titulo));
  d.FijarMensaje(std::move(mensaje));
  if (botones) {
    // Replaces the buttons left from the previous call and numbers the new ones from 1 in the
    // order given, so identifier 0 remains free for "no button". An empty list leaves Ejecutar to
    // supply its fallback button. A null pointer skips this and keeps the dialog's present
    // buttons.
    d.LimpiarBotones();
    int id = 1;
    for (const std::u16string& b : *botones) d.AgregarBoton(b).identificador = id++;
  }
  return d.Ejecutar(principal_);
}

// Returns the identifier and not the result, because buttons added by caption differ only in the
// identifier: the second caption gives 2.
int TDialogosWin::msg(std::u16string t, std::u16string m, const std::vector<std::u16string>& b) {
  Preguntar(dlg, std::move(t), std::move(m), &b);
  return dlg.IdentificadorPulsado();
}

int TDialogosWin::msgError(std::u16string t, std::u16string m,
                           const std::vector<std::u16string>& b) {
  Preguntar(dlgError, std::move(t), std::move(m), &b);
  return dlgError.IdentificadorPulsado();
}

void TDialogosWin::msgOk(std::u16string t, std::u16string m) {
  Preguntar(dlgOk, std::move(t), std::move(m), nullptr);
}

void TDialogosWin::msgErrorOk(std::u16string t, std::u16string m) {
  Preguntar(dlgErrorOk, std::move(t), std::move(m), nullptr);
}

// Any outcome other than kResultadoSi counts as no.
bool TDialogosWin::msgSiNo(std::u16string t, std::u16string m) {
  return Preguntar(dlgSiNo, std::move(t), std::move(m), nullptr) == kResultadoSi;
}

bool TDialogosWin::msgErrorSiNo(std::u16string t, std::u16string m) {
  return Preguntar(dlgErrorSiNo, std::move(t), std::move(m), nullptr) == kResultadoSi;
}

}  // namespace marco::win
