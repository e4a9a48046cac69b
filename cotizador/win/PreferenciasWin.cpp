/*
 * Builds and runs a modal preferences window from plain child controls, over a model that holds
 * the values and checks them. The constructor creates the window, its controls and its font in
 * that order, then lays them out; Ejecutar pumps messages until Terminar raises a flag. Edits
 * reach Procesar as WM_COMMAND, are offered first to the other quotes' part and then to the rows,
 * and go into the model at once. Showing or hiding a note, or a new DPI, ends in Disponer, which
 * places the controls again from top to bottom. Check results arrive through a task queue, as a
 * message to this window.
 */
#include "cotizador/win/PreferenciasWin.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "win32/Accesible.h"
#include "win32/Acceso.h"
#include "win32/Dialogo.h"

namespace pr = cotizador::nucleo::presentacion;
using win32::AltoEnvuelto;
using win32::Escalar;
using win32::MedirLinea;

namespace {

constexpr DWORD kEstilo = win32::kEstiloDialogo;
constexpr DWORD kEstiloEx = win32::kEstiloExDialogo;

// The layout at 96 DPI, as Windows' own dialogs space their controls.
constexpr int kMargen = win32::kDialogo.margen;
constexpr int kSeparacionFilas = win32::kDialogo.separacionFilas;
constexpr int kSeparacionColumnas = win32::kDialogo.separacionColumnas;
constexpr int kAltoCampo = win32::kDialogo.altoCampo;
constexpr int kAltoCaja = 17;
constexpr int kHuecoCaja = 22;  // the box's square and the gap before its text
constexpr int kAnchoBoton = win32::kDialogo.anchoBoton, kAltoBoton = win32::kDialogo.altoBoton,
              kSeparacionBotones = win32::kDialogo.separacionBotones;
constexpr int kSeparacionAntesDeBotones = 11;
constexpr int kAltoListaPeriodos = 200;  // the period list when it drops down
// Private to this window: tareas_ is bound to it in the constructor, and Procesar answers it by
// running the queued tasks.
constexpr UINT kMensajeTarea = WM_APP + 1;

// The model's colours have red in the high byte, a COLORREF has it in the low one: 0xFF8000
// becomes 0x000080FF.
constexpr COLORREF Colorref(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
// The inverse of Colorref, used to hand a system colour to the model.
constexpr uint32_t Rgb(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

// The four boxes. CrearControles and AlCambiar name three of them and let the last case stand for
// AjustarRegional, so a box added here needs its own case in both, or it would read and write that
// field.
bool EsCaja(pr::Control c) {
  switch (c) {
    case pr::Control::Avisos:
    case pr::Control::InicioSesion:
    case pr::Control::SeguirEnBandeja:
    case pr::Control::AjustarRegional:
      return true;
    default:
      return false;
  }
}

// The rows typed into. As with the boxes, the code that picks the model's string names Direccion
// and Umbral and takes whatever is left as Niveles.
bool EsTexto(pr::Control c) {
  return c == pr::Control::Direccion || c == pr::Control::Umbral || c == pr::Control::Niveles;
}

}  // namespace

namespace {

// The check's result comes back through the dialog's own queue.
pr::OpcionesPreferencias ConCola(pr::OpcionesPreferencias opciones, win32::ColaTareas& cola) {
  // A queue given by the caller is kept, and without a fetch function none is needed. The queue is
  // passed while the model is being built, so tareas_ must be declared before modelo_.
  if (opciones.obtener && !opciones.encolar) opciones.encolar = cola.Encolar();
  return opciones;
}

}  // namespace

// The order matters: the DPI is read from the window, CrearFuentes walks the controls already
// made, and Disponer measures with that font. The owner is raised to its root window because
// `dueno` may be a child control, and it is the top-level window that Ejecutar has to disable.
TPreferenciasWin::TPreferenciasWin(plataforma::AlmacenRegistro& almacen,
                                   pr::OpcionesPreferencias opciones, HWND dueno)
    : modelo_(almacen, ConCola(std::move(opciones), tareas_)),
      dueno_(dueno ? GetAncestor(dueno, GA_ROOT) : nullptr) {
  const std::u16string titulo(pr::kTituloPreferencias);
  // The 100 by 100 size is provisional: Disponer gives the real one once the texts can be
  // measured.
  CrearVentana({kClase, GetSysColorBrush(COLOR_3DFACE), nullptr, nullptr, 0}, kEstilo, kEstiloEx,
               win32::W(titulo), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, dueno_);
  // The icon of the program file, when it has one, on the caption.
  if (HICON icono = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"))
    SendMessageW(h_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icono));
  dpi_ = win32::DpiDeVentana(h_);
  tareas_.Fijar(h_, kMensajeTarea);
  // What a screen reader says of a field beyond its label's words: the model's name and
  // description, through Windows' dynamic annotation. Without the service a field keeps
  // the name its label gives it.
  anotaciones_ = std::make_unique<win32::AnotacionesAcceso>();
  // The error colour is chosen against the fill it is drawn on, the same COLOR_3DFACE that
  // WM_CTLCOLORSTATIC paints.
  colorError_ = Colorref(pr::ColorError(Rgb(GetSysColor(COLOR_3DFACE))));
  CrearControles();
  CrearFuentes();
  Disponer();
}

// Destroyed in the body, while the members are still alive: WM_DESTROY comes back to Procesar,
// which uses tareas_ and anotaciones_.
TPreferenciasWin::~TPreferenciasWin() {
  if (h_) DestroyWindow(h_);
}

void TPreferenciasWin::Anotar(HWND campo, const pr::FilaPreferencias& fila) {
  anotaciones_->Anotar(campo, fila.nombreAccesible, fila.descripcionAccesible);
}

// Creates the controls with no size, leaving their places to Disponer, and fills them from the
// model's fields. Hidden rows get their controls too, so Campo can find them later.
void TPreferenciasWin::CrearControles() {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  auto crear = [&](DWORD estiloEx, const wchar_t* clase, DWORD estilo, int id,
                   const std::u16string& texto = {}) {
    // For a child window the menu argument carries the control's id, the same number WM_COMMAND
    // brings back in its low word.
    return CreateWindowExW(estiloEx, clase, win32::W(texto), WS_CHILD | WS_VISIBLE | estilo, 0, 0,
                           0, 0, h_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instancia,
                           nullptr);
  };
  const pr::CamposPreferencias& campos = modelo_.campos;
  consejos_.Crear(h_);
  // Made in the order they are drawn, top to bottom: that is the order of Tab, and a
  // label made right before its field is what names the field to a screen reader.
  for (const pr::FilaPreferencias& datos : modelo_.Filas()) {
    // Keeps a copy of the model's row as it was at creation; what changes later, such as the
    // check's note, has to be asked of the model or of the control.
    Fila f{datos};
    const Control c = datos.control;
    if (!datos.etiqueta.empty())
      f.etiqueta = crear(0, WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, IdEtiqueta(c),
                         datos.etiqueta);
    if (EsTexto(c)) {
      const std::u16string& valor = c == Control::Direccion ? campos.direccion
                                    : c == Control::Umbral  ? campos.umbral
                                                            : campos.niveles;
      f.campo = crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, IdCampo(c), valor);
      // Shown while the field is empty, also while it has the focus.
      SendMessageW(f.campo, EM_SETCUEBANNER, TRUE,
                   reinterpret_cast<LPARAM>(win32::W(datos.indicacion)));
      // Its button right after it, the next stop of Tab.
      if (!datos.boton.empty()) {
        probar_ =
            crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, IdCampo(Control::Probar), datos.boton);
        consejos_.AgregarControl(probar_);
        consejos_.FijarTextoControl(probar_, datos.consejoBoton);
      }
    } else if (c == Control::Periodo) {
      // A list to pick from: a typed number would be read in the system's language.
      f.campo = crear(0, WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IdCampo(c));
      // Named by its label's words rather than by the choice on show.
      win32::NombrarParaLectores(f.campo, datos.nombreAccesible);
      for (int m : cotizador::nucleo::kMinutosRefresco) {
        const std::u16string texto = pr::TextoPeriodo(m);
        const auto i =
            SendMessageW(f.campo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(texto)));
        // The minutes travel as the item's data, so AlCambiar reads a number back and never parses
        // the text shown.
        SendMessageW(f.campo, CB_SETITEMDATA, static_cast<WPARAM>(i), m);
        // When the stored minutes match no entry, the list stays without a choice and
        // campos.minutos keeps its value until the user picks one.
        if (m == campos.minutos) SendMessageW(f.campo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
    } else if (EsCaja(c)) {
      f.campo = crear(0, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, IdCampo(c),
                      datos.texto);
      const bool marcada = c == Control::Avisos            ? campos.avisos
                           : c == Control::InicioSesion    ? campos.inicioSesion
                           : c == Control::SeguirEnBandeja ? campos.seguirEnBandeja
                                                           : campos.ajustarRegional;
      SendMessageW(f.campo, BM_SETCHECK, marcada ? BST_CHECKED : BST_UNCHECKED, 0);
    } else {
      // The note on $CAMBIOLO_URL: text to read, not a stop of Tab.
      f.campo = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, IdCampo(c), datos.texto);
    }
    // The model decides what can be used: Umbral and Niveles, for one, are asked about again
    // whenever the Avisos box changes.
    EnableWindow(f.campo, modelo_.Activo(c));
    if (!datos.visible) {
      ShowWindow(f.campo, SW_HIDE);
      if (f.etiqueta) ShowWindow(f.etiqueta, SW_HIDE);
    }
    if (!datos.consejo.empty()) {
      consejos_.AgregarControl(f.campo);
      consejos_.FijarTextoControl(f.campo, datos.consejo);
    }
    Anotar(f.campo, datos);
    // Added once it is filled, so a notification sent while the row is being set up finds no match
    // in AlCambiar.
    filas_.push_back(std::move(f));
  }
  CrearOtras();
  // Starts hidden and empty; Disponer gives it room only while it has the visible style, which
  // Aceptar turns on.
  error_ = crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdError);
  ShowWindow(error_, SW_HIDE);
  aceptar_ =
      crear(0, WC_BUTTONW, WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, std::u16string(pr::kTextoAceptar));
  cancelar_ = crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL,
                    std::u16string(pr::kTextoCancelar));
}

