/*
 * Builds the program's fixed-size main window and runs its messages. A layout written at 96 DPI is
 * scaled to the window's own DPI, first when the window is made and again whenever it moves to a
 * monitor with another, always in the order frame, fonts, placing of controls. The refresh cycle
 * calls the Mostrar methods, which fill the controls and, for prices, journal and quotes, pass the
 * news on through eventos_. Input takes the other way: Procesar gets it from the tray, the menus,
 * the keys and the frame, and Ejecutar carries out a chosen action or hands it on. The closing
 * event is sent through one method that lets it out a single time, however many closes arrive.
 */
#include "cotizador/win/MainWin.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "cotizador/win/MenuWin.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;
namespace pr = cotizador::nucleo::presentacion;

namespace {

using win32::Caja;
using win32::Escalar;

// A fixed frame with the system menu and minimise, no maximise and no resizing.
constexpr DWORD kEstilo =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The status bar ends flush with this area: 338 + 19 = 357 down and 352 across, so a change here
// needs one in kBarra too.
constexpr int kAnchoCliente = 352, kAltoCliente = 357;
constexpr UINT_PTR kTemporizador = 1;
// Procesar asks the tray first whether a message is its own, so this number must differ from the
// tray's, or the queued tasks would not be run.
constexpr UINT kMensajeTarea = WM_APP + 1;
constexpr UINT kZonaEstado = 1;
// The keyboard's way to a context menu, as an accelerator's command.
constexpr UINT kIdMenuTeclado = 0xF0;

// The layout at 96 DPI: left, top, width, height in the client area.
constexpr Caja kLogo{8, 8, 211, 40};
constexpr Caja kPanelCompra{44, 64, 113, 105};
constexpr Caja kPanelVenta{196, 64, 113, 105};
// Inside a panel's one-pixel bevel: the heading along its top, the price below.
constexpr Caja kTitulo{1, 1, 111, 18};
// Starts where the heading ends, 1 + 18 = 19. Its own ends, 1 + 111 = 112 and 19 + 85 = 104, leave
// the last pixel of the 113 by 105 panel to the bevel.
constexpr Caja kPrecio{1, 19, 111, 85};
constexpr Caja kConfirmado{11, 170, 330, 13};
constexpr Caja kMemo{11, 184, 330, 148};
constexpr Caja kBarra{0, 338, 352, 19};
// The panes' right edges: credit 145 wide, progress 100, status 88.
constexpr int kFinCredito = 145, kFinProgreso = 245, kFinEstado = 333;
constexpr int kAltoProgreso = 15;

// Goes by components because a COLORREF keeps red in its lowest byte; a plain cast would need both
// types to order their bytes alike.
constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

// Turns a place inside a panel into one in the client area, still at 96 DPI: the price in the sale
// panel lands at 196 + 1 = 197, 64 + 19 = 83. Callers scale the result.
Caja Dentro(Caja panel, Caja parte) {
  return Caja{panel.x + parte.x, panel.y + parte.y, parte.ancho, parte.alto};
}

// The outer frame for the layout's client area, which at 192 DPI is 704 by 714. Callers use only
// the differences between its edges, so the corner it comes back with has no meaning.
RECT TamanoMarco(UINT dpi) {
  RECT r{0, 0, Escalar(kAnchoCliente, dpi), Escalar(kAltoCliente, dpi)};
  win32::AjustarMarco(r, kEstilo, 0, dpi);
  return r;
}

HICON Icono(int lado) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, lado, lado, LR_DEFAULTCOLOR));
}

}  // namespace

