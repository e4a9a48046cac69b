/*
 * Draws a chart of recorded quotes in a window of its own, with buttons for its range, a list for
 * the quote and exports to PNG and CSV. User input arrives in Procesar, goes to the model, and
 * Mostrar then brings the readout, the spoken texts and the chart back in step with it. The chart
 * is planned in 96-DPI pixels by DibujarHistorial and painted by Dibujar at a given scale, which
 * serves both the screen and the PNG. Controls must exist before fonts, and fonts before Disponer,
 * since the layout measures text. Closing hides the window, so one object lives through many
 * openings.
 */
#include "cotizador/win/HistorialWin.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <oleacc.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "cotizador/nucleo/presentacion/DibujoHistorial.h"
#include "plataforma/archivos.h"
#include "win32/Com.h"
#include "win32/TeclasDialogo.h"

namespace pr = cotizador::nucleo::presentacion;
using pr::DibujoHistorial;
using pr::FormatoExportacion;
using pr::kOpcionesRango;
using pr::ModeloHistorial;
using pr::TextosHistorial;
using win32::Escalar;
using win32::W;

namespace {

// A frame that the user may resize and maximise.
constexpr DWORD kEstilo = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The layout at 96 DPI: the margins, the room between controls, the buttons' height,
// the room around a button's text and its least width.
constexpr int kMargen = 9, kEspacio = 6, kAltoBoton = 24, kRellenoBoton = 20,
              kAnchoMinimoBoton = 64;
// Procesar turns a button's id back into its place by subtracting this base: id 102 is
// kOpcionesRango[2]. The table must therefore stay short enough not to reach kIdPng.
constexpr int kIdRango = 100;  // + the range's place in kOpcionesRango
constexpr int kIdPng = 200, kIdCsv = 201;
constexpr int kIdCotizacion = 300;
constexpr int kAltoListaCotizaciones = 200;  // the choice's list when it drops down

// A COLORREF keeps red in its lowest byte, so the parts are taken out and put together again: red
// 0x12, green 0x34, blue 0x56 becomes 0x563412.
constexpr COLORREF Color(pr::Rgb c) {
  return RGB(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

// ---- What a screen reader is told beyond the controls' own texts ----

// A label that shows a value is read as "<nombre>: <its text>", or its name alone while
// it is empty: the text on show, named by what it is.
void NombrarValor(win32::AnotacionesAcceso& anotaciones, const win32::Etiqueta& etiqueta,
                  std::u16string_view nombre) {
  // The name is built from the text of this moment, so it has to be given again after each
  // FijarTexto on the label, or a screen reader would go on reading the former value.
  const std::u16string texto = etiqueta.Texto();
  anotaciones.Anotar(etiqueta.Hwnd(), texto.empty() ? std::u16string(nombre)
                                                    : std::u16string(nombre) + u": " + texto);
}

// ---- Painting the plan with GDI ----

// Places of the plan, in 96-DPI pixels, at `k` pixels each.
struct Escala {
  double k;
  // Rounds to the nearest pixel: at 1.5 a place of 5 falls on 8 (7.5 rounded away from zero).
  // Boxes are scaled by their two edges, not by their width, so that neighbours sharing an edge
  // meet without a gap or an overlap.
  int operator()(double v) const { return static_cast<int>(std::lround(v * k)); }
};

// Uses the stock DC brush, so there is nothing to create or delete; its colour stays set on `hdc`
// afterwards. FillRect leaves out the right and bottom edges of `r`.
void Rellenar(HDC hdc, const RECT& r, pr::Rgb color) {
  SetDCBrushColor(hdc, Color(color));
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A one-pixel line between two pixels, both drawn: a level or upright one as the
// filled run of pixels it covers, which stays whole at any scale.
void Trazar(HDC hdc, const pr::Linea& l, Escala s) {
  // The 1 is added before scaling, to take in the last pixel that FillRect leaves out. At scale 2
  // a level line at y = 10 fills from 20 up to 22, two pixels thick; at scale 1, from 10 up to 11.
  if (l.x1 == l.x2 || l.y1 == l.y2) {
    Rellenar(hdc,
             RECT{s(std::min(l.x1, l.x2)), s(std::min(l.y1, l.y2)), s(std::max(l.x1, l.x2) + 1),
                  s(std::max(l.y1, l.y2) + 1)},
             l.color);
    return;
  }
  // Slanted lines need a pen, at least one pixel wide at small scales. It is taken out of the DC
  // before it is deleted, as GDI asks of any selected object.
  HPEN lapiz = CreatePen(PS_SOLID, std::max(1, s(1)), Color(l.color));
  HGDIOBJ antes = SelectObject(hdc, lapiz);
  MoveToEx(hdc, s(l.x1), s(l.y1), nullptr);
  LineTo(hdc, s(l.x2), s(l.y2));
  SelectObject(hdc, antes);
  DeleteObject(lapiz);
}

// `base` is the left end of the text's baseline, not its top corner. The font and the transparent
// background are those the caller has set on the DC.
void Escribir(HDC hdc, const pr::TextoEnPunto& t, Escala s) {
  SetTextAlign(hdc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  SetTextColor(hdc, Color(t.color));
  ExtTextOutW(hdc, s(t.base.x), s(t.base.y), 0, nullptr, W(t.texto),
              static_cast<UINT>(t.texto.size()), nullptr);
}

void Escribir(HDC hdc, const pr::TextoEnCaja& t, Escala s) {
  // DrawTextW reckons from the top, and the other Escribir leaves TA_BASELINE set on the same DC:
  // without this the text would sit too high in its box.
  SetTextAlign(hdc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  SetTextColor(hdc, Color(t.color));
  RECT caja{s(t.caja.x), s(t.caja.y), s(t.caja.x + t.caja.ancho), s(t.caja.y + t.caja.alto)};
  const UINT alineacion = t.alineacion == pr::TextoEnCaja::Alineacion::Centro
                              ? DT_CENTER | DT_VCENTER
                              : DT_RIGHT | DT_VCENTER;
  // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX shows an ampersand as it is,
  // and DT_NOCLIP lets a text wider than its box run over instead of being cut.
  DrawTextW(hdc, W(t.texto), static_cast<int>(t.texto.size()), &caja,
            alineacion | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// A dot at `centro`, filled with `relleno` and edged `grosor` wide in `borde`.
void Punto(HDC hdc, pr::Punto centro, double radio, double grosor, pr::Rgb borde, pr::Rgb relleno,
           Escala s) {
  HPEN lapiz = CreatePen(PS_SOLID, std::max(1, s(grosor)), Color(borde));
  HGDIOBJ antesLapiz = SelectObject(hdc, lapiz);
  HGDIOBJ antesPincel = SelectObject(hdc, GetStockObject(DC_BRUSH));
  SetDCBrushColor(hdc, Color(relleno));
  // Ellipse leaves out its right and bottom edges, hence the + 1. With centre 20, radius 3 and
  // scale 1 it goes from 17 to 24 and covers pixels 17 to 23, evenly around 20.
  Ellipse(hdc, s(centro.x - radio), s(centro.y - radio), s(centro.x + radio) + 1,
          s(centro.y + radio) + 1);
  SelectObject(hdc, antesPincel);
  SelectObject(hdc, antesLapiz);
  DeleteObject(lapiz);
}

}  // namespace

// ---- The buttons ----

void TBotonHistorial::Crear(HWND padre, DWORD estilo, std::u16string_view texto, int id) {
  Control::Crear(padre, WC_BUTTONW, estilo, 0, id);
  FijarTexto(texto);
}

// The mark is held by the Windows control alone, with no copy here that could drift from it.
bool TBotonHistorial::Marcado() const {
  return SendMessageW(h_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TBotonHistorial::Marcar(bool marcado) {
  SendMessageW(h_, BM_SETCHECK, marcado ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Measured in the font the button itself reports, so FijarFuente must come before any layout. The
// result is in real pixels at the window's DPI, without the room around the text.
int TBotonHistorial::AnchoTexto() const {
  const std::u16string t = Texto();
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(h_, WM_GETFONT, 0, 0)));
  SIZE tamano{};
  GetTextExtentPoint32W(hdc, W(t), static_cast<int>(t.size()), &tamano);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);
  return tamano.cx;
}

// ---- The chart ----

void TGraficoHistorialWin::Crear(HWND padre) {
  // Made with no size, which Mover gives it later. WS_TABSTOP lets the keyboard reach the chart,
  // and the window's text is the name a screen reader finds.
  CrearVentana({L"CambioloGraficoHistorial", nullptr, nullptr, nullptr, 0},
               WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
               W(std::u16string(TextosHistorial::kNombreGrafico)), 0, 0, 0, 0, padre);
}

void TGraficoHistorialWin::Mover(const RECT& r, UINT dpi) {
  dpi_ = dpi;
  MoveWindow(h_, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  // The model lays out in whole 96-DPI pixels, the plan scaled back when painted: cut
  // down, so that the plan never outgrows the chart.
  const int d = static_cast<int>(dpi);
  // For example, 1000 pixels at 144 DPI become 666 (666.67 cut down), which paint back as 999: one
  // column is left over for the white that Pintar lays first.
  modelo_.FijarTamano((r.right - r.left) * 96 / d, (r.bottom - r.top) * 96 / d);
  InvalidateRect(h_, nullptr, FALSE);
}

// Only the family and the 96-DPI height are kept: Dibujar makes the font itself, since the screen
// and an export need different sizes of it.
void TGraficoHistorialWin::FijarFuente(std::u16string familia, int pixeles) {
  familia_ = std::move(familia);
  pixeles_ = pixeles;
  if (h_) InvalidateRect(h_, nullptr, FALSE);
}

// Takes the model's answer on whether the readout moved. When it did not, nothing is repainted or
// told, which keeps mouse moves within the same point cheap.
void TGraficoHistorialWin::Cambio(bool cambio) {
  if (!cambio) return;
  InvalidateRect(h_, nullptr, FALSE);
  if (lecturaCambiada) lecturaCambiada();
}

LRESULT TGraficoHistorialWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  using Tecla = ModeloHistorial::Tecla;
  switch (mensaje) {
    case WM_ERASEBKGND:
      return 1;  // painted whole, from a bitmap
    case WM_GETDLGCODE:
      // Left and Right, Home and End move the readout, not the focus.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      std::optional<Tecla> tecla;
      switch (w) {
        case VK_LEFT:
          tecla = Tecla::Izquierda;
          break;
        case VK_RIGHT:
          tecla = Tecla::Derecha;
          break;
        case VK_HOME:
          tecla = Tecla::Inicio;
          break;
        case VK_END:
          tecla = Tecla::Fin;
          break;
      }
      // Any other key goes on to the base class instead of being swallowed.
      if (!tecla) break;
      Cambio(modelo_.Mover(*tecla));
      return 0;
    }
    // A plain child window does not take the focus on a click by itself, and without it the arrow
    // keys would not arrive.
    case WM_LBUTTONDOWN:
      SetFocus(h_);
      return 0;
    case WM_MOUSEMOVE: {
      // Windows sends WM_MOUSELEAVE only when asked, and once for each request. The flag avoids
      // asking again on every move; if the request fails it stays false and the next move tries
      // again.
      if (!siguiendoSalida_) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, h_, 0};
        siguiendoSalida_ = TrackMouseEvent(&t) != FALSE;
      }
      // The halves of `l` are signed 16-bit numbers; without the cast a place left of or above the
      // client area would read as one near 65535. MulDiv then takes it to the model's pixels: 150
      // at 144 DPI is 100.
      const int x = static_cast<short>(LOWORD(l)), y = static_cast<short>(HIWORD(l));
      Cambio(modelo_.PunteroEn(MulDiv(x, 96, static_cast<int>(dpi_)),
                               MulDiv(y, 96, static_cast<int>(dpi_))));
      return 0;
    }
    case WM_MOUSELEAVE:
      // The request ended with this message, so the next move must make a new one.
      siguiendoSalida_ = false;
      Cambio(modelo_.PunteroFuera());
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}

void TGraficoHistorialWin::Pintar(HDC hdc, const RECT& cliente) {
  // Painted into a bitmap and copied in one go: no half-drawn chart is ever seen.
  const int ancho = cliente.right - cliente.left, alto = cliente.bottom - cliente.top;
  // With no area there is nothing to paint, and no bitmap worth making.
  if (ancho <= 0 || alto <= 0) return;
  HDC memoria = CreateCompatibleDC(hdc);
  // Made to match `hdc`, not `memoria`: a new memory DC holds a one-pixel monochrome bitmap, and a
  // bitmap matching that would lose the colours.
  HBITMAP mapa = CreateCompatibleBitmap(hdc, ancho, alto);
  HGDIOBJ antes = SelectObject(memoria, mapa);
  // The plan's size is the client's in whole 96-DPI pixels: the rest stays white.
  Rellenar(memoria, cliente, 0xffffff);
  Dibujar(memoria, dpi_ / 96.0);
  BitBlt(hdc, 0, 0, ancho, alto, memoria, 0, 0, SRCCOPY);
  // The bitmap must leave the DC before it is deleted, and the DC goes last.
  SelectObject(memoria, antes);
  DeleteObject(mapa);
  DeleteDC(memoria);
}

// Plans and paints the whole chart in one pass, back to front, so later parts cover earlier ones.
// `escala` is real pixels per 96-DPI pixel: the screen passes dpi_ / 96, ExportarPng passes 2. The
// font is made for the same scale, 192 DPI at scale 2, so text grows with the lines.
void TGraficoHistorialWin::Dibujar(HDC hdc, double escala) const {
  const Escala s{escala};
  win32::Fuente fuente(familia_, pixeles_, false, static_cast<UINT>(std::lround(96 * escala)));
  HGDIOBJ fuenteAntes = SelectObject(hdc, fuente.Manejador());
  HGDIOBJ lapizAntes = SelectObject(hdc, GetStockObject(NULL_PEN));
  SetBkMode(hdc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  // The text is measured in the scaled font and divided back, because the plan is reckoned in
  // 96-DPI pixels: 75 pixels wide at scale 1.5 counts as 50.
  const pr::MedidaTexto medida{[&](std::u16string_view t) {
                                 SIZE tamano{};
                                 GetTextExtentPoint32W(hdc,
                                                       reinterpret_cast<const wchar_t*>(t.data()),
                                                       static_cast<int>(t.size()), &tamano);
                                 return static_cast<int>(std::lround(tamano.cx / escala));
                               },
                               static_cast<int>(std::lround(tm.tmHeight / escala)),
                               static_cast<int>(std::lround(tm.tmAscent / escala))};
  const DibujoHistorial d = DibujarHistorial(modelo_, medida);

  Rellenar(hdc, RECT{0, 0, s(modelo_.Ancho()), s(modelo_.Alto())}, d.fondo);
  for (const auto& l : d.leyendas) {
    Rellenar(hdc,
             RECT{s(l.muestra.x), s(l.muestra.y), s(l.muestra.x + l.muestra.ancho),
                  s(l.muestra.y + l.muestra.alto)},
             l.color);
    Escribir(hdc, l.nombre, s);
  }
  if (d.sinDatos) Escribir(hdc, *d.sinDatos, s);
  for (const auto& g : d.guias) {
    Trazar(hdc, g.linea, s);
    Escribir(hdc, g.precio, s);
  }
  for (const auto& m : d.marcas) {
    Trazar(hdc, m.linea, s);
    Escribir(hdc, m.hora, s);
  }
  // The frame's edges run along the pixels from its corner to its corner plus its size.
  const pr::Rectangulo& f = d.marco;
  for (const pr::Linea& borde :
       {pr::Linea{f.x, f.y, f.x + f.ancho, f.y, d.colorMarco},
        pr::Linea{f.x, f.y + f.alto, f.x + f.ancho, f.y + f.alto, d.colorMarco},
        pr::Linea{f.x, f.y, f.x, f.y + f.alto, d.colorMarco},
        pr::Linea{f.x + f.ancho, f.y, f.x + f.ancho, f.y + f.alto, d.colorMarco}})
    Trazar(hdc, borde, s);

  for (const auto& t : d.trazos) {
    // Set once for all the bars of a stroke. The dot that follows changes the DC brush's colour as
    // well, so each stroke has to set its own again.
    SetDCBrushColor(hdc, Color(t.color));
    const auto pincel = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (const auto& b : t.barras) {
      const RECT r{s(b.izquierda), s(b.arriba), s(b.derecha), s(b.abajo)};
      FillRect(hdc, &r, pincel);
    }
    Punto(hdc, t.fin, t.radio, t.grosorBorde, t.color, t.color, s);
    Escribir(hdc, t.ultimo, s);
  }

  if (d.cursor) {
    const auto& c = *d.cursor;
    // Dashed as a one-pixel pen dashes: four on, two off.
    const int x = s(c.x), grosor = std::max(1, s(1)), abajo = s(c.abajo) + grosor;
    for (int y = s(c.arriba); y < abajo; y += s(6))
      Rellenar(hdc, RECT{x, y, x + grosor, std::min(y + s(4), abajo)}, c.color);
    // Painted last, so that the dots at the cursor lie over the strokes and the dashed line; here
    // the fill and the edge differ, unlike the dot at a stroke's end.
    for (const auto& v : c.valores) Punto(hdc, v.centro, c.radio, 1, v.color, c.relleno, s);
  }
  // The DC gets its own pen and font back before `fuente` goes out of scope, so it is never left
  // holding that font.
  SelectObject(hdc, lapizAntes);
  SelectObject(hdc, fuenteAntes);
}

// ---- The window ----

namespace {

// The history windows of the program's thread, and the one hook that serves them.
// The system's message font, its family and character height at 96 DPI.
std::pair<std::u16string, int> FuenteDelSistema() {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof(m);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0) ||
      m.lfMessageFont.lfFaceName[0] == 0)
    return {u"Tahoma", 11};
  // lfHeight is negative when it gives the character height, so its size alone is used. It comes
  // at the system's DPI and is taken to 96: -18 at 144 DPI gives 12. Zero would mean a default
  // height, and 11 stands in for it.
  const int alto = std::abs(m.lfMessageFont.lfHeight);
  return {win32::U(m.lfMessageFont.lfFaceName),
          alto ? MulDiv(alto, 96, static_cast<int>(win32::DpiDelSistema())) : 11};
}

// The outer frame for a client area of this size. Its left and top may be negative, so callers use
// the differences between the edges, not right and bottom alone.
RECT Marco(int anchoCliente, int altoCliente, UINT dpi) {
  RECT r{0, 0, anchoCliente, altoCliente};
  win32::AjustarMarco(r, kEstilo, 0, dpi);
  return r;
}

// "Imagen PNG (*.png)": the kind's name, then its pattern, as the save dialog takes them.
std::u16string FiltroDialogo(const std::u16string& filtro) {
  // Searched from the end, so that only the last pair of brackets counts and a name may hold
  // others before it. Without a proper pair the pattern is *.*, which shows all files.
  const size_t abre = filtro.rfind(u'('), cierra = filtro.rfind(u')');
  std::u16string patron = abre != filtro.npos && cierra > abre
                              ? filtro.substr(abre + 1, cierra - abre - 1)
                              : std::u16string(u"*.*");
  // The nulls are added one by one because they are part of the string: "Imagen PNG (*.png)" gives
  // that name, a null, "*.png" and a null. A literal with nulls inside would be cut at the first.
  std::u16string r = filtro;
  r += u'\0';
  r += patron;
  r += u'\0';
  return r;  // ends in two nulls with the string's own
}

std::optional<std::u16string> DialogoGuardar(HWND dueno, const pr::Exportacion& e) {
  const std::u16string filtro = FiltroDialogo(e.filtro);
  // The dialog wants the extension without its dot: "datos.csv" gives "csv". With no dot, rfind
  // gives npos, npos + 1 wraps to 0 and the whole name is taken.
  const std::u16string extension = e.nombre.substr(e.nombre.rfind(u'.') + 1);
  // One buffer serves both ways: it goes in with the proposed name and comes back with the chosen
  // path. The zeros it is filled with end the name, which must be shorter than the buffer.
  std::u16string ruta(32768, u'\0');
  std::copy(e.nombre.begin(), e.nombre.end(), ruta.begin());
  OPENFILENAMEW o{};
  o.lStructSize = sizeof(o);
  o.hwndOwner = dueno;
  o.lpstrFilter = W(filtro);
  o.lpstrFile = reinterpret_cast<wchar_t*>(ruta.data());
  o.nMaxFile = static_cast<DWORD>(ruta.size());
  o.lpstrTitle = W(e.titulo);
  o.lpstrDefExt = W(extension);
  o.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // False when the user cancels and also when the dialog fails; the caller sees both as no path
  // chosen.
  if (!GetSaveFileNameW(&o)) return std::nullopt;
  // Cuts the buffer down to the path, which ends at the first null; otherwise the string would
  // keep all its 32768 characters.
  ruta.resize(std::char_traits<char16_t>::length(ruta.c_str()));
  return ruta;
}

// The pixels of a top-down 32-bit BGRX bitmap as PNG bytes, through WIC (Windows' own
// codecs, which Wine has too); nothing when the codec fails.
std::optional<std::string> CodificarPng(const uint8_t* bgrx, int ancho, int alto) {
  // Written as 24-bit BGR, which every PNG encoder takes as it is: GDI leaves the
  // fourth byte of each pixel undefined.
  const UINT paso = static_cast<UINT>((ancho * 3 + 3) & ~3);
  // `paso` is the row's length in bytes rounded up to a multiple of 4: 5 pixels take 15 bytes and
  // the row 16. The source needs no such filling, as its pixels are 4 bytes each.
  std::vector<uint8_t> bgr(static_cast<size_t>(paso) * alto);
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x)
      std::copy_n(bgrx + (static_cast<size_t>(y) * ancho + x) * 4, 3,
                  bgr.begin() + static_cast<size_t>(y) * paso + x * 3);

  // Each step below needs the one before it, and the first failure ends the chain with nothing
  // returned. COM must already be started on the calling thread, or making the factory fails.
  win32::Com<IWICImagingFactory> fabrica;
  win32::Com<IStream> flujo;
  win32::Com<IWICBitmapEncoder> codificador;
  win32::Com<IWICBitmapFrameEncode> cuadro;
  // SetPixelFormat writes back the format the encoder will really use, which is why it is compared
  // again afterwards: another one would read the rows of `bgr` wrongly.
  WICPixelFormatGUID formato = GUID_WICPixelFormat24bppBGR;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&fabrica))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &flujo)) ||
      FAILED(fabrica->CreateEncoder(GUID_ContainerFormatPng, nullptr, &codificador)) ||
      FAILED(codificador->Initialize(flujo.get(), WICBitmapEncoderNoCache)) ||
      FAILED(codificador->CreateNewFrame(&cuadro, nullptr)) ||
      FAILED(cuadro->Initialize(nullptr)) ||
      FAILED(cuadro->SetSize(static_cast<UINT>(ancho), static_cast<UINT>(alto))) ||
      FAILED(cuadro->SetPixelFormat(&formato)) || formato != GUID_WICPixelFormat24bppBGR ||
      FAILED(cuadro->WritePixels(static_cast<UINT>(alto), paso, static_cast<UINT>(bgr.size()),
                                 bgr.data())) ||
      FAILED(cuadro->Commit()) || FAILED(codificador->Commit()))
    return std::nullopt;
  // The memory belongs to the stream, made with TRUE to free it on its release. So it is not freed
  // here, and the bytes are copied out before `flujo` goes.
  HGLOBAL memoria = nullptr;
  if (FAILED(GetHGlobalFromStream(flujo.get(), &memoria))) return std::nullopt;
  // The length is asked of the stream, because the memory block may be larger than what was
  // written to it.
  STATSTG estado{};
  if (FAILED(flujo->Stat(&estado, STATFLAG_NONAME))) return std::nullopt;
  const auto* bytes = static_cast<const char*>(GlobalLock(memoria));
  if (!bytes) return std::nullopt;
  std::string r(bytes, static_cast<size_t>(estado.cbSize.QuadPart));
  GlobalUnlock(memoria);
  return r;
}

}  // namespace