// These controls have fixed ids and no stored handles: Otro looks them up by id each time.
// CrearControles calls this between the rows and the final buttons so that Tab passes through them
// in that order.
void TPreferenciasWin::CrearOtras() {
  using T = pr::TextosEdicionCotizaciones;
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  auto crear = [&](DWORD estiloEx, const wchar_t* clase, DWORD estilo, int id,
                   std::u16string_view texto = {}) {
    const std::u16string t(texto);
    return CreateWindowExW(estiloEx, clase, win32::W(t), WS_CHILD | WS_VISIBLE | estilo, 0, 0, 0, 0,
                           h_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instancia,
                           nullptr);
  };
  // In Tab's order: the list, its buttons, then the chosen quote's fields.
  // A heading, not a group box: the form's rows above stand without frames too.
  crear(0, WC_STATICW, SS_LEFT | SS_NOPREFIX, kIdGrupoOtras, T::kTitulo);
  // LBS_NOTIFY is what makes the list report a new selection. LBS_NOINTEGRALHEIGHT keeps the exact
  // height DisponerOtras asks for, instead of shrinking it to whole lines and losing the alignment
  // with the buttons.
  HWND lista =
      crear(WS_EX_CLIENTEDGE, WC_LISTBOXW,
            WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kIdListaOtras);
  consejos_.AgregarControl(lista);
  consejos_.FijarTextoControl(lista, T::kDescripcionLista);
  anotaciones_->Anotar(lista, T::kNombreLista, T::kDescripcionLista);
  // WS_GROUP starts a group that runs to the next control with that style, the name field, so the
  // arrow keys move among these four buttons.
  crear(0, WC_BUTTONW, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kIdAgregarOtra, T::kAgregar);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kIdQuitarOtra, T::kQuitar);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kIdSubirOtra, T::kSubir);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, kIdBajarOtra, T::kBajar);
  // Each label right before its field: it names the field to a screen reader.
  crear(0, WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kIdEtiquetaNombreOtra, T::kNombre);
  HWND nombre =
      crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, kIdNombreOtra);
  crear(0, WC_STATICW, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kIdEtiquetaDireccionOtra,
        T::kDireccion);
  HWND direccion = crear(WS_EX_CLIENTEDGE, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, kIdDireccionOtra);
  crear(0, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, kIdAvisarOtra, T::kAvisar);
  const std::u16string indicacionNombre(T::kIndicacionNombre),
      indicacionDireccion(T::kIndicacionDireccion);
  SendMessageW(nombre, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(win32::W(indicacionNombre)));
  SendMessageW(direccion, EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(win32::W(indicacionDireccion)));
  MostrarOtras();
}

