#include "programa/win/ProgramaWin.h"

#include "marco/win/AplicacionWin.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comun/Arranque_u.h"
#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/http/ObtencionHttp.h"
#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "cotizador/win/BandejaWin.h"
#include "cotizador/win/CalculadoraWin.h"
#include "cotizador/win/CotizacionesWin.h"
#include "cotizador/win/HistorialWin.h"
#include "cotizador/win/MainWin.h"
#include "cotizador/win/PreferenciasWin.h"
#include "identidad_windows.h"
#include "marco/nucleo/ArchivosModulo.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/instancia.h"
#include "plataforma/regional.h"
#include "plataforma/reloj.h"
#include "plataforma/sonido.h"
#include "plataforma/texto.h"
#include "programa/nucleo/Arranque.h"
#include "programa/nucleo/Opciones.h"
#include "version_cambiolo.h"
#include "win32/Ventana.h"

using comun::CarpetaAplicacionFijada;
using comun::CarpetaDatosFijada;
using comun::ConfiguracionDeCarga;
using comun::RutaConExtension;
using comun::TomarFormatoRegional;
using cotizador::http::ObtenerPorHttp;
using cotizador::nucleo::CicloRefresco;
using cotizador::nucleo::DependenciasCiclo;

namespace {

const std::u16string kTitulo(programa::nucleo::kNombrePrograma);

// A failure that ends the start goes to standard error too: a start from a script or
// a scheduler may never show the box.
void FalloDeArranque(const std::u16string& mensaje) {
  const std::string linea = plataforma::AAnsi(programa::nucleo::LineaFalloDeArranque(mensaje));
  std::fwrite(linea.data(), 1, linea.size(), stderr);
  std::fflush(stderr);
  MessageBoxW(nullptr, win32::W(mensaje), win32::W(kTitulo), MB_OK | MB_ICONERROR);
}

// A GUI program has no console of its own. Redirected (a bar's pipe, a file), its
// standard handles are there and take UTF-8 bytes; started from a console, they are
// not, and the text goes to the parent's console as UTF-16, which it shows whatever
// its code page.
bool Escribir(DWORD cual, const std::u16string& texto) {
  if (texto.empty()) return true;
  HANDLE h = GetStdHandle(cual);
  HANDLE propio = nullptr;
  if (!h || h == INVALID_HANDLE_VALUE) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
      return false;
    propio = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (propio == INVALID_HANDLE_VALUE) return false;
    h = propio;
  }
  DWORD modo = 0, escritos = 0;
  bool bien = false;
  if (GetConsoleMode(h, &modo)) {
    bien =
        WriteConsoleW(h, win32::W(texto), static_cast<DWORD>(texto.size()), &escritos, nullptr) &&
        escritos == texto.size();
  } else {
    const std::string bytes = plataforma::Utf8(texto);
    bien = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr) &&
           escritos == bytes.size();
  }
  if (propio) CloseHandle(propio);
  return bien;
}

// The command line as UTF-8 words, the program's name first.
std::vector<std::string> Argumentos() {
  std::vector<std::string> r;
  int n = 0;
  LPWSTR* argumentos = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!argumentos) return r;
  for (int i = 0; i < n; ++i)
    r.push_back(plataforma::Utf8(reinterpret_cast<const char16_t*>(argumentos[i])));
  LocalFree(argumentos);
  return r;
}

// --help, --version, --estado, --probar or an unknown option, answered before anything else: to
// the parent's console or the handles given, else (a start from Explorer) in a box.
std::optional<int> ResponderLinea() {
  namespace pn = programa::nucleo;
  const std::vector<std::string> palabras = Argumentos();
  std::vector<const char*> argv;
  for (const std::string& p : palabras) argv.push_back(p.c_str());
  const pn::LineaDeOrdenes linea =
      pn::LeerLineaDeOrdenes(static_cast<int>(argv.size()), argv.data(), pn::Sistema::Windows);
  if (linea.orden == pn::Orden::Programa) return std::nullopt;
  const pn::Respuesta r = pn::Responder(linea, pn::Sistema::Windows, comun::RutaCarpetaDatos(),
                                        *plataforma::RelojSistema(), ObtenerPorHttp());
  const std::u16string salida = plataforma::DesdeUtf8(r.salida);
  const std::u16string error = plataforma::DesdeUtf8(r.error);
  const bool escrita = Escribir(STD_OUTPUT_HANDLE, salida);
  const bool dicho = Escribir(STD_ERROR_HANDLE, error);
  if (!(escrita && dicho) && linea.orden != pn::Orden::Estado) {
    // Started from Explorer or a shortcut, with no console to write to: a box says it.
    MessageBoxW(nullptr, win32::W(salida + error), win32::W(kTitulo),
                MB_OK | (r.codigo == 0 ? MB_ICONINFORMATION : MB_ICONWARNING));
    return r.codigo;
  }
  // A status bar's answer that could not be written is no success.
  return !escrita && r.codigo == 0 ? 1 : r.codigo;
}

