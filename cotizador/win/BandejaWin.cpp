#include "cotizador/win/BandejaWin.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cotizador/nucleo/presentacion/IconoBandeja.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "win32/Ventana.h"

namespace pr = cotizador::nucleo::presentacion;
using cotizador::nucleo::Sentido;

namespace {

constexpr UINT kIdIcono = 1;

// A picture being drawn: premultiplied colour and coverage per pixel, 0 to 1.
struct Lienzo {
  explicit Lienzo(int l) : lado(l), px(static_cast<size_t>(l) * l * 4, 0.0) {}
  int lado;
  std::vector<double> px;  // r, g, b, a, premultiplied

  // Paints `color` over pixel (x, y) with coverage `a`.
  void Mezclar(int x, int y, pr::Rgb color, double a) {
    if (a <= 0) return;
    double* p = &px[(static_cast<size_t>(y) * lado + x) * 4];
    const double c[3] = {pr::Rojo(color) / 255.0, pr::Verde(color) / 255.0,
                         pr::Azul(color) / 255.0};
    for (int i = 0; i < 3; ++i) p[i] = c[i] * a + p[i] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  // Fills the shape `dentro` (a test of a point in pixel units) with `color`, each pixel
  // by the share of its 4 × 4 samples inside: the edges come out smooth, as the Linux
  // tray's antialiased painter draws them.
  template <typename F>
  void Rellenar(pr::Rgb color, F dentro) {
    for (int y = 0; y < lado; ++y)
      for (int x = 0; x < lado; ++x) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) n += dentro(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        Mezclar(x, y, color, n / 16.0);
      }
  }
};

bool EnRectanguloRedondeado(double x, double y, double ancho, double alto, double radio) {
  if (x < 0 || y < 0 || x > ancho || y > alto) return false;
  const double cx = std::clamp(x, radio, ancho - radio), cy = std::clamp(y, radio, alto - radio);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radio * radio;
}

bool EnRect(const pr::RectanguloReal& r, double x, double y) {
  return x >= r.x && y >= r.y && x <= r.x + r.ancho && y <= r.y + r.alto;
}

// ▲, ▼ or = filling `r`, as the Linux tray draws the sign.
void DibujarSigno(Lienzo& l, const pr::RectanguloReal& r, Sentido s, pr::Rgb color) {
  if (s == Sentido::Igual) {
    const double barra = std::max(1.0, r.alto * 0.3);
    l.Rellenar(color, [&](double x, double y) {
      return EnRect({r.x, r.y, r.ancho, barra}, x, y) ||
             EnRect({r.x, r.y + r.alto - barra, r.ancho, barra}, x, y);
    });
    return;
  }
  const bool sube = s == Sentido::Sube;
  const double punta = sube ? r.y : r.y + r.alto, base = sube ? r.y + r.alto : r.y;
  const double cx = r.x + r.ancho / 2;
  l.Rellenar(color, [&](double x, double y) {
    if ((y - punta) * (y - base) > 0) return false;                 // outside the band between them
    const double t = std::abs(y - punta) / std::abs(base - punta);  // 0 at the point, 1 at the base
    return std::abs(x - cx) <= t * r.ancho / 2;
  });
}

// A 32-bit top-down DIB section and its bits.
struct Dib {
  HBITMAP bmp = nullptr;
  uint32_t* bits = nullptr;
  explicit Dib(int lado) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = lado;
    bi.bmiHeader.biHeight = -lado;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
  }
  ~Dib() {
    if (bmp) DeleteObject(bmp);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
};

HFONT FuenteDigitos(int pixeles) {
  static const std::u16string familia =
      win32::FamiliaDisponible({u"Arial Narrow", u"DejaVu Sans Condensed", u"Tahoma"});
  return CreateFontW(-pixeles, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, win32::W(familia));
}

const MAT2 kIdentidad{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// How the digits' font draws them at 100 pixels, from the glyphs' own outlines, for the
// model's layout; nothing when the font gives no outlines.
std::optional<pr::MedidaCifras> MedirCifras(HDC hdc) {
  HFONT cien = FuenteDigitos(100);
  HGDIOBJ antes = SelectObject(hdc, cien);
  pr::MedidaCifras m;
  double arriba = -1e9, abajo = 1e9;
  bool bien = true;
  for (wchar_t c = L'0'; c <= L'9' && bien; ++c) {
    GLYPHMETRICS gm{};
    bien = GetGlyphOutlineW(hdc, c, GGO_METRICS, &gm, 0, nullptr, &kIdentidad) != GDI_ERROR;
    m.avance = std::max<double>(m.avance, gm.gmCellIncX);
    m.anchoTinta = std::max<double>(m.anchoTinta, gm.gmBlackBoxX);
    arriba = std::max<double>(arriba, gm.gmptGlyphOrigin.y);
    abajo = std::min<double>(abajo, gm.gmptGlyphOrigin.y - static_cast<double>(gm.gmBlackBoxY));
  }
  SelectObject(hdc, antes);
  DeleteObject(cien);
  if (!bien || arriba <= abajo) return std::nullopt;
  m.arribaTinta = arriba;
  m.altoTinta = arriba - abajo;
  return m;
}

// A 16.16 fixed-point number, as the glyph outlines' transform takes it.
FIXED Fijo(double v) {
  const auto entero = static_cast<LONG>(std::lround(v * 65536));
  FIXED f;
  f.value = static_cast<short>(entero >> 16);
  f.fract = static_cast<WORD>(entero & 0xffff);
  return f;
}

// The digits, white on their background and sign; false when too small to be read.
// Each figure is the font's own antialiased glyph, narrowed by the outline's transform
// and drawn four times finer than the icon, then brought down to it: its place and its
// width are the model's to a quarter of a pixel, as the Linux tray draws them.
bool ConDigitos(Lienzo& l, int32_t venta, Sentido s) {
  const std::u16string digitos = pr::DigitosIcono(venta);
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return false;
  const auto medida = MedirCifras(hdc);
  const auto cifras = medida ? pr::DisponerCifras(l.lado, digitos.size(), *medida) : std::nullopt;
  if (!cifras) {
    DeleteDC(hdc);
    return false;
  }
  const pr::GeometriaDigitos g = pr::GeometriaConDigitos(l.lado);
  const double lado = l.lado;
  l.Rellenar(pr::FondoIcono(s),
             [&](double x, double y) { return EnRectanguloRedondeado(x, y, lado, lado, g.radio); });
  DibujarSigno(l, g.signo, s, pr::kColorSignoYDigitos);

  constexpr int kFino = 4;
  const int ladoFino = l.lado * kFino;
  std::vector<uint8_t> cobertura(static_cast<size_t>(ladoFino) * ladoFino, 0);
  HFONT fuente = FuenteDigitos(cifras->tamano * kFino);
  HGDIOBJ antes = SelectObject(hdc, fuente);
  const MAT2 estrecho{Fijo(cifras->escala), Fijo(0), Fijo(0), Fijo(1)};
  for (size_t i = 0; i < digitos.size(); ++i) {
    GLYPHMETRICS gm{};
    const wchar_t c = static_cast<wchar_t>(digitos[i]);
    const DWORD tamano = GetGlyphOutlineW(hdc, c, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &estrecho);
    if (tamano == GDI_ERROR || tamano == 0) continue;
    std::vector<uint8_t> bits(tamano);
    if (GetGlyphOutlineW(hdc, c, GGO_GRAY8_BITMAP, &gm, tamano, bits.data(), &estrecho) ==
        GDI_ERROR)
      continue;
    // Rows of whole DWORDs; levels 0 to 64. The glyph's own ink centred on its place.
    const int fila = (static_cast<int>(gm.gmBlackBoxX) + 3) & ~3;
    const int x0 = static_cast<int>(std::lround(cifras->centros[i] * kFino - gm.gmBlackBoxX / 2.0));
    const int y0 = static_cast<int>(std::lround(cifras->base * kFino)) - gm.gmptGlyphOrigin.y;
    for (int y = 0; y < static_cast<int>(gm.gmBlackBoxY); ++y)
      for (int x = 0; x < static_cast<int>(gm.gmBlackBoxX); ++x) {
        const int fx = x0 + x, fy = y0 + y;
        if (fx < 0 || fy < 0 || fx >= ladoFino || fy >= ladoFino) continue;
        uint8_t& p = cobertura[static_cast<size_t>(fy) * ladoFino + fx];
        p = std::max<uint8_t>(p, bits[static_cast<size_t>(y) * fila + x]);
      }
  }
  SelectObject(hdc, antes);
  DeleteObject(fuente);
  DeleteDC(hdc);
  for (int y = 0; y < l.lado; ++y)
    for (int x = 0; x < l.lado; ++x) {
      int suma = 0;
      for (int sy = 0; sy < kFino; ++sy)
        for (int sx = 0; sx < kFino; ++sx)
          suma += cobertura[static_cast<size_t>(y * kFino + sy) * ladoFino + x * kFino + sx];
      l.Mezclar(x, y, pr::kColorSignoYDigitos, suma / (64.0 * kFino * kFino));
    }
  return true;
}

// The program's icon at `lado` pixels, straight alpha, into the canvas.
void ConLogo(Lienzo& l) {
  HICON logo = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                             l.lado, l.lado, LR_DEFAULTCOLOR));
  if (!logo) return;
  ICONINFO info{};
  if (GetIconInfo(logo, &info)) {
    Dib lectura(l.lado);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = l.lado;
    bi.bmiHeader.biHeight = -l.lado;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> bits(static_cast<size_t>(l.lado) * l.lado);
    HDC hdc = GetDC(nullptr);
    const bool bien =
        info.hbmColor && GetDIBits(hdc, info.hbmColor, 0, l.lado, bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    if (bien) {
      const bool conAlfa =
          std::any_of(bits.begin(), bits.end(), [](uint32_t p) { return p >> 24; });
      for (int i = 0; i < l.lado * l.lado; ++i) {
        const uint32_t p = bits[i];
        const double a = conAlfa ? (p >> 24) / 255.0 : 1.0;
        l.Mezclar(i % l.lado, i / l.lado, p & 0xffffff, a);
      }
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  DestroyIcon(logo);
}

// The sign on a round badge in the lower right corner of the program's icon.
void ConInsignia(Lienzo& l, Sentido s) {
  const pr::GeometriaInsignia g = pr::GeometriaConSigno(l.lado);
  const double r = g.circulo.ancho / 2, cx = g.circulo.x + r, cy = g.circulo.y + r;
  auto dentro = [&](double x, double y, double radio) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radio * radio;
  };
  l.Rellenar(pr::kColorSignoYDigitos, [&](double x, double y) { return dentro(x, y, r); });
  l.Rellenar(pr::FondoIcono(s),
             [&](double x, double y) { return dentro(x, y, std::max(0.0, r - g.borde)); });
  DibujarSigno(l, g.signo, s, pr::kColorSignoYDigitos);
}

}  // namespace

HICON DibujarIconoBandeja(int lado, std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  Lienzo l(lado);
  if (!venta || !ConDigitos(l, *venta, sentido)) {
    ConLogo(l);
    if (venta) ConInsignia(l, sentido);
  }
  Dib color(lado);
  if (!color.bmp) return nullptr;
  for (int i = 0; i < lado * lado; ++i) {
    const double* p = &l.px[static_cast<size_t>(i) * 4];
    const double a = p[3];
    double c[3] = {0, 0, 0};
    if (a > 0)
      for (int k = 0; k < 3; ++k) c[k] = std::clamp(p[k] / a, 0.0, 1.0);
    if (vencido) {
      const int gris =
          static_cast<int>(std::lround((c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000 * 255));
      c[0] = c[1] = c[2] = pr::GrisVencido(gris) / 255.0;
    }
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    color.bits[i] = byte(a) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
  }
  // An all-zero mask: the colour bitmap's own alpha says what is drawn.
  std::vector<uint8_t> ceros(static_cast<size_t>((lado + 15) / 16 * 2) * lado, 0);
  HBITMAP mascara = CreateBitmap(lado, lado, 1, 1, ceros.data());
  ICONINFO info{TRUE, 0, 0, mascara, color.bmp};
  HICON icono = CreateIconIndirect(&info);
  DeleteObject(mascara);
  return icono;
}

TBandejaWin::TBandejaWin(HWND ventana, UINT dpi)
    : ventana_(ventana),
      dpi_(dpi),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")),
      tooltip_(pr::kTooltipInicial) {
  const int ladoAviso = GetSystemMetrics(SM_CXICON);
  iconoAviso_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                              ladoAviso, ladoAviso, LR_DEFAULTCOLOR));
  DibujarIcono();
  Agregar();
}

