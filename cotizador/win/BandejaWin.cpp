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

// The digits' ink at a font: its box around the baseline, from the glyphs' own outlines.
struct Tinta {
  double izquierda = 0, ancho = 0, arriba = 0,
         abajo = 0;  // arriba, abajo: above / below the baseline
};
std::optional<Tinta> MedirTinta(HDC hdc, const std::u16string& texto) {
  const MAT2 identidad{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  double x = 0, minX = 1e9, maxX = -1e9, maxY = -1e9, minY = 1e9;
  for (char16_t c : texto) {
    GLYPHMETRICS gm{};
    if (GetGlyphOutlineW(hdc, c, GGO_METRICS, &gm, 0, nullptr, &identidad) == GDI_ERROR)
      return std::nullopt;
    minX = std::min(minX, x + gm.gmptGlyphOrigin.x);
    maxX = std::max(maxX, x + gm.gmptGlyphOrigin.x + gm.gmBlackBoxX);
    maxY = std::max(maxY, static_cast<double>(gm.gmptGlyphOrigin.y));
    minY = std::min(minY, static_cast<double>(gm.gmptGlyphOrigin.y) - gm.gmBlackBoxY);
    x += gm.gmCellIncX;
  }
  if (maxX <= minX || maxY <= minY) return std::nullopt;
  return Tinta{minX, maxX - minX, maxY, -minY};
}

HFONT FuenteDigitos(int pixeles) {
  static const std::u16string familia =
      win32::FamiliaDisponible({u"Arial Narrow", u"DejaVu Sans Condensed", u"Tahoma"});
  return CreateFontW(-pixeles, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, win32::W(familia));
}

// The digits, white on their background and sign; false when too small to be read.
bool ConDigitos(Lienzo& l, int32_t venta, Sentido s) {
  const std::u16string digitos = pr::DigitosIcono(venta);
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return false;
  HFONT cien = FuenteDigitos(100);
  HGDIOBJ antes = SelectObject(hdc, cien);
  const auto t100 = MedirTinta(hdc, digitos);
  SelectObject(hdc, antes);
  DeleteObject(cien);
  const auto tamano =
      t100 ? pr::TamanoDigitos(l.lado, t100->ancho, t100->arriba + t100->abajo) : std::nullopt;
  if (!tamano) {
    DeleteDC(hdc);
    return false;
  }
  const pr::GeometriaDigitos g = pr::GeometriaConDigitos(l.lado);
  const double lado = l.lado;
  l.Rellenar(pr::FondoIcono(s),
             [&](double x, double y) { return EnRectanguloRedondeado(x, y, lado, lado, g.radio); });
  DibujarSigno(l, g.signo, s, pr::kColorSignoYDigitos);

  // The digits drawn white on black by GDI's own antialiasing: the grey of each pixel
  // is how much of it the ink covers.
  Dib mascara(l.lado);
  HFONT fuente = FuenteDigitos(*tamano);
  if (mascara.bmp && fuente) {
    HGDIOBJ bmpAntes = SelectObject(hdc, mascara.bmp);
    antes = SelectObject(hdc, fuente);
    std::fill(mascara.bits, mascara.bits + l.lado * l.lado, 0u);
    if (const auto t = MedirTinta(hdc, digitos)) {
      // The ink's own box centred in the zone, not the line's: at these sizes a pixel of
      // the font's leading would push the digits off.
      const double cx = g.zonaDigitos.x + g.zonaDigitos.ancho / 2;
      const double cy = g.zonaDigitos.y + g.zonaDigitos.alto / 2;
      const int x = static_cast<int>(std::lround(cx - t->ancho / 2 - t->izquierda));
      const int base = static_cast<int>(std::lround(cy + (t->arriba - t->abajo) / 2));
      SetTextAlign(hdc, TA_BASELINE | TA_LEFT);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, RGB(255, 255, 255));
      TextOutW(hdc, x, base, win32::W(digitos), static_cast<int>(digitos.size()));
      GdiFlush();
      for (int y = 0; y < l.lado; ++y)
        for (int xx = 0; xx < l.lado; ++xx)
          l.Mezclar(xx, y, pr::kColorSignoYDigitos,
                    ((mascara.bits[y * l.lado + xx] >> 8) & 0xff) / 255.0);
    }
    SelectObject(hdc, antes);
    SelectObject(hdc, bmpAntes);
  }
  if (fuente) DeleteObject(fuente);
  DeleteDC(hdc);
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
    case NIN_BALLOONUSERCLICK:  // the alert itself, clicked: the user wants to see it
      return Pedido::Mostrar;
    case WM_LBUTTONUP:
      return version4_ ? Pedido::Nada : Pedido::Mostrar;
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