// The order of the steps matters. The frame is made at the system's DPI because the window's own
// is known only once it exists; the controls must exist before CrearFuentes hands them fonts and
// Disponer places them. Messages can arrive during all this, while bandeja_ is still null, so
// whoever uses it from a message tests it first.
TMainWin::TMainWin(const std::u16string& titulo) {
  const int ladoIcono = GetSystemMetrics(SM_CXICON), ladoChico = GetSystemMetrics(SM_CXSMICON);
  const RECT marco = TamanoMarco(win32::DpiDelSistema());
  CrearVentana({L"CambioloMain", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), Icono(ladoIcono),
                Icono(ladoChico), 0},
               kEstilo, 0, win32::W(titulo), CW_USEDEFAULT, CW_USEDEFAULT, marco.right - marco.left,
               marco.bottom - marco.top, nullptr);
  // The monitor the system chose may have another DPI than the system's.
  dpi_ = win32::DpiDeVentana(h_);
  AjustarTamano(nullptr);
  tareas_.Fijar(h_, kMensajeTarea);

  // WM_CTLCOLORSTATIC reads this colour whenever the label paints, which can happen before
  // MostrarPendientes has composed a first line.
  colorLinea_ = Color(pr::kColorLinea);
  logo_ = win32::Imagen::DesdeRecurso(GetModuleHandleW(nullptr), L"LOGO");
  CrearControles();
  CrearFuentes();
  Disponer();
  // F5 sends the same command number as the menu's entry, so WM_COMMAND treats both alike. The
  // other two keys share a number that stands for no action and opens a menu instead.
  ACCEL teclas[] = {
      {FVIRTKEY, VK_F5, static_cast<WORD>(cotizador::win::IdDe(pr::Accion::Actualizar))},
      {FVIRTKEY | FSHIFT, VK_F10, kIdMenuTeclado},
      {FVIRTKEY, VK_APPS, kIdMenuTeclado},
  };
  teclas_ = CreateAcceleratorTableW(teclas, static_cast<int>(std::size(teclas)));
  bandeja_ = std::make_unique<TBandejaWin>(h_, dpi_);
  // The tick starts with the window.
  SetTimer(h_, kTemporizador, 1000, nullptr);
}

TMainWin::~TMainWin() {
  // The icon goes with the window it sends to.
  bandeja_.reset();
  // Leads straight to WM_DESTROY: the timer stops, waiting tasks are dropped and destruida is
  // sent. The cerrar event is not sent on this path; it comes from Terminar, WM_CLOSE or
  // WM_ENDSESSION.
  if (h_) DestroyWindow(h_);
  if (teclas_) DestroyAcceleratorTable(teclas_);
}