// Rebuilds the whole part from the model. Setting a field's text sends EN_CHANGE at once, and
// AlCambiarOtras would take it for typing and write it into the chosen quote; mostrandoOtras_
// stops that, so it has to be cleared on every way out of here.
void TPreferenciasWin::MostrarOtras() {
  mostrandoOtras_ = true;
  const pr::EdicionCotizaciones& e = modelo_.otras;
  HWND lista = Otro(kIdListaOtras);
  SendMessageW(lista, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < e.Lista().size(); ++i) {
    const std::u16string fila = e.TextoFila(i);
    SendMessageW(lista, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(fila)));
  }
  // With no quotes the list still shows one explanatory line. It stands for no quote, so its index
  // must not reach the model; AlCambiarOtras checks for the empty list before using a selection.
  if (e.Lista().empty()) {
    const std::u16string nada(pr::TextosEdicionCotizaciones::kSinCotizaciones);
    SendMessageW(lista, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(nada)));
  }
  const auto elegida = e.Elegida();
  // An index of -1 clears the selection.
  SendMessageW(lista, LB_SETCURSEL, elegida ? static_cast<WPARAM>(*elegida) : WPARAM(-1), 0);
  EnableWindow(Otro(kIdQuitarOtra), e.Puede(pr::BotonCotizaciones::Quitar));
  EnableWindow(Otro(kIdSubirOtra), e.Puede(pr::BotonCotizaciones::Subir));
  EnableWindow(Otro(kIdBajarOtra), e.Puede(pr::BotonCotizaciones::Bajar));
  // With nothing chosen, the fields are filled from a default quote and disabled below. It is
  // declared before `c` because `c` may refer to it.
  const cotizador::nucleo::OtraCotizacion vacia;
  const auto& c = elegida ? e.Lista()[*elegida] : vacia;
  win32::FijarTextoVentana(Otro(kIdNombreOtra), c.nombre);
  win32::FijarTextoVentana(Otro(kIdDireccionOtra), c.direccion);
  SendMessageW(Otro(kIdAvisarOtra), BM_SETCHECK, c.avisar ? BST_CHECKED : BST_UNCHECKED, 0);
  for (int id : {kIdNombreOtra, kIdDireccionOtra, kIdAvisarOtra, kIdEtiquetaNombreOtra,
                 kIdEtiquetaDireccionOtra})
    EnableWindow(Otro(id), elegida.has_value());
  mostrandoOtras_ = false;
}

