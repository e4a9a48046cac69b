// The Win32 history window over a small journal: the steps it draws for each range
// button, what the pointer and the arrow keys read out, the keys a dialog answers, its
// exports (the CSV's rows, a PNG that decodes at twice the chart's size with both
// prices' colours), and its layout at 96 and 192 DPI with its smallest size.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <wincodec.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/presentacion/DibujoHistorial.h"
#include "cotizador/win/HistorialWin.h"
#include "plataforma/texto.h"
#include "tests/cotizador/nucleo/presentacion/historial_prueba.h"
#include "win32/Com.h"

using cotizador::nucleo::Escalon;
using cotizador::nucleo::Serie;
using cotizador::nucleo::presentacion::Exportacion;
using cotizador::nucleo::presentacion::kColorCompra;
using cotizador::nucleo::presentacion::kColorVenta;
using Rango = THistorialWin::Rango;

namespace {

void Bombear() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A key pressed as the keyboard delivers it: posted to the window with the focus and
// taken by the thread's message loop.
void PulsarTecla(UINT tecla) {
  HWND foco = GetFocus();
  PostMessageW(foco, WM_KEYDOWN, tecla, 1);
  PostMessageW(foco, WM_KEYUP, tecla, 0xC0000001);
  Bombear();
}

struct Imagen {
  UINT ancho = 0, alto = 0;
  std::vector<uint32_t> bgra;  // top-down
};

// A PNG file decoded by WIC, as any program reading it would.
std::optional<Imagen> Decodificar(const std::filesystem::path& ruta) {
  win32::Com<IWICImagingFactory> fabrica;
  win32::Com<IWICBitmapDecoder> decodificador;
  win32::Com<IWICBitmapFrameDecode> cuadro;
  win32::Com<IWICFormatConverter> conversor;
  GUID contenedor{};
  Imagen r;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&fabrica))) ||
      FAILED(fabrica->CreateDecoderFromFilename(ruta.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnLoad, &decodificador)) ||
      FAILED(decodificador->GetContainerFormat(&contenedor)) ||
      contenedor != GUID_ContainerFormatPng || FAILED(decodificador->GetFrame(0, &cuadro)) ||
      FAILED(fabrica->CreateFormatConverter(&conversor)) ||
      FAILED(conversor->Initialize(cuadro.get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(conversor->GetSize(&r.ancho, &r.alto)))
    return std::nullopt;
  r.bgra.resize(static_cast<size_t>(r.ancho) * r.alto);
  if (FAILED(conversor->CopyPixels(nullptr, r.ancho * 4, r.ancho * 4 * r.alto,
                                   reinterpret_cast<BYTE*>(r.bgra.data()))))
    return std::nullopt;
  return r;
}

// How many pixels of the picture are of the colour `rgb`.
size_t Pixeles(const std::vector<uint32_t>& bgra, uint32_t rgb) {
  size_t n = 0;
  for (uint32_t p : bgra) n += (p & 0xffffff) == rgb;
  return n;
}