// With a suggested rectangle, as WM_DPICHANGED brings, only its corner is used; the size is
// reckoned here from the layout. With null the window stays where it is.
void TMainWin::AjustarTamano(const RECT* sugerido) {
  RECT actual{};
  GetWindowRect(h_, &actual);
  const POINT esquina =
      sugerido ? POINT{sugerido->left, sugerido->top} : POINT{actual.left, actual.top};
  const RECT marco = TamanoMarco(dpi_);
  SetWindowPos(h_, nullptr, esquina.x, esquina.y, marco.right - marco.left,
               marco.bottom - marco.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame at a DPI is the system's reckoning; what counts is the client area, so
  // whatever it missed by is made up (Wine, for one, draws every frame at 96 DPI).
  RECT cliente{};
  GetClientRect(h_, &cliente);
  // A client rectangle starts at 0, 0, so its right and bottom are its size. If 528 pixels are
  // wanted at 144 DPI and 520 came out, dx is 8 and the frame is made 8 wider.
  const int dx = Escalar(kAnchoCliente, dpi_) - cliente.right;
  const int dy = Escalar(kAltoCliente, dpi_) - cliente.bottom;
  if (dx != 0 || dy != 0)
    SetWindowPos(h_, nullptr, 0, 0, marco.right - marco.left + dx, marco.bottom - marco.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Parents and targets come first: the progress bar is a child of the status bar, and the tooltips
// need the handles of the controls they serve. The status pane's tooltip zone starts empty, as the
// panes have no place until Disponer sets them.
void TMainWin::CrearControles() {
  lbTituloCompra.Crear(h_, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, pr::kTituloCompra);
  lbTituloVenta.Crear(h_, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, pr::kTituloVenta);
  lbCompra.Crear(h_);
  lbVenta.Crear(h_);
  // SS_NOTIFY: a static control is otherwise transparent to the mouse, and its tooltip
  // never sees the pointer.
  lbConfirmado.Crear(h_, SS_CENTER | SS_NOPREFIX | SS_NOTIFY);
  Memo1.Crear(h_);
  BarraEstado.Crear(h_);
  pb.Crear(BarraEstado.Hwnd());
  pb.Fijar(0, 1);
  Tooltips.Crear(h_);
  Tooltips.AgregarControl(lbCompra.Hwnd());
  Tooltips.AgregarControl(lbVenta.Hwnd());
  Tooltips.AgregarControl(lbConfirmado.Hwnd());
  Tooltips.AgregarZona(BarraEstado.Hwnd(), kZonaEstado, RECT{});
}

// Runs again at every change of DPI, replacing all three fonts. Each control that shows text must
// be given its new handle here; one left out would keep pointing at the font of the former scale.
void TMainWin::CrearFuentes() {
  const std::u16string verdana = win32::FamiliaDisponible({u"Verdana", u"DejaVu Sans"});
  fuenteVentana_ = win32::Fuente(u"Tahoma", 11, false, dpi_);
  fuenteTitulo_ = win32::Fuente(verdana, 16, true, dpi_);
  fuentePrecio_ = win32::Fuente(verdana, 24, true, dpi_);
  for (win32::Control* c : std::initializer_list<win32::Control*>{&lbConfirmado, &BarraEstado})
    c->FijarFuente(fuenteVentana_.Manejador());
  Memo1.FijarFuente(fuenteVentana_.Manejador());
  lbTituloCompra.FijarFuente(fuenteTitulo_.Manejador());
  lbTituloVenta.FijarFuente(fuenteTitulo_.Manejador());
  lbCompra.FijarFuente(fuentePrecio_.Manejador(), dpi_);
  lbVenta.FijarFuente(fuentePrecio_.Manejador(), dpi_);
  SendMessageW(Tooltips.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(fuenteVentana_.Manejador()),
               FALSE);
}

// Needs the controls made and the fonts set, and can be repeated at any DPI. The panes are fixed
// before their rectangles are read, since the progress bar and the status tooltip's zone are
// placed from those rectangles.
void TMainWin::Disponer() {
  lbTituloCompra.Mover(Escalar(Dentro(kPanelCompra, kTitulo), dpi_));
  lbCompra.Mover(Escalar(Dentro(kPanelCompra, kPrecio), dpi_));
  lbTituloVenta.Mover(Escalar(Dentro(kPanelVenta, kTitulo), dpi_));
  lbVenta.Mover(Escalar(Dentro(kPanelVenta, kPrecio), dpi_));
  lbConfirmado.Mover(Escalar(kConfirmado, dpi_));
  Memo1.Mover(Escalar(kMemo, dpi_));
  BarraEstado.Mover(Escalar(kBarra, dpi_));
  SendMessageW(BarraEstado.Hwnd(), SB_SETMINHEIGHT, Escalar(kBarra.alto, dpi_), 0);
  BarraEstado.FijarPanes(
      {Escalar(kFinCredito, dpi_), Escalar(kFinProgreso, dpi_), Escalar(kFinEstado, dpi_)});
  // Panes keep their texts when the bar is laid out again, but SB_SETTEXT's drawing
  // flags go with the text: set them once more with the same text.
  if (BarraEstado.TextoPane(kPaneCredito).empty())
    BarraEstado.FijarTextoPane(kPaneCredito, pr::kCredito);
  BarraEstado.FijarTextoPane(kPaneProgreso, u"");
  BarraEstado.FijarTextoPane(kPaneEstado, BarraEstado.TextoPane(kPaneEstado));
  const RECT pane = BarraEstado.RectPane(kPaneProgreso);
  const int alto = Escalar(kAltoProgreso, dpi_);
  // Centres the progress bar in the status bar's height: at 96 DPI (19 - 15) / 2 = 2, so it runs
  // from 2 to 17.
  const int arriba = (Escalar(kBarra.alto, dpi_) - alto) / 2;
  pb.Mover(RECT{pane.left, arriba, pane.right, arriba + alto});
  Tooltips.MoverZona(BarraEstado.Hwnd(), kZonaEstado, BarraEstado.RectPane(kPaneEstado));
  InvalidateRect(h_, nullptr, TRUE);
}

void TMainWin::Mostrar(int comoMostrar) {
  ShowWindow(h_, comoMostrar);
  UpdateWindow(h_);
}

RECT TMainWin::RectLogo() const {
  return Escalar(kLogo, dpi_);
}

RECT TMainWin::RectPanel(Precio precio) const {
  return Escalar(precio == Precio::Compra ? kPanelCompra : kPanelVenta, dpi_);
}

// ---- What it shows ----

void TMainWin::MostrarPrecio(Precio precio, std::u16string_view texto) {
  (precio == Precio::Compra ? lbCompra : lbVenta).FijarTexto(texto);
}

// The cycle's way to show a price. Only this overload sends preciosMostrados; the one taking text
// just fills the label.
void TMainWin::MostrarPrecio(Precio precio, int32_t valor) {
  MostrarPrecio(precio, pr::TextoPrecio(valor));
  if (eventos_.preciosMostrados) eventos_.preciosMostrados();
}

void TMainWin::MostrarDiario(const Diario& diario) {
  Memo1.Mostrar(diario);
  if (eventos_.diario) eventos_.diario(diario, {});
}

void TMainWin::AgregarAlDiario(const Diario& diario, std::u16string_view agregado) {
  Memo1.Agregado(diario);
  if (eventos_.diario) eventos_.diario(diario, agregado);
}

void TMainWin::MostrarEstado(const std::u16string& texto, const std::u16string& motivo) {
  BarraEstado.FijarTextoPane(kPaneEstado, texto);
  Tooltips.FijarTextoZona(BarraEstado.Hwnd(), kZonaEstado, motivo);
}

void TMainWin::MostrarProgreso(int partes, int total) {
  pb.Fijar(partes, total);
}

// Keeps the parts of the confirmation line and has MostrarPendientes compose it again, so that a
// notice of waiting lines already on show is not lost.
void TMainWin::MostrarFrescura(const TextosFrescura& textos) {
  frescura_ = textos;
  confirmado_ = textos.confirmado;
  movimiento_ = textos.movimiento;
  motivoBreve_ = textos.motivoBreve;
  MostrarPendientes(pendientes_);
  for (win32::EtiquetaSombreada* e : {&lbCompra, &lbVenta}) {
    e->FijarColor(Color(textos.vencidos ? pr::kColorPrecioVencido : pr::kColorTexto));
    Tooltips.FijarTextoControl(e->Hwnd(), textos.motivo);
  }
  // The tray icon is made at the end of the constructor and goes first in the destructor, so it
  // can be missing here.
  if (bandeja_) {
    bandeja_->FijarTooltip(textos.resumen.empty() ? std::u16string(pr::kTooltipInicial)
                                                  : textos.resumen);
    bandeja_->FijarEstado(textos.venta, textos.sentido, textos.vencidos);
  }
  if (eventos_.preciosMostrados) eventos_.preciosMostrados();
}

// Composes the line under the prices from all its parts, not just the notice given. ComponerLinea
// settles text, colour and tooltip; this method lends it a way to measure and then shows the
// outcome.
void TMainWin::MostrarPendientes(const std::u16string& aviso) {
  // MostrarFrescura passes pendientes_ itself, so this can be a self-assignment, which the string
  // class allows.
  pendientes_ = aviso;
  RECT sitio{};
  GetClientRect(lbConfirmado.Hwnd(), &sitio);
  HDC hdc = GetDC(lbConfirmado.Hwnd());
  // A fresh device context holds the system font; without this the widths would be measured in a
  // font the label does not use.
  HGDIOBJ antes = hdc ? SelectObject(hdc, fuenteVentana_.Manejador()) : nullptr;
  const pr::Linea linea = pr::ComponerLinea(
      {confirmado_, movimiento_, pendientes_, archivoDiario_, motivoBreve_},
      [&](std::u16string_view texto) {
        SIZE medida{};
        const std::u16string t(texto);
        if (hdc) GetTextExtentPoint32W(hdc, win32::W(t), static_cast<int>(t.size()), &medida);
        // With the label 330 pixels wide, a text of 330 fits and one of 331 does not. Without a
        // device context the measure stays 0 and every text counts as fitting.
        return medida.cx <= sitio.right;
      });
  if (hdc) {
    SelectObject(hdc, antes);
    ReleaseDC(lbConfirmado.Hwnd(), hdc);
  }
  // Set before the text, as changing the text can paint the label at once, and painting reads this
  // colour.
  colorLinea_ = Color(linea.color);
  lbConfirmado.FijarTexto(linea.texto);
  Tooltips.FijarTextoControl(lbConfirmado.Hwnd(), linea.tooltip);
  // The colour can change while the text stays the same, and it reaches the screen only when the
  // label paints again.
  InvalidateRect(lbConfirmado.Hwnd(), nullptr, TRUE);
}

void TMainWin::MostrarCotizaciones(
    const std::vector<cotizador::nucleo::EstadoCotizacion>& cotizaciones) {
  // The menus are built from this flag each time they open, so an empty list takes the entry out
  // again from the next opening on.
  conCotizaciones_ = !cotizaciones.empty();
  if (eventos_.cotizaciones) eventos_.cotizaciones(cotizaciones);
}

void TMainWin::ReiniciarTic() {
  // A timer set again with its id starts its count anew.
  SetTimer(h_, kTemporizador, 1000, nullptr);
}

void TMainWin::MostrarError(const std::u16string& mensaje) {
  win32::ReportarFallo(mensaje);
}

std::u16string TMainWin::TooltipEstado() const {
  return Tooltips.TextoZona(BarraEstado.Hwnd(), kZonaEstado);
}

std::u16string TMainWin::TooltipPrecio(Precio precio) const {
  return Tooltips.TextoControl((precio == Precio::Compra ? lbCompra : lbVenta).Hwnd());
}

void TMainWin::Publicar(std::function<void()> tarea) {
  tareas_.Publicar(std::move(tarea));
}

POINT TMainWin::Posicion() const {
  RECT r{};
  GetWindowRect(h_, &r);
  return POINT{r.left, r.top};
}

// Gathers the monitors' work areas, asks LugarDeLaVentana for a corner that suits the frame's
// present size, and moves without resizing. The enumeration finishes before the call returns, so
// its callback can fill a local vector through the pointer in its last argument.
bool TMainWin::MoverA(POINT esquina) {
  // The monitors' work areas: a frame under the taskbar is as hard to reach as one off
  // the screen.
  std::vector<pr::Rectangulo> monitores;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM datos) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        // TRUE goes on to the next monitor; FALSE would end the enumeration and lose the rest.
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        const RECT& r = info.rcWork;
        // Edges become a corner and a size: a work area from 1920 to 3840 is stored as x 1920,
        // width 1920.
        reinterpret_cast<std::vector<pr::Rectangulo>*>(datos)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitores));
  RECT marco{};
  GetWindowRect(h_, &marco);
  const auto lugar = pr::LugarDeLaVentana(
      {esquina.x, esquina.y, marco.right - marco.left, marco.bottom - marco.top}, monitores);
  if (!lugar) return false;
  SetWindowPos(h_, nullptr, lugar->x, lugar->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// ---- Menus and keys ----

void TMainWin::Terminar() {
  // Comes before the window is destroyed, so that cerrar finds it and its controls still there.
  // Unlike Cerrar, this does not ask alCerrar whether to stay in the tray.
  TerminarUnaVez();
  DestroyWindow(h_);
}

void TMainWin::MostrarDesdeBandeja() {
  enBandeja_ = false;
  // SW_SHOW would leave a minimised window minimised; only SW_RESTORE opens it again.
  ShowWindow(h_, IsIconic(h_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(h_);
}

void TMainWin::OtroArranque() {
  if (pr::DecidirOtroArranque(enBandeja_) == pr::AnteOtroArranque::MostrarVentana)
    MostrarDesdeBandeja();
}

// The system sends the resulting WM_COMMAND instead of posting it, so the action has already run
// when this returns true, and the message loop must not dispatch the key as well.
bool TMainWin::TraducirTecla(MSG& mensaje) {
  return teclas_ && TranslateAcceleratorW(h_, teclas_, &mensaje);
}

// Copying and selecting concern only the journal box and end here. Mostrar is done here and also
// reported; every other action is only reported through eventos_.accion.
void TMainWin::Ejecutar(pr::Accion accion) {
  switch (accion) {
    case pr::Accion::Copiar:
      Memo1.Copiar();
      return;
    case pr::Accion::SeleccionarTodo:
      Memo1.SeleccionarTodo();
      return;
    case pr::Accion::Mostrar:
      MostrarDesdeBandeja();
      break;
    default:
      break;
  }
  if (eventos_.accion) eventos_.accion(accion);
}

void TMainWin::AbrirMenu(const std::vector<pr::EntradaMenu>& entradas, POINT donde,
                         bool desdeBandeja) {
  // Copying depends on the journal's selection, which the window can see for itself; the rest is
  // asked of the event, and counts as allowed when none is set.
  auto habilitada = [this](pr::Accion a) {
    if (a == pr::Accion::Copiar) return Memo1.HaySeleccion();
    return !eventos_.habilitada || eventos_.habilitada(a);
  };
  if (const auto elegida = cotizador::win::Elegir(h_, entradas, donde, habilitada, desdeBandeja))
    Ejecutar(*elegida);
}

// Opens at the middle of the journal box when it has the focus, otherwise of the window, in screen
// pixels: edges at 100 and 452 give x = 276.
void TMainWin::MenuDesdeTeclado() {
  const bool enDiario = GetFocus() == Memo1.Hwnd();
  RECT r{};
  GetWindowRect(enDiario ? Memo1.Hwnd() : h_, &r);
  AbrirMenu(enDiario ? pr::MenuDiario(conCotizaciones_) : pr::MenuVentana(conCotizaciones_),
            POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// ---- Messages ----

void TMainWin::TerminarUnaVez() {
  if (terminada_) return;
  // Marked before the event runs, so a close that arrives from within cerrar does not send it
  // again.
  terminada_ = true;
  if (eventos_.cerrar) eventos_.cerrar();
}

void TMainWin::Pintar(HDC hdc, const RECT&) {
  logo_.Dibujar(hdc, RectLogo());
  // A raised bevel of one pixel (at 96 DPI) around each price box.
  const int grosor = std::max(1, Escalar(1, dpi_));
  // Draws one ring per pixel of thickness, each inside the last. At 192 DPI that is two rings, the
  // width that the labels' offset of 1 leaves free at that scale; below 96 DPI there is still one.
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    RECT r = RectPanel(p);
    for (int i = 0; i < grosor; ++i) {
      DrawEdge(hdc, &r, BDR_RAISEDINNER, BF_RECT);
      InflateRect(&r, -1, -1);
    }
  }
}

LRESULT TMainWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  // Asked before the switch, since which messages are the tray's is known only to the tray object.
  if (bandeja_ && bandeja_->EsSuyo(mensaje)) {
    POINT donde{};
    switch (bandeja_->Procesar(mensaje, w, l, donde)) {
      case TBandejaWin::Pedido::Mostrar:
        MostrarDesdeBandeja();
        break;
      case TBandejaWin::Pedido::Pulsado:
        if (pr::DecidirPulsacionBandeja(IsWindowVisible(h_) != FALSE, IsIconic(h_) != FALSE) ==
            pr::AlPulsarBandeja::Ocultar)
          ShowWindow(h_, SW_HIDE);
        else
          MostrarDesdeBandeja();
        break;
      case TBandejaWin::Pedido::Menu:
        AbrirMenu(pr::MenuBandeja(conCotizaciones_), donde, true);
        break;
      case TBandejaWin::Pedido::Nada:
        break;
    }
    return 0;
  }
  switch (mensaje) {
    case WM_CONTEXTMENU: {
      // The journal box passes its own on: its entries come first.
      const bool delDiario = reinterpret_cast<HWND>(w) == Memo1.Hwnd();
      // A position of -1 means the menu was asked for from the keyboard, with no pointer place to
      // use.
      if (l == -1) {
        MenuDesdeTeclado();
      } else {
        // The signed macros matter on a monitor left of the main one: LOWORD would read an x of
        // -100 as 65436.
        AbrirMenu(delDiario ? pr::MenuDiario(conCotizaciones_) : pr::MenuVentana(conCotizaciones_),
                  POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(w) == kIdMenuTeclado) {
        MenuDesdeTeclado();
        return 0;
      }
      // The high word is 0 for a menu entry and 1 for an accelerator; anything larger is a
      // control's notification and goes on to the base class.
      if (const auto accion = cotizador::win::AccionDe(LOWORD(w)); accion && HIWORD(w) <= 1) {
        Ejecutar(*accion);
        return 0;
      }
      break;
    // The system keeps the low four bits of w for its own use, hence the mask: 0xF063 is still
    // SC_CLOSE, 0xF060. Without an alCerrar event, or with another answer from it, the command
    // goes on to the base class.
    case WM_SYSCOMMAND:
      // The user's own close (the frame's button, Alt+F4, the system menu): the tray may
      // keep the program. A WM_CLOSE sent from outside (an installer, a session's end)
      // always ends it.
      if ((w & 0xFFF0) == SC_CLOSE && eventos_.alCerrar &&
          eventos_.alCerrar() == pr::AlCerrar::OcultarEnBandeja) {
        // OtroArranque decides by this flag whether to bring the window back; MostrarDesdeBandeja
        // clears it.
        enBandeja_ = true;
        ShowWindow(h_, SW_HIDE);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      // White behind every label; dark text.
      HDC hdc = reinterpret_cast<HDC>(w);
      SetBkColor(hdc, Color(pr::kFondo));
      SetTextColor(hdc, reinterpret_cast<HWND>(l) == lbConfirmado.Hwnd() ? colorLinea_
                                                                         : Color(pr::kColorTexto));
      // The brush fills the label, while SetBkColor covers only the cells behind the letters; if
      // the two differed, the text would stand on blocks. A stock brush needs no deleting, so it
      // can be returned at every paint.
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_TIMER:
      if (w == kTemporizador && eventos_.tic) eventos_.tic();
      return 0;
    case kMensajeTarea:
      tareas_.Correr();
      return 0;
    case WM_SETTINGCHANGE:
      // This message is broadcast for many settings, and l may be null, so it is tested before
      // being read as text.
      if (l && lstrcmpiW(reinterpret_cast<const wchar_t*>(l), L"intl") == 0 && eventos_.regional)
        eventos_.regional();
      return 0;
    case WM_DPICHANGED: {
      // Set first because the frame, the fonts and the layout below are all scaled by it.
      dpi_ = HIWORD(w);
      if (bandeja_) bandeja_->CambiarDpi(dpi_);
      AjustarTamano(reinterpret_cast<const RECT*>(l));
      CrearFuentes();
      Disponer();
      return 0;
    }
    case WM_CLOSE:
      TerminarUnaVez();
      DestroyWindow(h_);
      return 0;
    case WM_QUERYENDSESSION:
      // Agrees without closing anything, as another program may still refuse; WM_ENDSESSION then
      // arrives with w at 0 and the window carries on.
      return TRUE;
    case WM_ENDSESSION:
      // The system may end the process as soon as this returns: this is the close.
      if (w) TerminarUnaVez();
      // The window is not destroyed here; should a WM_CLOSE still follow, terminada_ keeps cerrar
      // from being sent twice.
      return 0;
    case WM_DESTROY:
      KillTimer(h_, kTemporizador);
      // Tasks that have not run by now are dropped, as the window they were meant for is going.
      tareas_.Descartar();
      if (eventos_.destruida) eventos_.destruida();
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}