// Returns true for any id of this part, even when the notification needs no action, so that
// Procesar does not offer it to the rows as well.
bool TPreferenciasWin::AlCambiarOtras(int id, int notificacion) {
  pr::EdicionCotizaciones& e = modelo_.otras;
  if (id == kIdListaOtras) {
    if (notificacion == LBN_SELCHANGE && !e.Lista().empty()) {
      const auto i = SendMessageW(Otro(kIdListaOtras), LB_GETCURSEL, 0, 0);
      e.Elegir(i == LB_ERR ? std::nullopt : std::optional<size_t>(static_cast<size_t>(i)));
      MostrarOtras();
    }
    return true;
  }
  if (id >= kIdAgregarOtra && id <= kIdBajarOtra) {
    if (notificacion != BN_CLICKED) return true;
    // The button is found by its distance from the first id: 1304 - 1302 gives 2. The ids must
    // stay consecutive and in the order of BotonCotizaciones.
    const pr::BotonCotizaciones boton = static_cast<pr::BotonCotizaciones>(id - kIdAgregarOtra);
    e.Pulsar(boton);
    MostrarOtras();
    // After MostrarOtras, which enables the field when a quote is chosen: a disabled window cannot
    // take the keyboard.
    if (boton == pr::BotonCotizaciones::Agregar) SetFocus(Otro(kIdNombreOtra));
    return true;
  }
  if (id != kIdNombreOtra && id != kIdDireccionOtra && id != kIdAvisarOtra) return false;
  if (mostrandoOtras_) return true;
  if (id == kIdAvisarOtra && notificacion == BN_CLICKED)
    e.FijarAvisar(SendMessageW(Otro(id), BM_GETCHECK, 0, 0) == BST_CHECKED);
  else if (notificacion == EN_CHANGE && id == kIdNombreOtra)
    e.FijarNombre(win32::TextoVentana(Otro(id)));
  else if (notificacion == EN_CHANGE)
    e.FijarDireccion(win32::TextoVentana(Otro(id)));
  else
    return true;
  // The list's line of the quote follows what was typed.
  if (const auto i = e.Elegida()) {
    // Just this line is replaced. MostrarOtras would also set the text of the field being typed in
    // and lose the caret's place.
    HWND lista = Otro(kIdListaOtras);
    const std::u16string fila = e.TextoFila(*i);
    // A list box has no message to change a line, so it is deleted and inserted again. That drops
    // the selection, which is then restored; LB_SETCURSEL sends no LBN_SELCHANGE, so this does not
    // come back as a choice by the user.
    SendMessageW(lista, LB_DELETESTRING, *i, 0);
    SendMessageW(lista, LB_INSERTSTRING, *i, reinterpret_cast<LPARAM>(win32::W(fila)));
    SendMessageW(lista, LB_SETCURSEL, *i, 0);
  }
  return true;
}