TBandejaWin::~TBandejaWin() {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = ventana_;
  d.uID = kIdIcono;
  Shell_NotifyIconW(NIM_DELETE, &d);
  if (icono_) DestroyIcon(icono_);
  if (iconoAviso_) DestroyIcon(iconoAviso_);
}

namespace {

// Copies `texto` into a fixed field of the notification data, cut to fit with "…".
template <size_t N>
void Copiar(wchar_t (&campo)[N], std::u16string_view texto) {
  std::u16string t(texto);
  if (t.size() >= N) t = t.substr(0, N - 2) + u"\u2026";
  std::memcpy(campo, t.c_str(), (t.size() + 1) * sizeof(wchar_t));
}

}  // namespace

bool TBandejaWin::Agregar() {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = ventana_;
  d.uID = kIdIcono;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  d.uCallbackMessage = kMensaje;
  d.hIcon = icono_;
  Copiar(d.szTip, tooltip_);
  presente_ = Shell_NotifyIconW(NIM_ADD, &d);
  if (presente_) {
    // Version 4: the icon's events carry where they happened, and a right click or the
    // menu key comes as WM_CONTEXTMENU.
    d.uVersion = NOTIFYICON_VERSION_4;
    version4_ = Shell_NotifyIconW(NIM_SETVERSION, &d);
  }
  return presente_;
}