// "Acerca de": the program, its version, where its data is and the page in use.
void MostrarAcercaDe(HWND ventana, const CicloRefresco& ciclo) {
  const cotizador::nucleo::presentacion::TextosAcercaDe t =
      cotizador::nucleo::presentacion::AcercaDe(plataforma::DesdeUtf8(CAMBIOLO_VERSION),
                                                CarpetaDatosFijada(), ciclo.Direccion());
  const std::u16string texto = t.nombre + u" " + t.version + u"\n\n" + t.descripcion + u"\n\n" +
                               t.credito + u"\n\n" + t.datos + u"\n" + t.pagina;
  MessageBoxW(ventana, win32::W(texto), win32::W(t.titulo), MB_OK | MB_ICONINFORMATION);
}

// The other quotes as followed now, each with the journal its recording holds, for the
// history's choice.
std::vector<cotizador::nucleo::presentacion::DiarioCotizacion> DiariosDeOtras(
    const CicloRefresco& ciclo) {
  std::vector<cotizador::nucleo::presentacion::DiarioCotizacion> r;
  for (const auto& o : ciclo.OtrasCotizaciones())
    if (const auto* registro = ciclo.RegistroDe(o.nombre))
      r.push_back({o.nombre, registro->ArchivoDiario(), [&ciclo, nombre = o.nombre] {
                     const auto* actual = ciclo.RegistroDe(nombre);
                     return actual ? actual->BytesDelArchivoDiario() : std::nullopt;
                   }});
  return r;
}

}  // namespace

bool OtraInstanciaActiva() {
  return programa::nucleo::OtraInstanciaActiva(kTitulo, CarpetaDatosFijada());
}