// Builds the window hidden and complete, ready for Abrir. The annotations are made before the body
// runs because the first Disponer ends in Mostrar, which already uses them. The save dialog is
// held as a callable, through which ElegirYExportar asks for the path.
THistorialWin::THistorialWin(std::u16string rutaDiario, std::shared_ptr<plataforma::Reloj> reloj)
    : modelo_(std::move(rutaDiario), std::move(reloj)),
      anotaciones_(std::make_unique<win32::AnotacionesAcceso>()),
      elegirRuta_(&DialogoGuardar) {
  // Before the window exists its monitor is not known, so the first size is reckoned at the
  // system's DPI and put right below.
  const UINT dpiSistema = win32::DpiDelSistema();
  const RECT marco = Marco(Escalar(pr::kAnchoVentana, dpiSistema),
                           Escalar(pr::kAltoVentana, dpiSistema), dpiSistema);
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  auto icono = [instancia](int lado) {
    return static_cast<HICON>(
        LoadImageW(instancia, L"MAINICON", IMAGE_ICON, lado, lado, LR_DEFAULTCOLOR));
  };
  // A window of its own, not owned by the main one: it may stay open beside it.
  CrearVentana({L"CambioloHistorial", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                icono(GetSystemMetrics(SM_CXICON)), icono(GetSystemMetrics(SM_CXSMICON)), 0},
               kEstilo, 0, W(std::u16string(TextosHistorial::kTitulo)), CW_USEDEFAULT,
               CW_USEDEFAULT, marco.right - marco.left, marco.bottom - marco.top, nullptr);
  // The monitor the system chose may have another DPI than the system's.
  dpi_ = win32::DpiDeVentana(h_);
  // Both come before the resizing below: a change of size sends WM_SIZE at once, and Disponer then
  // needs the controls and their font.
  CrearControles();
  CrearFuentes();
  // What is laid out is the client area: whatever the frame's reckoning missed by at
  // this DPI is made up (Wine draws every frame at 96 DPI).
  const RECT m = Marco(Escalar(pr::kAnchoVentana, dpi_), Escalar(pr::kAltoVentana, dpi_), dpi_);
  SetWindowPos(h_, nullptr, 0, 0, m.right - m.left, m.bottom - m.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT cliente{};
  GetClientRect(h_, &cliente);
  // What the client area lacks is added to the outer size: wanted 900 and got 896, the frame is
  // made 4 wider. A negative difference makes it narrower.
  const int dx = Escalar(pr::kAnchoVentana, dpi_) - cliente.right;
  const int dy = Escalar(pr::kAltoVentana, dpi_) - cliente.bottom;
  if (dx || dy)
    SetWindowPos(h_, nullptr, 0, 0, m.right - m.left + dx, m.bottom - m.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Called outright because WM_SIZE comes only when the size really changes.
  Disponer();

  anotaciones_->Anotar(h_, std::u16string(TextosHistorial::kNombreVentana));
  for (size_t i = 0; i < std::size(kOpcionesRango); ++i)
    anotaciones_->Anotar(BotonDe(kOpcionesRango[i].rango).Hwnd(), {},
                         std::u16string(kOpcionesRango[i].descripcion));
  anotaciones_->Anotar(btPng.Hwnd(), {}, std::u16string(TextosHistorial::kDescripcionPng));
  anotaciones_->Anotar(btCsv.Hwnd(), {}, std::u16string(TextosHistorial::kDescripcionCsv));
  anotaciones_->Anotar(cbCotizacion, std::u16string(TextosHistorial::kNombreEleccion));
  NombrarValor(*anotaciones_, lbPunto, TextosHistorial::kNombreLectura);
  NombrarValor(*anotaciones_, lbNota, TextosHistorial::kNombreNota);

  win32::TomarTeclasDeDialogo(h_);
}

// The keys and the annotations are given up while the window still exists, as both refer to its
// handles. It is destroyed here, in the body, while the members that Procesar uses are still
// alive.
THistorialWin::~THistorialWin() {
  win32::SoltarTeclasDeDialogo(h_);
  anotaciones_->Quitar();
  if (h_) DestroyWindow(h_);
}

void THistorialWin::CrearControles() {
  // First in Tab's order: what the chart is about.
  cbCotizacion = CreateWindowExW(
      0, WC_COMBOBOXW, L"", WS_CHILD | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0,
      0, 0, h_, reinterpret_cast<HMENU>(kIdCotizacion), GetModuleHandleW(nullptr), nullptr);
  // WS_GROUP on the first button opens the group the arrows move in, and the one on btPng closes
  // it. BS_RADIOBUTTON does not check itself on a click, so the marks change only through
  // MarcarRango.
  for (size_t i = 0; i < std::size(kOpcionesRango); ++i) {
    const auto& o = kOpcionesRango[i];
    BotonDe(o.rango).Crear(h_, BS_RADIOBUTTON | BS_PUSHLIKE | (i == 0 ? WS_GROUP : 0), o.texto,
                           kIdRango + static_cast<int>(i));
  }
  MarcarRango();
  btPng.Crear(h_, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, TextosHistorial::kExportarPng, kIdPng);
  btCsv.Crear(h_, BS_PUSHBUTTON | WS_TABSTOP, TextosHistorial::kExportarCsv, kIdCsv);
  Grafico.Crear(h_);
  // A move of the readout alone takes this short way: only the label and its spoken name change,
  // without the chart's description being made again as in Mostrar.
  Grafico.lecturaCambiada = [this] {
    lbPunto.FijarTexto(modelo_.Lectura());
    NombrarValor(*anotaciones_, lbPunto, TextosHistorial::kNombreLectura);
  };
  // The note may quote a failure's words: shown as they are, never with access keys.
  lbPunto.Crear(h_, SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP);
  lbNota.Crear(h_, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS);
  // Tab's order is the order of creation; the chart comes after the buttons.
  SetWindowPos(Grafico.Hwnd(), btCsv.Hwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void THistorialWin::CrearFuentes() {
  // The system is asked only once; on a change of DPI the same 96-DPI height is made into a new
  // font.
  if (familia_.empty()) std::tie(familia_, pixeles_) = FuenteDelSistema();
  fuente_ = win32::Fuente(familia_, pixeles_, false, dpi_);
  // The new font has a new handle, so each control has to be told again. The choice is a bare
  // window and gets it by message, while the chart takes the family and height to make its own.
  for (win32::Control* c : std::initializer_list<win32::Control*>{
           &btHoy, &btSemana, &btMes, &btTodo, &btPng, &btCsv, &lbPunto, &lbNota})
    c->FijarFuente(fuente_.Manejador());
  SendMessageW(cbCotizacion, WM_SETFONT, reinterpret_cast<WPARAM>(fuente_.Manejador()), TRUE);
  Grafico.FijarFuente(familia_, pixeles_);
}

TBotonHistorial& THistorialWin::BotonDe(Rango rango) {
  switch (rango) {
    case Rango::Hoy:
      return btHoy;
    case Rango::Semana:
      return btSemana;
    case Rango::Mes:
      return btMes;
    case Rango::Todo:
      break;
  }
  return btTodo;
}

int THistorialWin::AltoLinea() const {
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_.Manejador());
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);
  return tm.tmHeight + Escalar(2, dpi_);
}

// At 96 DPI a text 30 wide gives the least width, 64, since 30 + 20 is less; one 60 wide gives 80.
int THistorialWin::AnchoBoton(const TBotonHistorial& b) const {
  return std::max(Escalar(kAnchoMinimoBoton, dpi_), b.AnchoTexto() + Escalar(kRellenoBoton, dpi_));
}

int THistorialWin::AnchoEleccion() const {
  if (!IsWindowVisible(cbCotizacion)) return 0;
  HDC hdc = GetDC(h_);
  HGDIOBJ antes = SelectObject(hdc, fuente_.Manejador());
  int ancho = 0;
  // The widest option rules, not the chosen one, so the box keeps its width when the choice
  // changes.
  for (const auto& o : modelo_.Opciones()) {
    SIZE s{};
    GetTextExtentPoint32W(hdc, W(o.texto), static_cast<int>(o.texto.size()), &s);
    ancho = std::max<int>(ancho, s.cx);
  }
  SelectObject(hdc, antes);
  ReleaseDC(h_, hdc);
  // Room for the drop-down arrow and the box's edges.
  return ancho + GetSystemMetrics(SM_CXVSCROLL) + Escalar(kRellenoBoton, dpi_);
}

POINT THistorialWin::TamanoMinimo() const {
  const int m = Escalar(kMargen, dpi_), e = Escalar(kEspacio, dpi_);
  int botones = AnchoEleccion() ? AnchoEleccion() + e : 0;
  for (const TBotonHistorial* b : {&btHoy, &btSemana, &btMes, &btTodo, &btPng, &btCsv})
    botones += AnchoBoton(*b) + e;  // the last room parts the ranges from the exports
  const int ancho = 2 * m + std::max(Escalar(pr::kAnchoMinimoGrafico, dpi_), botones);
  // The same sum as Disponer's rows: margin, buttons, room, chart, room, two lines of text,
  // margin. A row added there must be added here too, or the smallest window would squeeze the
  // chart.
  const int alto = 2 * m + Escalar(kAltoBoton, dpi_) + e + Escalar(pr::kAltoMinimoGrafico, dpi_) +
                   e + 2 * AltoLinea();
  const RECT r = Marco(ancho, alto, dpi_);
  return POINT{r.right - r.left, r.bottom - r.top};
}

void THistorialWin::Disponer() {
  RECT c{};
  GetClientRect(h_, &c);
  const int m = Escalar(kMargen, dpi_), e = Escalar(kEspacio, dpi_);
  const int altoBoton = Escalar(kAltoBoton, dpi_), linea = AltoLinea();
  int x = m;
  if (const int eleccion = AnchoEleccion()) {
    // A drop-down list's height is its list's; its box takes the row's height itself.
    MoveWindow(cbCotizacion, x, m, eleccion, Escalar(kAltoListaCotizaciones, dpi_), TRUE);
    x += eleccion + e;
  }
  for (TBotonHistorial* b : {&btHoy, &btSemana, &btMes, &btTodo}) {
    const int ancho = AnchoBoton(*b);
    b->Mover(RECT{x, m, x + ancho, m + altoBoton});
    x += ancho + e;
  }
  // The exports at the right end, but never over the ranges.
  const int anchoPng = AnchoBoton(btPng), anchoCsv = AnchoBoton(btCsv);
  // With a client 500 wide at 96 DPI and exports of 80 each, they start at 500 - 9 - 80 - 6 - 80 =
  // 325. If the ranges end later, at 340 say, they start there and may be cut at the right.
  const int xPng = std::max(x, static_cast<int>(c.right) - m - anchoCsv - e - anchoPng);
  btPng.Mover(RECT{xPng, m, xPng + anchoPng, m + altoBoton});
  btCsv.Mover(RECT{xPng + anchoPng + e, m, xPng + anchoPng + e + anchoCsv, m + altoBoton});

  // The two text lines hang from the bottom but stop short of the buttons. At 96 DPI with lines of
  // 15 the note goes no higher than 9 + 24 + 6 + 30 = 69 and the readout no higher than 54, while
  // the chart starts at 39.
  const int yNota = std::max<int>(c.bottom - m - linea, m + altoBoton + e + 2 * linea);
  const int yPunto = yNota - linea;
  lbNota.Mover(RECT{m, yNota, std::max<int>(m, c.right - m), yNota + linea});
  lbPunto.Mover(RECT{m, yPunto, std::max<int>(m, c.right - m), yPunto + linea});
  const int arriba = m + altoBoton + e;
  Grafico.Mover(
      RECT{m, arriba, std::max<int>(m + 1, c.right - m), std::max(arriba + 1, yPunto - e)}, dpi_);
  Mostrar();
  InvalidateRect(h_, nullptr, TRUE);
}

void THistorialWin::Abrir() {
  // Read before showing, so that the window does not come up with the old chart.
  Recargar();
  // SW_SHOW would leave a minimised window minimised.
  if (IsIconic(h_))
    ShowWindow(h_, SW_RESTORE);
  else
    ShowWindow(h_, SW_SHOW);
  SetForegroundWindow(h_);
  UpdateWindow(h_);
}

void THistorialWin::Recargar() {
  // The model goes first, since the note and the readout are both taken from its new state.
  // RecargarDe and Agregar keep the same order.
  modelo_.Recargar();
  lbNota.FijarTexto(modelo_.Nota());
  NombrarValor(*anotaciones_, lbNota, TextosHistorial::kNombreNota);
  Mostrar();
}

// As Recargar, but the model works from the `diario` the caller hands over.
void THistorialWin::RecargarDe(std::string_view diario) {
  modelo_.RecargarDe(diario);
  lbNota.FijarTexto(modelo_.Nota());
  NombrarValor(*anotaciones_, lbNota, TextosHistorial::kNombreNota);
  Mostrar();
}

// Hands the model only what is new, then refreshes the same things as a whole reload.
void THistorialWin::Agregar(std::u16string_view agregado) {
  modelo_.Agregar(agregado);
  lbNota.FijarTexto(modelo_.Nota());
  NombrarValor(*anotaciones_, lbNota, TextosHistorial::kNombreNota);
  Mostrar();
}

void THistorialWin::FijarOtras(std::vector<pr::DiarioCotizacion> otras) {
  modelo_.FijarOtras(std::move(otras));
  // The list is emptied and filled in the order of Opciones. The box has no sorting style, so a
  // place in it is the same as the model's index, which Elegir relies on.
  SendMessageW(cbCotizacion, CB_RESETCONTENT, 0, 0);
  const auto opciones = modelo_.Opciones();
  for (const auto& o : opciones)
    SendMessageW(cbCotizacion, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(o.texto)));
  // Setting the selection by message sends no CBN_SELCHANGE, so this does not come back as a
  // choice by the user.
  SendMessageW(cbCotizacion, CB_SETCURSEL, modelo_.Eleccion(), 0);
  // With a single option there is nothing to choose and the box is hidden. That changes the room
  // in the row, hence the new layout at the end.
  ShowWindow(cbCotizacion, opciones.size() > 1 ? SW_SHOWNA : SW_HIDE);
  win32::FijarTextoVentana(h_, modelo_.Titulo());
  Disponer();
}

void THistorialWin::Elegir(size_t indice) {
  modelo_.Elegir(indice);
  // The selection is read back from the model instead of using `indice`, so the box shows what the
  // model really holds.
  SendMessageW(cbCotizacion, CB_SETCURSEL, modelo_.Eleccion(), 0);
  win32::FijarTextoVentana(h_, modelo_.Titulo());
  lbNota.FijarTexto(modelo_.Nota());
  NombrarValor(*anotaciones_, lbNota, TextosHistorial::kNombreNota);
  Mostrar();
}

void THistorialWin::FijarRango(Rango rango) {
  modelo_.FijarRango(rango);
  MarcarRango();
  Mostrar();
}

void THistorialWin::MarcarRango() {
  // Tab reaches the row at the chosen one; the arrows go along it.
  for (const auto& o : kOpcionesRango) {
    TBotonHistorial& b = BotonDe(o.rango);
    const bool elegido = o.rango == modelo_.RangoElegido();
    b.Marcar(elegido);
    // Read and written back with one bit changed, so that the other styles, WS_GROUP on the first
    // button among them, stay.
    const LONG estilo = GetWindowLongW(b.Hwnd(), GWL_STYLE);
    SetWindowLongW(b.Hwnd(), GWL_STYLE, elegido ? estilo | WS_TABSTOP : estilo & ~WS_TABSTOP);
  }
}

// The common end of each change to what is shown: the readout, its spoken name, the chart's
// description and a repaint. The note is not among them; those who change it set it before
// calling.
void THistorialWin::Mostrar() {
  lbPunto.FijarTexto(modelo_.Lectura());
  NombrarValor(*anotaciones_, lbPunto, TextosHistorial::kNombreLectura);
  descripcion_ = modelo_.Descripcion();
  anotaciones_->Anotar(Grafico.Hwnd(), {}, descripcion_);
  InvalidateRect(Grafico.Hwnd(), nullptr, FALSE);
}

bool THistorialWin::ExportarPng(const std::u16string& ruta) const {
  // Twice the chart's 96-DPI size whatever the screen's, as the Linux window exports it.
  constexpr double kEscala = 2;
  const int ancho = static_cast<int>(modelo_.Ancho() * kEscala);
  const int alto = static_cast<int>(modelo_.Alto() * kEscala);
  if (ancho <= 0 || alto <= 0) return false;
  void* bits = nullptr;
  // `bits` points into the bitmap's own memory, so it is good only until DeleteObject: the PNG is
  // made before that.
  HBITMAP mapa = win32::MapaDeBits(ancho, alto, &bits);
  if (!mapa) return false;
  HDC memoria = CreateCompatibleDC(nullptr);
  HGDIOBJ antes = SelectObject(memoria, mapa);
  Rellenar(memoria, RECT{0, 0, ancho, alto}, 0xffffff);
  Grafico.Dibujar(memoria, kEscala);
  // GDI may hold drawing calls back in a batch; they must be carried out before the pixels are
  // read straight from memory.
  GdiFlush();
  const auto png = CodificarPng(static_cast<const uint8_t*>(bits), ancho, alto);
  SelectObject(memoria, antes);
  DeleteDC(memoria);
  DeleteObject(mapa);
  // When encoding fails the file is not touched at all, because the replacement is never called.
  return png && plataforma::ReemplazarArchivo(ruta, *png);
}

bool THistorialWin::ExportarCsv(const std::u16string& ruta) const {
  return modelo_.ExportarCsv(ruta);
}

void THistorialWin::ElegirYExportar(FormatoExportacion formato) {
  const auto ruta = elegirRuta_(h_, modelo_.ExportacionDe(formato));
  // No path means the user gave up, which passes in silence; only a failed export shows a message.
  if (!ruta || ruta->empty()) return;
  if (!(formato == FormatoExportacion::Png ? ExportarPng(*ruta) : ExportarCsv(*ruta)))
    MessageBoxW(h_, W(ModeloHistorial::TextoFalloExportacion(*ruta)),
                W(std::u16string(TextosHistorial::kTitulo)), MB_OK | MB_ICONWARNING);
}

LRESULT THistorialWin::Procesar(UINT mensaje, WPARAM w, LPARAM l) {
  switch (mensaje) {
    case WM_COMMAND: {
      const int id = LOWORD(w);
      // Goes through WM_CLOSE so that Escape and the frame's close button end in the same place.
      if (id == IDCANCEL) {  // Escape, through the dialog keys
        SendMessageW(h_, WM_CLOSE, 0, 0);
        return 0;
      }
      if (id == kIdCotizacion && HIWORD(w) == CBN_SELCHANGE) {
        const LRESULT i = SendMessageW(cbCotizacion, CB_GETCURSEL, 0, 0);
        // CB_ERR is -1, which as a size_t would become an enormous index.
        if (i != CB_ERR) Elegir(static_cast<size_t>(i));
        return 0;
      }
      // Buttons send other notices with the same id, so whatever is not a click goes to the base
      // class.
      if (HIWORD(w) != BN_CLICKED) break;
      if (id >= kIdRango && id < kIdRango + static_cast<int>(std::size(kOpcionesRango))) {
        FijarRango(kOpcionesRango[id - kIdRango].rango);
        return 0;
      }
      if (id == kIdPng || id == kIdCsv) {
        ElegirYExportar(id == kIdPng ? FormatoExportacion::Png : FormatoExportacion::Csv);
        return 0;
      }
      break;
    }
    case WM_CLOSE:
      // Kept for the next opening, which reads the journal again.
      ShowWindow(h_, SW_HIDE);
      // Not passed on: the default handling of WM_CLOSE would destroy the window that Abrir shows
      // again.
      return 0;
    case WM_SIZE:
      // Minimised, the client area is empty, and a layout for it would only be thrown away on
      // restoring.
      if (w != SIZE_MINIMIZED) Disponer();
      return 0;
    case WM_GETMINMAXINFO: {
      // Windows sends this message while the window is still being created. The font is made after
      // the controls, so once it exists the buttons that TamanoMinimo measures exist too.
      if (!fuente_.Manejador()) break;  // not made yet
      auto* mm = reinterpret_cast<MINMAXINFO*>(l);
      mm->ptMinTrackSize = TamanoMinimo();
      return 0;
    }
    case WM_DPICHANGED: {
      // The DPI and the fonts change before the window is resized, because the resizing sends
      // WM_SIZE and that layout must measure with the new ones. Disponer runs again below in case
      // the suggested size is the present one.
      dpi_ = HIWORD(w);
      CrearFuentes();
      const auto* r = reinterpret_cast<const RECT*>(l);
      SetWindowPos(h_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Disponer();
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC hdc = reinterpret_cast<HDC>(w);
      SetTextColor(
          hdc, reinterpret_cast<HWND>(l) == lbNota.Hwnd() ? Color(pr::kColorNota) : RGB(0, 0, 0));
      // The text's own background is made to match the white brush returned, which paints the rest
      // of the control; being a stock brush, it is never deleted.
      SetBkColor(hdc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_ACTIVATE:
      // The focus goes back where it was when the window was left.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Only a control inside this window is remembered, not the frame itself.
        if (f && IsChild(h_, f)) foco_ = f;
      } else {
        // The first time, or if the remembered control is gone, the chosen range's button takes
        // the focus: it is the one of its row that holds the tab stop.
        SetFocus(foco_ && IsWindow(foco_) ? foco_ : BotonDe(modelo_.RangoElegido()).Hwnd());
      }
      // The default handling would give the focus to the frame itself and undo this.
      return 0;
  }
  return Ventana::Procesar(mensaje, w, l);
}
