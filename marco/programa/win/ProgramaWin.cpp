#include "ProgramaWin.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "Arranque_u.h"
#include "ConductorProvisional.h"
#include "Defines_u.h"
#include "MainWin.h"
#include "Ventana.h"
#include "instancia.h"
#include "texto.h"

namespace {

constexpr char16_t kTitulo[] = u"Cambiolo";

// A failure that ends the start goes to standard error too: a start from a script or
// a scheduler may never show the box.
void FalloDeArranque(const std::u16string& mensaje) {
  const std::string linea = "Cambiolo: " + plataforma::AAnsi(mensaje) + "\n";
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
  MessageBoxW(nullptr, win32::W(mensaje), win32::W(kTitulo), MB_OK | MB_ICONERROR);
}

}  // namespace

TAplicacionWin::TAplicacionWin() {
  Registry.FijarRaiz(std::u16string(u"Software\\korvex\\") + kTitulo);
}

bool OtraInstanciaActiva() {
  using plataforma::ResultadoMarca;
  const ResultadoMarca sesion = plataforma::CrearMarcaInstancia(kTitulo);
  if (sesion != ResultadoMarca::Creada && sesion != ResultadoMarca::Ajena) return true;
  // Two sessions of one user share the data folder; two instances there would rewrite
  // the same journal, each from its own copy.
  return plataforma::CrearMarcaCarpeta(CarpetaDatosFijada(), kTitulo) == ResultadoMarca::YaExiste;
}

int EjecutarProgramaWin(int comoMostrar) {
  // The run's date and time separators are the user's before the set-up writes its own.
  TomarFormatoRegional();
  try {
    ConfiguracionDeCarga();
  } catch (const std::exception& e) {
    FalloDeArranque(plataforma::DesdeUtf8(e.what()));
    return 2;
  }
  win32::FijarTituloAplicacion(kTitulo);
  INITCOMMONCONTROLSEX controles{sizeof(controles), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controles);
  // WIC decodes the pictures through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  if (OtraInstanciaActiva()) return 0;

  int salida = 0;
  {
    std::unique_ptr<TAplicacionWin> modulo;
    std::unique_ptr<TMainWin> ventana;
    std::unique_ptr<ConductorProvisional> conductor;
    try {
      modulo = std::make_unique<TAplicacionWin>();
      ventana = std::make_unique<TMainWin>(plataforma::DesdeUtf8(CAMBIOLO_TITULO_SITIO));
      modulo->Dialogos.FijarVentanaPrincipal(ventana->Hwnd());
      // The system announces a change of the regional settings to the top-level windows.
      TMainWin::Eventos eventos;
      eventos.regional = [] { TomarFormatoRegional(); };
      eventos.destruida = [] { PostQuitMessage(0); };
      conductor = std::make_unique<ConductorProvisional>(*ventana, std::move(eventos),
                                                         modulo->Registry, CarpetaDatosFijada());
    } catch (const std::exception& e) {
      FalloDeArranque(plataforma::DesdeUtf8(e.what()));
      return 1;
    }
    ventana->Mostrar(comoMostrar);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    salida = 0;
    // The window goes before the driver and the module: its position was saved at the
    // close, while the store still existed.
    ventana.reset();
    conductor.reset();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return salida;
}