void TBandejaWin::Modificar(UINT banderas) {
  if (!presente_) return;
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = ventana_;
  d.uID = kIdIcono;
  d.uFlags = banderas | NIF_SHOWTIP;
  d.hIcon = icono_;
  Copiar(d.szTip, tooltip_);
  // A shell that restarted without telling us (or lost the icon) gets it anew.
  if (!Shell_NotifyIconW(NIM_MODIFY, &d)) Agregar();
}

void TBandejaWin::DibujarIcono() {
  // The notification area shows small icons, at the window's DPI.
  const int lado = win32::Escalar(16, dpi_);
  HICON nuevo = DibujarIconoBandeja(lado, estado_.venta, estado_.sentido, estado_.vencido);
  if (!nuevo) return;
  if (icono_) DestroyIcon(icono_);
  icono_ = nuevo;
}

void TBandejaWin::FijarEstado(std::optional<int32_t> venta, Sentido sentido, bool vencido) {
  const Estado e{venta, sentido, vencido};
  if (e == estado_) return;
  estado_ = e;
  DibujarIcono();
  Modificar(NIF_ICON);
}

void TBandejaWin::FijarTooltip(std::u16string_view texto) {
  if (texto == tooltip_) return;
  tooltip_ = std::u16string(texto);
  Modificar(NIF_TIP);
}