std::string Caja(const RECT& r) {
  return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

class VentanaHistorialWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
  }
  void SetUp() override {
    EscribirTodo(memo, kDiario);
    FijarFechaDiario(10, 5);
    h = std::make_unique<THistorialWin>(memo.u16string(), reloj);
    h->Abrir();
    Bombear();
  }

  // The journal's years come from when the file was last written: on the tests' clock.
  void FijarFechaDiario(int hora, int minuto) {
    SYSTEMTIME local{2025, 3, 0, 14, static_cast<WORD>(hora), static_cast<WORD>(minuto), 0, 0};
    SYSTEMTIME utc{};
    FILETIME t{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &t));
    HANDLE f = CreateFileW(memo.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &t));
    CloseHandle(f);
  }

  // A click as the user's: the button's own BN_CLICKED to the window.
  static void Pulsar(const TBotonHistorial& b) {
    SendMessageW(b.Hwnd(), BM_CLICK, 0, 0);
    Bombear();
  }

  // The pointer at a minute of the chart's plot, halfway down, as the mouse moves it.
  void PunteroEn(int64_t minuto) {
    const auto& m = h->Modelo();
    const auto a = m.Area();
    const int x96 =
        a.x + static_cast<int>((minuto - m.Desde()) * a.ancho / (m.Hasta() - m.Desde()));
    const int y96 = a.y + a.alto / 2;
    const UINT dpi = h->Dpi();
    SendMessageW(h->Grafico.Hwnd(), WM_MOUSEMOVE, 0,
                 MAKELPARAM(MulDiv(x96, dpi, 96), MulDiv(y96, dpi, 96)));
  }

  EntornoTemporal entorno;
  std::filesystem::path memo = entorno.Raiz() / "memo.txt";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::unique_ptr<THistorialWin> h;
};

TEST_F(VentanaHistorialWin, CadaBotonMuestraLosEscalonesDeSuRango) {
  EXPECT_TRUE(h->Visible());
  EXPECT_EQ(win32::TextoVentana(h->Hwnd()), u"Historial");
  EXPECT_EQ(h->lbNota.Texto(), u"Se omitió 1 línea del diario que no es un cambio de precio.");
  EXPECT_TRUE(h->btHoy.Marcado()) << "\"Hoy\" is on show at first";

  using cotizador::nucleo::presentacion::Rango;
  struct Caso {
    const char* nombre;
    TBotonHistorial& boton;
    std::u16string texto;
    Rango rango;
  };
  const int64_t ahora = M(2025, 3, 14, 10, 25);
  const Caso casos[] = {
      {"7 días", h->btSemana, u"7 días", Rango::Semana},
      {"Hoy", h->btHoy, u"Hoy", Rango::Hoy},
      {"30 días", h->btMes, u"30 días", Rango::Mes},
      {"Todo", h->btTodo, u"Todo", Rango::Todo},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.boton.Texto(), c.texto);
    Pulsar(c.boton);
    for (TBotonHistorial* b : {&h->btHoy, &h->btSemana, &h->btMes, &h->btTodo})
      EXPECT_EQ(b->Marcado(), b == &c.boton) << "one range pressed at a time";
    const EscalonesDelRango e = EscalonesDe(c.rango);
    EXPECT_EQ(h->Modelo().Desde(), e.desde);
    EXPECT_EQ(h->Modelo().Hasta(), ahora);
    EXPECT_EQ(h->Modelo().PuntosCompra(), e.compra);
    EXPECT_EQ(h->Modelo().PuntosVenta(), e.venta);
    // What a screen reader is told of the chart follows the range.
    EXPECT_TRUE(h->DescripcionGrafico().starts_with(
        u"Del " + cotizador::nucleo::presentacion::TextoFechaHora(e.desde) +
        u" al 14/03/2025 10:25."));
  }
  EXPECT_EQ(win32::TextoVentana(h->Grafico.Hwnd()), u"Gráfico de compra y venta");
}