int EjecutarProgramaWin(int comoMostrar) {
  // Before anything is shown: the taskbar and the notifications take the process's ID
  // when it shows its first window, and find the Start-menu shortcut by it.
  SetCurrentProcessExplicitAppUserModelID(CAMBIOLO_ID_APLICACION);
  // The command line's questions are answered from the data folder alone, before the
  // set-up that writes the regional settings, any window or the instance's marker.
  if (const auto codigo = ResponderLinea()) return *codigo;
  // The run's date and time separators are the user's before the set-up writes its own.
  TomarFormatoRegional();
  try {
    // Whether to write the regional settings is the user's choice, kept in the store.
    ConfiguracionDeCarga(programa::nucleo::AjustarRegionalAlIniciar(kTitulo));
  } catch (const std::exception& e) {
    FalloDeArranque(programa::nucleo::MensajeFalloDeCarga(plataforma::TextoDeFallo(e),
                                                          plataforma::UltimoFalloColmena()));
    return 2;
  }
  win32::FijarTituloAplicacion(kTitulo);
  INITCOMMONCONTROLSEX controles{sizeof(controles), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controles);
  // WIC decodes the pictures through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  if (OtraInstanciaActiva()) {
    // Silent, as a second start always is; the running instance may show its window for
    // it (when the window is hidden in the tray), which is its own decision.
    plataforma::LlamarInstancia(kTitulo);
    return 0;
  }

  {
    std::unique_ptr<TAplicacionWin> modulo;
    std::unique_ptr<TMainWin> ventana;
    std::unique_ptr<CicloRefresco> ciclo;
    // After the cycle, so that it goes first: it reads the cycle's journal.
    std::unique_ptr<THistorialWin> historial;
    std::unique_ptr<TCotizacionesWin> cotizaciones;
    std::unique_ptr<TCalculadoraWin> calculadora;
    try {
      modulo = std::make_unique<TAplicacionWin>(kTitulo);
      ventana = std::make_unique<TMainWin>(plataforma::DesdeUtf8(CAMBIOLO_TITULO_SITIO));
      modulo->Dialogos.FijarVentanaPrincipal(ventana->Hwnd());
      DependenciasCiclo d;
      d.carpetaDatos = CarpetaDatosFijada();
      d.carpetaAplicacion = CarpetaAplicacionFijada();
      d.sonido = plataforma::CrearReproductorSistema();
      d.almacen = &modulo->Registry;
      // Alerts as the system's notifications, through the tray icon.
      d.avisos = std::make_shared<TAvisosBandejaWin>(ventana->Bandeja());
      // The address in force ($CAMBIOLO_URL first) is the cycle's; the authorities to
      // trust are the system's, or $SSL_CERT_FILE's.
      d.obtener = ObtenerPorHttp();
      // The fetch's thread hands its outcome back through the window's queue.
      TMainWin* v = ventana.get();
      d.encolar = [v](std::function<void()> tarea) { v->Publicar(std::move(tarea)); };
      ciclo = std::make_unique<CicloRefresco>(std::move(d), *ventana);
      ventana->FijarArchivoDiario(ciclo->Registro().ArchivoDiario());
    } catch (const std::exception& e) {
      FalloDeArranque(plataforma::TextoDeFallo(e));
      return 1;
    }
    TMainWin::Eventos eventos;
    eventos.tic = [&ciclo] { ciclo->Tic(); };
    eventos.cerrar = [&ciclo, &ventana] {
      const POINT p = ventana->Posicion();
      ciclo->Cerrar({p.x, p.y});
    };
    // The system announces a change of the regional settings to the top-level windows.
    eventos.regional = [] { TomarFormatoRegional(); };
    eventos.destruida = [] { PostQuitMessage(0); };
    namespace pr = cotizador::nucleo::presentacion;
    const auto abrirPreferencias = [&] {
      pr::OpcionesPreferencias opciones;
      opciones.hayBandeja = ventana->Bandeja().Presente();
      opciones.inicio = pr::InicioDeCambiolo();
      // "Probar" fetches as a refresh does.
      opciones.obtener = ObtenerPorHttp();
      if (AbrirPreferenciasWin(ventana->Hwnd(), modulo->Registry, opciones))
        ciclo->AplicarPreferencias();
    };
    // The calculator, while it exists, takes the prices on show.
    const auto seguirCalculadora = [&] {
      if (calculadora)
        calculadora->FijarPrecios(ciclo->Registro().Compra(), ciclo->Registro().Venta(),
                                  ventana->FrescuraMostrada());
    };
    eventos.preciosMostrados = [&] {
      if (ciclo) seguirCalculadora();
    };
    eventos.accion = [&](pr::Accion accion) {
      switch (accion) {
        case pr::Accion::Actualizar:
          ciclo->ActualizarAhora();
          break;
        case pr::Accion::AcercaDe:
          MostrarAcercaDe(ventana->Hwnd(), *ciclo);
          break;
        case pr::Accion::Preferencias:
          abrirPreferencias();
          break;
        case pr::Accion::Calculadora:
          if (!calculadora) calculadora = std::make_unique<TCalculadoraWin>(ventana->Hwnd());
          seguirCalculadora();
          calculadora->Abrir();
          break;
        case pr::Accion::Historial:
          if (!historial) {
            historial = std::make_unique<THistorialWin>(ciclo->Registro().ArchivoDiario(),
                                                        plataforma::RelojSistema());
            // The journal the window holds, while the file is still that version.
            historial->TomarBytesDe([&ciclo] { return ciclo->Registro().BytesDelArchivoDiario(); });
          }
          historial->FijarOtras(DiariosDeOtras(*ciclo));
          historial->Abrir();
          break;
        case pr::Accion::Cotizaciones:
          if (ciclo->Cotizaciones().empty()) break;
          if (!cotizaciones) cotizaciones = std::make_unique<TCotizacionesWin>();
          cotizaciones->Mostrar(ciclo->Cotizaciones());
          cotizaciones->Abrir();
          break;
        case pr::Accion::Salir:
          ventana->Terminar();
          break;
        default:
          break;
      }
    };
    // The open history follows the journal: read again when it is new, else added to.
    eventos.diario = [&historial](const cotizador::nucleo::Diario& diario,
                                  std::u16string_view agregado) {
      if (!historial) return;
      if (agregado.empty())
        historial->RecargarDe(diario.Bytes());
      else
        historial->Agregar(agregado);
    };
    eventos.cotizaciones = [&](const std::vector<cotizador::nucleo::EstadoCotizacion>& c) {
      if (!cotizaciones) return;
      if (c.empty())
        ShowWindow(cotizaciones->Hwnd(), SW_HIDE);
      else
        cotizaciones->Mostrar(c);
    };
    eventos.alCerrar = [&] {
      return pr::DecidirCierre(true, cotizador::nucleo::LeerSeguirEnBandeja(modulo->Registry),
                               ventana->Bandeja().Presente());
    };
    ventana->FijarEventos(std::move(eventos));
    // A failure of the loading is shown by the cycle, and the window still opens.
    ciclo->Iniciar();
    if (const auto p = ciclo->PosicionGuardada()) ventana->MoverA(POINT{p->x, p->y});

    ventana->Mostrar(comoMostrar);
    // Later starts knock here, as messages of this thread.
    auto puerta =
        plataforma::AbrirPuertaInstancia(kTitulo, [&ventana] { ventana->OtroArranque(); });
    // A first start with no page set: the preferences come up by themselves, once, over
    // the window, from the message loop.
    if (ciclo->PedirPaginaUnaVez()) ventana->Publicar(abrirPreferencias);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      if (ventana->TraducirTecla(m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // The cycle goes first, waiting for a fetch it gave up, whose thread posts to the
    // window; then the window, then the module: the position was kept at the close,
    // while the store still existed.
    cotizaciones.reset();
    puerta.reset();
    historial.reset();
    calculadora.reset();
    ciclo.reset();
    ventana.reset();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