bool TBandejaWin::Avisar(const cotizador::nucleo::Aviso& aviso) {
  if (!presente_) return false;
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = ventana_;
  d.uID = kIdIcono;
  d.uFlags = NIF_INFO;
  Copiar(d.szInfoTitle, aviso.titulo);
  Copiar(d.szInfo, aviso.cuerpo);
  d.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON | NIIF_RESPECT_QUIET_TIME;
  d.hBalloonIcon = iconoAviso_;
  return Shell_NotifyIconW(NIM_MODIFY, &d);
}

void TBandejaWin::CambiarDpi(UINT dpi) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  DibujarIcono();
  Modificar(NIF_ICON);
}

TBandejaWin::Pedido TBandejaWin::Procesar(UINT mensaje, WPARAM w, LPARAM l, POINT& donde) {
  if (mensaje == taskbarCreated_) {
    // Explorer started again: its notification area knows no icon of ours.
    Agregar();
    return Pedido::Nada;
  }
  if (mensaje != kMensaje) return Pedido::Nada;
  // Version 4 sends the mouse's own messages too, followed by what they mean: only the
  // meaning counts there. An older shell sends the clicks alone. Either way the event
  // is in the low word.
  switch (LOWORD(l)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
      return Pedido::Pulsado;
    case NIN_BALLOONUSERCLICK:  // the alert itself, clicked: the user wants to see it
      return Pedido::Mostrar;
    case WM_LBUTTONUP:
      return version4_ ? Pedido::Nada : Pedido::Pulsado;
    case WM_CONTEXTMENU:
      donde = POINT{GET_X_LPARAM(w), GET_Y_LPARAM(w)};
      return Pedido::Menu;
    case WM_RBUTTONUP:
      if (version4_) return Pedido::Nada;
      GetCursorPos(&donde);
      return Pedido::Menu;
  }
  return Pedido::Nada;
}