// Stacks the heading, the list beside its buttons, two labelled fields and the box. The y it
// returns already includes the gap after the last row, as the caller's own running y does.
int TPreferenciasWin::DisponerOtras(HDC hdc, int y, int contenido) {
  using T = pr::TextosEdicionCotizaciones;
  auto e = [&](int v) { return Escalar(v, dpi_); };
  const int x = e(kMargen);
  const int altoTitulo = static_cast<int>(MedirLinea(hdc, std::u16string(T::kTitulo)).cy);
  MoveWindow(Otro(kIdGrupoOtras), x, y, contenido, altoTitulo, FALSE);
  const int arriba = y + altoTitulo;
  const int anchoBoton = e(kAnchoBoton);
  // The height of four buttons and their three gaps, each scaled on its own as in the loop below,
  // so that rounding cannot separate the list's lower edge from the last button's.
  const int altoLista = 4 * e(kAltoBoton) + 3 * e(kSeparacionBotones);
  int yy = arriba + e(kSeparacionBotones);
  MoveWindow(Otro(kIdListaOtras), x, yy, contenido - e(kSeparacionColumnas) - anchoBoton, altoLista,
             FALSE);
  for (int id = kIdAgregarOtra; id <= kIdBajarOtra; ++id)
    MoveWindow(Otro(id), x + contenido - anchoBoton,
               yy + (id - kIdAgregarOtra) * (e(kAltoBoton) + e(kSeparacionBotones)), anchoBoton,
               e(kAltoBoton), FALSE);
  yy += altoLista + e(kSeparacionFilas);
  // The two labels have a column of their own, as wide as the wider one, whatever the width of the
  // form's labels above.
  const int anchoEtiquetas = std::max<int>(MedirLinea(hdc, std::u16string(T::kNombre)).cx,
                                           MedirLinea(hdc, std::u16string(T::kDireccion)).cx);
  const int xCampo = x + anchoEtiquetas + e(kSeparacionColumnas);
  const int anchoCampo = x + contenido - xCampo;
  for (const auto& [etiqueta, campo] : {std::pair{kIdEtiquetaNombreOtra, kIdNombreOtra},
                                        std::pair{kIdEtiquetaDireccionOtra, kIdDireccionOtra}}) {
    MoveWindow(Otro(etiqueta), x, yy, anchoEtiquetas, e(kAltoCampo), FALSE);
    MoveWindow(Otro(campo), xCampo, yy, anchoCampo, e(kAltoCampo), FALSE);
    yy += e(kAltoCampo) + e(kSeparacionFilas);
  }
  MoveWindow(Otro(kIdAvisarOtra), x, yy, contenido, e(kAltoCaja), FALSE);
  yy += e(kAltoCaja) + e(kSeparacionFilas);
  return yy;
}

// Runs again on a DPI change. A control goes on using the handle it was last sent, so every child
// has to be given the new font.
void TPreferenciasWin::CrearFuentes() {
  fuente_ = win32::Fuente(win32::FamiliaDisponible({u"Segoe UI", u"Tahoma"}),
                          win32::kDialogo.pixelesFuente, false, dpi_);
  for (HWND c = GetWindow(h_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), FALSE);
  // The tooltip is a popup, not a child, so the walk above does not reach it.
  SendMessageW(consejos_.Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), FALSE);
}

// Null when no row carries the control.
HWND TPreferenciasWin::Campo(Control c) const {
  for (const Fila& f : filas_)
    if (f.datos.control == c) return f.campo;
  return nullptr;
}

