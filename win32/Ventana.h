// Thin classes over Win32 windows: one per kind of control, each a handle and the few
// calls the program makes of it, and a base for windows of the program's own class,
// whose messages all arrive in one Procesar. Layouts are given in 96-DPI pixels and
// scaled by the DPI of the window they are on.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace win32 {

// The core's UTF-16 text as the wide API takes it: wchar_t is 16 bits on Windows.
inline const wchar_t* W(const std::u16string& s) {
  return reinterpret_cast<const wchar_t*>(s.c_str());
}
inline std::u16string U(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}

std::u16string TextoVentana(HWND h);
void FijarTextoVentana(HWND h, std::u16string_view texto);

// The DPI a window is drawn at, the system's, and the frame around a client area at a
// DPI. Taken from user32 when it has them (Windows 10 1607 on); before that the
// program is DPI-unaware and everything is at the system's DPI.
UINT DpiDeVentana(HWND h);
UINT DpiDelSistema();
void AjustarMarco(RECT& r, DWORD estilo, DWORD estiloEx, UINT dpi);

// Answers WM_PAINT: `pintar(hdc, clientArea)` between BeginPaint and EndPaint.
template <class F>
void Pintar(HWND h, F pintar) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(h, &ps);
  RECT cliente{};
  GetClientRect(h, &cliente);
  pintar(hdc, cliente);
  EndPaint(h, &ps);
}

// A 96-DPI length at `dpi`.
inline int Escalar(int valor, UINT dpi) {
  return MulDiv(valor, static_cast<int>(dpi), 96);
}
// Left, top, width and height at 96 DPI.
struct Caja {
  int x, y, ancho, alto;
};
RECT Escalar(Caja caja, UINT dpi);
// A window's place in its parent's client area (on the screen for a top-level window).
RECT RectEnPadre(HWND h);

// The first of the families the system has; the first when it has none of them. Wine
// has no Verdana, for one, where Windows always has it.
std::u16string FamiliaDisponible(std::initializer_list<const char16_t*> familias);

// A font by its character height in pixels at 96 DPI, made for `dpi`.
class Fuente {
 public:
  Fuente() = default;
  Fuente(const std::u16string& familia, int pixeles, bool negrita, UINT dpi);
  Fuente(Fuente&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Fuente& operator=(Fuente&& o) noexcept;
  Fuente(const Fuente&) = delete;
  Fuente& operator=(const Fuente&) = delete;
  ~Fuente();
  HFONT Manejador() const { return h_; }

 private:
  HFONT h_ = nullptr;
};

// A top-down 32-bit bitmap (BGRA, four bytes a pixel, rows without padding) whose
// pixels are at `*bits`; nullptr when it cannot be made.
HBITMAP MapaDeBits(int ancho, int alto, void** bits);

// A PNG picture embedded as an RCDATA resource, decoded by WIC (Windows' own codecs,
// which Wine has too) into a 32-bit premultiplied bitmap that keeps its transparency.
class Imagen {
 public:
  Imagen() = default;
  // Empty when the resource is missing or cannot be decoded. Needs COM on the thread.
  static Imagen DesdeRecurso(HINSTANCE instancia, const wchar_t* nombre);
  Imagen(Imagen&& o) noexcept;
  Imagen& operator=(Imagen&& o) noexcept;
  Imagen(const Imagen&) = delete;
  Imagen& operator=(const Imagen&) = delete;
  ~Imagen();

  bool Vacia() const { return bmp_ == nullptr; }
  int Ancho() const { return ancho_; }
  // Blends the picture into `destino`, stretched to it.
  void Dibujar(HDC hdc, const RECT& destino) const;

 private:
  HBITMAP bmp_ = nullptr;
  int ancho_ = 0, alto_ = 0;
};

// A child control: its handle, destroyed with its parent window.
class Control {
 public:
  HWND Hwnd() const { return h_; }
  std::u16string Texto() const { return TextoVentana(h_); }
  void FijarTexto(std::u16string_view texto) { FijarTextoVentana(h_, texto); }
  void Mover(const RECT& r);
  void FijarFuente(HFONT fuente);

 protected:
  void Crear(HWND padre, const wchar_t* clase, DWORD estilo, DWORD estiloEx = 0, int id = 0);
  HWND h_ = nullptr;
};

// STATIC text.
class Etiqueta : public Control {
 public:
  void Crear(HWND padre, DWORD estilo, std::u16string_view texto = {});
};

// A status bar that the window places itself, with text panes drawn without borders.
class BarraEstado : public Control {
 public:
  void Crear(HWND padre);
  // The right edges of the panes, in the bar's pixels.
  void FijarPanes(std::initializer_list<int> bordesDerechos);
  void FijarTextoPane(int pane, std::u16string_view texto);
  std::u16string TextoPane(int pane) const;
  RECT RectPane(int pane) const;
  int Panes() const;