// Each opening reads memo.txt again, unless the main window hands over the bytes of the
// version the file still is.
TEST_F(VentanaHistorialWin, CadaAperturaLeeElDiarioOTomaLosBytesDeLaVentana) {
  reloj->momento = {2025, 3, 14, 11, 0, 0};
  EscribirTodo(memo, std::string(kDiario) + "14/03 11:00 COMPRA 1020 -> 1030\r\n");
  FijarFechaDiario(11, 0);
  SendMessageW(h->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(h->Visible()) << "closing hides the window";
  h->Abrir();
  EXPECT_TRUE(h->Visible());
  EXPECT_EQ(h->Modelo().PuntosCompra().back(), (Escalon{M(2025, 3, 14, 11, 0), 1030}));

  std::string enMemoria = std::string(kDiario) + "14/03 10:50 VENTA 1060 -> 1070\r\n";
  bool conBytes = true;
  h->TomarBytesDe([&]() -> std::optional<std::string_view> {
    if (!conBytes) return std::nullopt;
    return enMemoria;
  });
  ShowWindow(h->Hwnd(), SW_MINIMIZE);
  h->Abrir();
  EXPECT_FALSE(IsIconic(h->Hwnd())) << "an opening restores a minimised window";
  EXPECT_EQ(h->Modelo().PuntosVenta().back(), (Escalon{M(2025, 3, 14, 11, 0), 1070}));
  EXPECT_EQ(h->Modelo().PuntosCompra().back().valor, 1020) << "the file was read after all";
  conBytes = false;  // the file has changed since: read again
  h->Abrir();
  EXPECT_EQ(h->Modelo().PuntosCompra().back().valor, 1030);

  std::filesystem::remove(memo);
  h->Abrir();
  EXPECT_TRUE(h->Modelo().PuntosCompra().empty());
  EXPECT_EQ(h->lbNota.Texto(), u"El diario no tiene cambios de precio anotados.");
}

TEST_F(VentanaHistorialWin, ElPunteroYLasFlechasLeenLaHoraYAmbosPrecios) {
  // 09:40 of today: after the buying price's first change, before both of 10:05.
  PunteroEn(M(2025, 3, 14, 9, 40));
  const std::u16string texto = h->lbPunto.Texto();
  EXPECT_TRUE(texto.starts_with(u"14/03/2025 09:")) << plataforma::Utf8(texto);
  EXPECT_TRUE(texto.ends_with(u"COMPRA $1010   VENTA $1050")) << plataforma::Utf8(texto);
  SendMessageW(h->Grafico.Hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(h->lbPunto.Texto(), u"");

  // The keys as the keyboard gives them, to the chart with the focus: each press moves
  // the readout once, from change to change, and Home and End go to the range's ends.
  SetForegroundWindow(h->Hwnd());
  SetFocus(h->Grafico.Hwnd());
  ASSERT_EQ(GetFocus(), h->Grafico.Hwnd());
  const struct {
    UINT tecla;
    const char16_t* lectura;
  } pasos[] = {
      {VK_RIGHT, u"14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {VK_RIGHT, u"14/03/2025 09:15   COMPRA $1010   VENTA $1050"},
      {VK_RIGHT, u"14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {VK_RIGHT, u"14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
      {VK_LEFT, u"14/03/2025 10:05   COMPRA $1020   VENTA $1060"},
      {VK_HOME, u"14/03/2025 00:00   COMPRA $1000   VENTA $1050"},
      {VK_END, u"14/03/2025 10:25   COMPRA $1020   VENTA $1060"},
  };
  for (const auto& p : pasos) {
    PulsarTecla(p.tecla);
    EXPECT_EQ(h->lbPunto.Texto(), p.lectura) << p.tecla;
    EXPECT_EQ(GetFocus(), h->Grafico.Hwnd()) << "the arrows stay on the chart";
  }
  // Another range: the minute read belonged to the one before.
  Pulsar(h->btTodo);
  EXPECT_EQ(h->lbPunto.Texto(), u"");
  PunteroEn(M(2025, 3, 14, 9, 40));
  EXPECT_TRUE(h->lbPunto.Texto().ends_with(u"COMPRA $1010   VENTA $1050"));
}

// Tab goes round the controls, the arrows along the range buttons choose one, and
// Escape closes (hides) the window, as in a dialog.
TEST_F(VentanaHistorialWin, TeclasDeDialogo) {
  SetForegroundWindow(h->Hwnd());
  SetFocus(h->btHoy.Hwnd());
  PulsarTecla(VK_RIGHT);
  EXPECT_EQ(GetFocus(), h->btSemana.Hwnd());
  PulsarTecla(VK_TAB);
  EXPECT_EQ(GetFocus(), h->btPng.Hwnd());
  PulsarTecla(VK_TAB);
  EXPECT_EQ(GetFocus(), h->btCsv.Hwnd());
  PulsarTecla(VK_TAB);
  EXPECT_EQ(GetFocus(), h->Grafico.Hwnd());
  PulsarTecla(VK_ESCAPE);
  EXPECT_FALSE(h->Visible());
}

TEST_F(VentanaHistorialWin, ExportaElRangoVisibleComoCsvYPng) {
  std::vector<Exportacion> ofrecidas;
  std::filesystem::path destino;
  h->FijarElegirRuta([&](HWND dueno, const Exportacion& e) -> std::optional<std::u16string> {
    EXPECT_EQ(dueno, h->Hwnd());
    ofrecidas.push_back(e);
    return destino.u16string();
  });

  destino = entorno.Raiz() / "hoy.csv";
  Pulsar(h->btCsv);
  EXPECT_EQ(LeerTodo(destino),
            "FechaHora,COMPRA,VENTA\r\n"
            "2025-03-14 00:00,1000,1050\r\n"
            "2025-03-14 09:15,1010,1050\r\n"
            "2025-03-14 10:05,1020,1060\r\n");

  destino = entorno.Raiz() / "hoy.png";
  Pulsar(h->btPng);
  ASSERT_EQ(ofrecidas.size(), 2u);
  EXPECT_EQ(ofrecidas[0].nombre, u"historial-20250314.csv");
  EXPECT_EQ(ofrecidas[0].filtro, u"Valores separados por comas (*.csv)");
  EXPECT_EQ(ofrecidas[1].nombre, u"historial-20250314.png");
  EXPECT_EQ(ofrecidas[1].titulo, u"Exportar PNG");
  const auto imagen = Decodificar(destino);
  ASSERT_TRUE(imagen) << "not a PNG WIC can read";
  EXPECT_EQ(imagen->ancho, 2u * static_cast<UINT>(h->Modelo().Ancho()));
  EXPECT_EQ(imagen->alto, 2u * static_cast<UINT>(h->Modelo().Alto()));
  // Both lines are in the picture, each in its own colour, on white.
  EXPECT_GT(Pixeles(imagen->bgra, kColorCompra), 200u);
  EXPECT_GT(Pixeles(imagen->bgra, kColorVenta), 200u);
  EXPECT_GT(Pixeles(imagen->bgra, 0xffffff), imagen->bgra.size() / 2);

  // A folder that does not exist: a failure, not a silent success.
  EXPECT_FALSE(h->ExportarCsv((entorno.Raiz() / "no" / "x.csv").u16string()));
  EXPECT_FALSE(h->ExportarPng((entorno.Raiz() / "no" / "x.png").u16string()));
}

// Lines added to the journal while the window is open reach its chart, its note and
// its export without opening it again.
TEST_F(VentanaHistorialWin, AbiertaSigueLasLineasAgregadas) {
  h->FijarRango(Rango::Hoy);
  reloj->momento = {2025, 3, 14, 10, 40, 0};
  h->Agregar(u"14/03 10:40 VENTA 1060 -> 1075\r\nnota a mano\r\n");
  EXPECT_EQ(h->Modelo().PuntosVenta(), (Serie{{M(2025, 3, 14, 0, 0), 1050},
                                              {M(2025, 3, 14, 10, 5), 1060},
                                              {M(2025, 3, 14, 10, 40), 1075}}));
  EXPECT_EQ(h->lbNota.Texto(), u"Se omitieron 2 líneas del diario que no son cambios de precio.");
  const auto csv = entorno.Raiz() / "abierta.csv";
  ASSERT_TRUE(h->ExportarCsv(csv.u16string()));
  EXPECT_NE(LeerTodo(csv).find("2025-03-14 10:40,1020,1075\r\n"), std::string::npos)
      << LeerTodo(csv);
}

// The chart fills the window at its DPI: the model lays out in 96-DPI pixels, and what
// reaches the screen is its plan at the window's scale.
TEST_F(VentanaHistorialWin, ElGraficoSeDibujaALaEscalaDeLaVentana) {
  ASSERT_EQ(h->Dpi(), 96u) << "the test prefix runs at 96 DPI";
  RECT cliente{};
  GetClientRect(h->Hwnd(), &cliente);
  EXPECT_EQ(Caja(cliente), "720x420");
  // Never smaller than the model's least chart; larger with the window.
  SetWindowPos(h->Hwnd(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  Bombear();
  // As narrow as the row of buttons lets it be, all of them whole.
  EXPECT_GE(h->Modelo().Ancho(), cotizador::nucleo::presentacion::kAnchoMinimoGrafico);
  EXPECT_EQ(h->Modelo().Alto(), cotizador::nucleo::presentacion::kAltoMinimoGrafico);
  RECT cliente50{};
  GetClientRect(h->Hwnd(), &cliente50);
  EXPECT_GE(win32::RectEnPadre(h->btPng.Hwnd()).left, win32::RectEnPadre(h->btTodo.Hwnd()).right);
  EXPECT_LE(win32::RectEnPadre(h->btCsv.Hwnd()).right, cliente50.right);
  SetWindowPos(h->Hwnd(), nullptr, 0, 0, 1100, 800, SWP_NOMOVE | SWP_NOZORDER);
  Bombear();
  EXPECT_GT(h->Modelo().Ancho(), 1000);
  EXPECT_GT(h->Modelo().Alto(), 600);

  for (UINT dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    if (dpi != h->Dpi()) {
      RECT actual{};
      GetWindowRect(h->Hwnd(), &actual);
      RECT sugerido{actual.left, actual.top, actual.left + 2 * (actual.right - actual.left),
                    actual.top + 2 * (actual.bottom - actual.top)};
      SendMessageW(h->Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&sugerido));
      Bombear();
    }
    ASSERT_EQ(h->Dpi(), dpi);
    RECT grafico{};
    GetClientRect(h->Grafico.Hwnd(), &grafico);
    const int k = static_cast<int>(dpi / 96);
    EXPECT_EQ(h->Modelo().Ancho(), grafico.right / k);
    EXPECT_EQ(h->Modelo().Alto(), grafico.bottom / k);
    const RECT boton = win32::RectEnPadre(h->btHoy.Hwnd());
    EXPECT_EQ(boton.bottom - boton.top, 24 * k);
    EXPECT_EQ(boton.top, 9 * k);

    // On the screen: both prices' lines, each about two pixels of the scale wide.
    RedrawWindow(h->Grafico.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC hdc = GetDC(h->Grafico.Hwnd());
    HDC copia = CreateCompatibleDC(hdc);
    void* bits = nullptr;
    HBITMAP mapa = win32::MapaDeBits(grafico.right, grafico.bottom, &bits);
    HGDIOBJ antes = SelectObject(copia, mapa);
    BitBlt(copia, 0, 0, grafico.right, grafico.bottom, hdc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    const std::vector<uint32_t> pixeles(p, p + grafico.right * grafico.bottom);
    SelectObject(copia, antes);
    DeleteObject(mapa);
    DeleteDC(copia);
    ReleaseDC(h->Grafico.Hwnd(), hdc);
    const size_t compra = Pixeles(pixeles, kColorCompra), venta = Pixeles(pixeles, kColorVenta);
    const size_t ancho = static_cast<size_t>(h->Modelo().Area().ancho) * k;
    EXPECT_GT(compra, ancho * 2 * k) << "the buying price's steps across the plot";
    EXPECT_GT(venta, ancho * 2 * k);
    EXPECT_LT(compra, ancho * 2 * k * 4) << "lines, not fills";
  }
}

}  // namespace