// Measures first, then places, because the column widths depend on the widest text of all rows on
// show. Each row starts where the one above ended, so callers set texts and visibility before
// calling this.
void TPreferenciasWin::Disponer(const RECT* sugerido) {
  auto e = [&](int v) { return Escalar(v, dpi_); };
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_.Manejador());

  // Two columns: the labels as wide as the widest, the fields at least wide enough for
  // a usual address; a box takes both, and the dialog is as wide as its widest text.
  int anchoEtiquetas = 0, anchoCajas = 0;
  for (const Fila& f : filas_) {
    if (!Mostrada(f)) continue;
    if (f.etiqueta)
      anchoEtiquetas = std::max<int>(anchoEtiquetas, MedirLinea(hdc, f.datos.etiqueta).cx);
    if (EsCaja(f.datos.control))
      anchoCajas = std::max<int>(anchoCajas, MedirLinea(hdc, f.datos.texto).cx + e(kHuecoCaja));
  }
  const int xCampo = e(kMargen) + anchoEtiquetas + e(kSeparacionColumnas);
  const int anchoBotones = 2 * e(kAnchoBoton) + e(kSeparacionBotones);
  // The width between the margins. With labels of 90, a column gap of 8, a minimum address of 300,
  // boxes of 420 and buttons of 160 it is max(398, 420, 160) = 420, which leaves the fields 420 -
  // 98 = 322.
  const int contenido =
      std::max({anchoEtiquetas + e(kSeparacionColumnas) + e(pr::kAnchoMinimoDireccion), anchoCajas,
                anchoBotones});
  const int anchoCampo = e(kMargen) + contenido - xCampo;

  int y = e(kMargen);
  for (const Fila& f : filas_) {
    if (!Mostrada(f)) continue;
    const Control c = f.datos.control;
    int alto = e(kAltoCampo);
    if (EsCaja(c)) {
      alto = std::max(e(kAltoCaja), static_cast<int>(MedirLinea(hdc, f.datos.texto).cy));
      MoveWindow(f.campo, e(kMargen), y, contenido, alto, FALSE);
    } else if (c == Control::Entorno || c == Control::Prueba) {
      // Notes wrap inside the field column. The text is read from the control because the row's
      // copy does not follow what MostrarPrueba writes.
      alto = AltoEnvuelto(hdc, win32::TextoVentana(f.campo), anchoCampo);
      MoveWindow(f.campo, xCampo, y, anchoCampo, alto, FALSE);
    } else if (c == Control::Periodo) {
      // A drop-down list is given its open height; closed, it is as high as its font.
      MoveWindow(f.campo, xCampo, y, anchoCampo / 2, e(kAltoListaPeriodos), FALSE);
      // Read back after the move, since the list settles its own closed height; the row takes the
      // larger value so that the next one does not overlap it.
      const RECT r = win32::RectEnPadre(f.campo);
      alto = std::max(alto, static_cast<int>(r.bottom - r.top));
    } else if (c == Control::Direccion && probar_) {
      // The field gives its right end to its button.
      const int anchoBoton = std::max<int>(e(kAnchoBoton), MedirLinea(hdc, u"Probar").cx + e(16));
      const int anchoDireccion = anchoCampo - anchoBoton - e(kSeparacionBotones);
      MoveWindow(f.campo, xCampo, y, anchoDireccion, alto, FALSE);
      MoveWindow(probar_, xCampo + anchoCampo - anchoBoton, y, anchoBoton, alto, FALSE);
    } else {
      MoveWindow(f.campo, xCampo, y, anchoCampo, alto, FALSE);
    }
    // The label gets its row's full height, and SS_CENTERIMAGE centres its line in it, level with
    // the field.
    if (f.etiqueta) MoveWindow(f.etiqueta, e(kMargen), y, anchoEtiquetas, alto, FALSE);
    y += alto + e(kSeparacionFilas);
  }
  y = DisponerOtras(hdc, y, contenido);
  // The style bit rather than IsWindowVisible, which also depends on the parent and is false while
  // the dialog itself is hidden.
  if (GetWindowLongW(error_, GWL_STYLE) & WS_VISIBLE) {
    const int alto = AltoEnvuelto(hdc, win32::TextoVentana(error_), contenido);
    MoveWindow(error_, e(kMargen), y, contenido, alto, FALSE);
    y += alto + e(kSeparacionFilas);
  }
  // y already includes one row gap, which is exchanged here for the gap before the buttons: with a
  // row gap of 7, adding 11 - 7 = 4 leaves 11 in all.
  y += e(kSeparacionAntesDeBotones) - e(kSeparacionFilas);
  // Aceptar, then Cancelar, at the right.
  const int xCancelar = e(kMargen) + contenido - e(kAnchoBoton);
  MoveWindow(cancelar_, xCancelar, y, e(kAnchoBoton), e(kAltoBoton), FALSE);
  MoveWindow(aceptar_, xCancelar - e(kSeparacionBotones) - e(kAnchoBoton), y, e(kAnchoBoton),
             e(kAltoBoton), FALSE);
  const int anchoCliente = contenido + 2 * e(kMargen);
  const int altoCliente = y + e(kAltoBoton) + e(kMargen);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);

  // Centred over the owner the first time, kept on its monitor.
  win32::ColocarDialogo(h_, dueno_, SIZE{anchoCliente, altoCliente}, dpi_, sugerido, centrado_,
                        win32::Junto::Centrada);
}