 private:
  static LRESULT CALLBACK ProcesarBarra(HWND h, UINT mensaje, WPARAM w, LPARAM l, UINT_PTR,
                                        DWORD_PTR);
};

// One tooltip control for several tools: a whole control, or a zone of one.
class InfoEmergente : public Control {
 public:
  void Crear(HWND padre);
  void AgregarControl(HWND herramienta);
  void AgregarZona(HWND ventana, UINT id, const RECT& zona);
  void MoverZona(HWND ventana, UINT id, const RECT& zona);
  // Empty text: no tip shows.
  void FijarTextoControl(HWND herramienta, std::u16string_view texto);
  void FijarTextoZona(HWND ventana, UINT id, std::u16string_view texto);
  std::u16string TextoControl(HWND herramienta) const;
  std::u16string TextoZona(HWND ventana, UINT id) const;
};

// A failure that escapes a window's message handling cannot cross the system's code
// that called the window: it is caught there and shown by this (by default a message
// box captioned `titulo`), and the message loop goes on.
void FijarReportadorFallos(std::function<void(const std::u16string& mensaje)> reportador);
void FijarTituloAplicacion(std::u16string titulo);
void ReportarFallo(const std::u16string& mensaje);

// A window of the program's own class; its messages reach Procesar. The handle lives
// until DestroyWindow or the object's end, whichever comes first.
class Ventana {
 public:
  Ventana() = default;
  Ventana(const Ventana&) = delete;
  Ventana& operator=(const Ventana&) = delete;
  virtual ~Ventana();
  HWND Hwnd() const { return h_; }

 protected:
  struct Clase {
    const wchar_t* nombre;
    HBRUSH fondo = nullptr;
    HICON icono = nullptr;
    HICON iconoChico = nullptr;
    UINT estilo = 0;
  };
  // Registers the class the first time its name is used.
  void CrearVentana(const Clase& clase, DWORD estilo, DWORD estiloEx, const wchar_t* titulo, int x,
                    int y, int ancho, int alto, HWND padre);
  // Unless overridden for it, WM_PAINT comes to Pintar.
  virtual LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l);
  virtual void Pintar(HDC, const RECT&) {}

  HWND h_ = nullptr;

 private:
  static LRESULT CALLBACK Procedimiento(HWND h, UINT mensaje, WPARAM w, LPARAM l);
};

// A progress bar with a count of parts done out of a total, no text, drawn by the
// program. The bar's filled and empty looks are drawn once for its size into a bitmap
// kept with it, and a change repaints only the band between the fill's old end and its
// new one, copied from that bitmap; a count that moves the end by less than a pixel
// paints nothing. The common control repainted itself at every one-second tick, and under
// Wine each of its paints made device contexts and selected fonts anew. Screen readers
// get the system's proxy for a progress bar, which asks PBM_GETPOS and PBM_GETRANGE.
class BarraProgreso : public Ventana {
 public:
  BarraProgreso() = default;
  ~BarraProgreso() override;
  void Crear(HWND padre);
  void Mover(const RECT& r);
  void Fijar(int partes, int total);
  int Partes() const { return partes_; }
  int Total() const { return total_; }
  // Where the fill ends, in the bar's client pixels (its frame's inner edge when empty).
  int FinRelleno() const;
  // The band a change from `antes` to `despues` of that end repaints: empty when equal.
  RECT Banda(int antes, int despues) const;

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  void Preparar(int ancho, int alto);
  void Soltar();
  // The bar's pixels of `r` from the bitmap: filled up to the fill's end, empty after.
  void Copiar(HDC hdc, const RECT& r) const;
  int Borde() const;

  int partes_ = 0, total_ = 1;
  int ancho_ = 0, alto_ = 0;
  // Both looks side by side: the filled one at x, the empty one at ancho_ + x.
  HDC memoria_ = nullptr;
  HBITMAP mapa_ = nullptr;
  HGDIOBJ mapaAntes_ = nullptr;
};

// Centred text with a grey shadow below and to the right, the look of the price labels;
// its colour may change (a price no longer current turns grey).
class EtiquetaSombreada : public Ventana {
 public:
  void Crear(HWND padre);
  void Mover(const RECT& r);
  std::u16string Texto() const { return texto_; }
  void FijarTexto(std::u16string_view texto);
  void FijarFuente(HFONT fuente, UINT dpi);
  void FijarColor(COLORREF color);
  COLORREF Color() const { return color_; }

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;
  void Pintar(HDC hdc, const RECT& cliente) override;

 private:
  std::u16string texto_;
  HFONT fuente_ = nullptr;
  UINT dpi_ = 96;
  COLORREF color_ = RGB(0, 0, 0);
};

}  // namespace win32