void TPreferenciasWin::Mostrar() {
  ShowWindow(h_, SW_SHOW);
  SetForegroundWindow(h_);
  HWND primero = Campo(Control::Direccion);
  SetFocus(primero);
  // Selects the whole address, so that typing replaces it.
  SendMessageW(primero, EM_SETSEL, 0, -1);
}

// A nested loop serving all windows of this thread, which is how posted task messages arrive while
// the dialog waits. If a quit ends it, Terminar has not run and the result is false.
bool TPreferenciasWin::Ejecutar() {
  // Remembered so that an owner someone else had already disabled is not enabled on the way out.
  const bool habia = dueno_ && IsWindowEnabled(dueno_);
  if (habia) EnableWindow(dueno_, FALSE);
  Mostrar();
  MSG m;
  bool salir = false;
  while (!terminado_ && h_) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    // Zero is WM_QUIT and -1 is a failure. Both end the loop, but a quit alone is posted again.
    if (r <= 0) {
      salir = r == 0;
      break;
    }
    // Tab and the arrows between the controls, Enter as Aceptar, Escape as Cancelar.
    if (IsDialogMessageW(h_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The owner takes input again before this window goes, so that it, and not another
  // program's window, becomes the active one.
  if (habia) EnableWindow(dueno_, TRUE);
  if (h_) DestroyWindow(h_);
  if (dueno_) SetActiveWindow(dueno_);
  // The loop that asked to quit is the caller's: it must still see it.
  if (salir) PostQuitMessage(static_cast<int>(m.wParam));
  return guardado_;
}

// `visible` was copied at creation, but the check's note comes and goes, so for that row the model
// is asked each time.
bool TPreferenciasWin::Mostrada(const Fila& f) const {
  if (f.datos.control == Control::Prueba) return !modelo_.Prueba().texto.empty();
  return f.datos.visible;
}

// Called when a check starts, when it reports and when the address is edited. The text goes in
// before Disponer, which measures it from the control, and SW_SHOWNA shows the note without
// activating it.
void TPreferenciasWin::MostrarPrueba() {
  const pr::EstadoPrueba prueba = modelo_.Prueba();
  HWND nota = Campo(Control::Prueba);
  if (probar_) EnableWindow(probar_, modelo_.Activo(Control::Probar));
  win32::FijarTextoVentana(nota, prueba.texto);
  ShowWindow(nota, prueba.texto.empty() ? SW_HIDE : SW_SHOWNA);
  Disponer();
}

// Finds the row by its id and copies the control's state into the model. Ids are unique, so the
// search ends at the first match, and a notification of no interest changes nothing.
void TPreferenciasWin::AlCambiar(int id, int notificacion) {
  pr::CamposPreferencias& campos = modelo_.campos;
  for (const Fila& f : filas_) {
    if (id != IdCampo(f.datos.control)) continue;
    const Control c = f.datos.control;
    if (EsTexto(c) && notificacion == EN_CHANGE) {
      (c == Control::Direccion ? campos.direccion
       : c == Control::Umbral  ? campos.umbral
                               : campos.niveles) = win32::TextoVentana(f.campo);
      // A result of another address is not told beside this one.
      if (c == Control::Direccion && probar_) MostrarPrueba();
      // The edit that corrects the field at fault takes its message away.
      if (modelo_.Editado(c)) {
        ShowWindow(error_, SW_HIDE);
        win32::FijarTextoVentana(error_, u"");
        Disponer();
      }
    } else if (c == Control::Periodo && notificacion == CBN_SELCHANGE) {
      const auto i = SendMessageW(f.campo, CB_GETCURSEL, 0, 0);
      // With nothing selected the minutes stay as they were.
      if (i != CB_ERR)
        campos.minutos =
            static_cast<int>(SendMessageW(f.campo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    } else if (EsCaja(c) && notificacion == BN_CLICKED) {
      // An automatic box has already flipped when BN_CLICKED arrives, so this is the new state.
      const bool marcada = SendMessageW(f.campo, BM_GETCHECK, 0, 0) == BST_CHECKED;
      switch (c) {
        case Control::Avisos:
          campos.avisos = marcada;
          // The model answers from campos.avisos, so the new value has to be stored before asking
          // which of the two fields it enables.
          for (Control regla : {Control::Umbral, Control::Niveles})
            EnableWindow(Campo(regla), modelo_.Activo(regla));
          break;
        case Control::InicioSesion:
          campos.inicioSesion = marcada;
          break;
        case Control::SeguirEnBandeja:
          campos.seguirEnBandeja = marcada;
          break;
        default:
          campos.ajustarRegional = marcada;
          break;
      }
    }
    return;
  }
}

// The model checks and saves. On a refusal the dialog stays open with the message on show, and the
// focus goes to the field at fault when the error names one, either in a row or in a quote.
void TPreferenciasWin::Aceptar() {
  const auto error = modelo_.Aceptar();
  if (!error) {
    Terminar(true);
    return;
  }
  win32::FijarTextoVentana(error_, error->texto);
  ShowWindow(error_, SW_SHOWNA);
  Disponer();
  if (error->campo) {
    HWND campo = Campo(*error->campo);
    SetFocus(campo);
    SendMessageW(campo, EM_SETSEL, 0, -1);
  }
  if (error->cotizacion) {
    // The quote is chosen and its fields filled and enabled before the focus moves, since they may
    // have been showing another quote or none.
    modelo_.otras.Elegir(error->cotizacion->indice);
    MostrarOtras();
    HWND campo = Otro(error->cotizacion->campo == pr::CampoCotizacion::Nombre ? kIdNombreOtra
                                                                              : kIdDireccionOtra);
    SetFocus(campo);
    SendMessageW(campo, EM_SETSEL, 0, -1);
  }
}

// Sets the flags Ejecutar reads and hides the window. It runs inside the window's own message
// handling, so destroying it is left to Ejecutar or the destructor.
void TPreferenciasWin::Terminar(bool guardado) {
  guardado_ = guardado;
  terminado_ = true;
  ShowWindow(h_, SW_HIDE);
}

LRESULT TPreferenciasWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    // IsDialogMessageW asks this to learn which button Enter presses. The window is not of the
    // system's dialog class, so it has to answer for itself.
    case DM_GETDEFID:
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND: {
      // Enter and Escape also arrive here through IsDialogMessageW, as IDOK and IDCANCEL with
      // notification 0, which is BN_CLICKED, so keys and clicks share the same branches.
      const int id = LOWORD(w), notificacion = HIWORD(w);
      if (id == IDOK && notificacion == BN_CLICKED) {
        Aceptar();
      } else if (id == IdCampo(Control::Probar) && notificacion == BN_CLICKED) {
        // The callback shows the result when it comes; the call right after shows at once the
        // state the model is in now, button included.
        modelo_.Probar([this] { MostrarPrueba(); });
        MostrarPrueba();
        // The disabled button gives the focus back to the field it tries.
        if (GetFocus() == nullptr || GetFocus() == probar_) SetFocus(Campo(Control::Direccion));
      } else if (id == IDCANCEL && notificacion == BN_CLICKED) {
        Terminar(false);
      } else if (!AlCambiarOtras(id, notificacion)) {
        AlCambiar(id, notificacion);
      }
      return 0;
    }
    case kMensajeTarea:
      tareas_.Correr();
      return 0;
    case WM_CTLCOLORSTATIC: {
      // The refusal in the model's error colour for this fill; the rest as the system
      // draws a dialog.
      HDC hdc = reinterpret_cast<HDC>(w);
      // Both settings are needed: the text background colour is painted behind the letters, the
      // returned brush fills the rest. Check boxes and disabled edits send this message too and
      // get the same fill.
      SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
      const HWND control = reinterpret_cast<HWND>(l);
      const bool enError =
          control == error_ || (control == Campo(Control::Prueba) && modelo_.Prueba().fallo);
      SetTextColor(hdc, enError ? colorError_ : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_DPICHANGED:
      // The new DPI first, then the font made for it, then the layout that measures with that
      // font. The message carries the rectangle the system suggests for the window.
      dpi_ = HIWORD(w);
      CrearFuentes();
      Disponer(reinterpret_cast<const RECT*>(l));
      return 0;
    case WM_CLOSE:
      Terminar(false);
      return 0;
    case WM_DESTROY:
      // A check's result that comes later has no dialog to show it.
      tareas_.Descartar();
      // The annotations are kept by handle, which the system may give another window.
      anotaciones_->Quitar();
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}

// The dialog lives for this one call: model, queue and window are gone when it returns, and the
// result is all that is left.
bool AbrirPreferenciasWin(HWND dueno, plataforma::AlmacenRegistro& almacen,
                          const pr::OpcionesPreferencias& opciones) {
  TPreferenciasWin dialogo(almacen, opciones, dueno);
  return dialogo.Ejecutar();
}
