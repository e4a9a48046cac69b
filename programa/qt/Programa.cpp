#include "programa/qt/Programa.h"

#include <malloc.h>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "comun/Arranque_u.h"
#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/http/ObtencionPorModulo.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "cotizador/qt/Avisos.h"
#include "cotizador/qt/Main_u.h"
#include "marco/qt/Errores_u.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/instancia.h"
#include "plataforma/regional.h"
#include "plataforma/sonido.h"
#include "plataforma/texto.h"
#include "programa/nucleo/Arranque.h"
#include "programa/nucleo/Opciones.h"
#include "programa/qt/Aplicacion_u.h"
#include "programa/qt/Cierre.h"
#include "programa/qt/VigilanteRegional.h"
#include "recursos/qt/recursos.h"
#include "version_cambiolo.h"

using comun::CarpetaAplicacionFijada;
using comun::CarpetaDatosFijada;
using comun::ConfiguracionDeCarga;
using comun::TomarFormatoRegional;

namespace {

const QString kTitulo =
    QString::fromUtf16(programa::nucleo::kNombrePrograma.data(),
                       static_cast<qsizetype>(programa::nucleo::kNombrePrograma.size()));

// A failure that escapes an event handler is shown, captioned with the application
// title, and the message loop goes on.
class TAplicacionQt : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receptor, QEvent* evento) override {
    bool resultado = false;
    EjecutarReportando([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
  }
};

// A failure that ends the start goes to standard error first, as one line: a start
// from a launcher's log, a terminal or a session without a display may never show the
// box, and the toolkit cannot even be started without one.
void EscribirFalloDeArranque(const QString& mensaje) {
  const std::string linea =
      plataforma::Utf8(programa::nucleo::LineaFalloDeArranque(mensaje.toStdU16String()));
  std::fputs(linea.c_str(), stderr);
  std::fflush(stderr);
}

// Gives 0, or 1 when the text could not be written whole (a closed pipe, a full disk).
int Escribir(std::FILE* destino, std::string_view texto) {
  const bool bien = std::fwrite(texto.data(), 1, texto.size(), destino) == texto.size();
  return std::fflush(destino) == 0 && bien ? 0 : 1;
}

// Boxes and dialogs that wait for an answer, answered as by Escape, so that the loop
// they run returns and an end can go on.
void CerrarCajasAbiertas() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) d->reject();
}

void MostrarFalloDeArranque(const QString& mensaje) {
  // Plain text: the message may quote a line of the user's file, which is not markup.
  QMessageBox caja(QMessageBox::Critical, kTitulo, mensaje);
  caja.setTextFormat(Qt::PlainText);
  caja.exec();
}

}  // namespace

QTranslator* CargarTraducciones(QCoreApplication& app) {
  auto traductor = std::make_unique<QTranslator>(&app);
  if (!traductor->load(QStringLiteral("qtbase_es"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  QCoreApplication::installTranslator(traductor.get());
  return traductor.release();
}

bool OtraInstanciaActiva() {
  return programa::nucleo::OtraInstanciaActiva(QCoreApplication::applicationName().toStdU16String(),
                                               CarpetaDatosFijada());
}

int EjecutarPrograma(int argc, char** argv) {
  // A status bar's question is answered from the data folder alone, before anything that
  // writes (the load-time set-up), needs a display (the toolkit) or takes the instance's
  // marker, so it works beside the running program and without a session.
  // --help and --version likewise: they need nothing but the text they print.
  namespace pn = programa::nucleo;
  const pn::LineaDeOrdenes linea = pn::LeerLineaDeOrdenes(argc, argv, pn::Sistema::Linux);
  if (linea.orden != pn::Orden::Programa) {
    const pn::Respuesta r = pn::Responder(linea, pn::Sistema::Linux, comun::RutaCarpetaDatos(),
                                          *plataforma::RelojSistema());
    // An answer that cannot be written whole (a closed pipe, a full disk) is no success.
    const int salida = Escribir(stdout, r.salida);
    Escribir(stderr, r.error);
    return r.codigo == 0 ? salida : r.codigo;
  }
  // One heap for every thread: the fetch's thread, which runs a few milliseconds a minute,
  // otherwise keeps an arena of its own holding some 700 KB it has already freed.
  mallopt(M_ARENA_MAX, 1);
  std::setlocale(LC_ALL, "");
  // The run's date and time separators are those the user's settings hold now,
  // before the set-up below writes its own.
  TomarFormatoRegional();
  try {
    // Whether to write the regional settings is the user's choice, kept in the store.
    ConfiguracionDeCarga(pn::AjustarRegionalAlIniciar(kTitulo.toStdU16String()));
  } catch (const std::exception& e) {
    const QString mensaje = QString::fromStdU16String(programa::nucleo::MensajeFalloDeCarga(
        plataforma::TextoDeFallo(e), plataforma::UltimoFalloColmena()));
    EscribirFalloDeArranque(mensaje);
    // The set-up runs before the toolkit exists; a toolkit is made just to show it.
    QApplication app(argc, argv);
    CargarTraducciones(app);
    MostrarFalloDeArranque(mensaje);
    return 2;
  }

  // The window is small and fixed: the X server's shared-memory images save nothing for
  // it, and each paint into one first waits for the server to be done with the last,
  // which woke two threads at every step of the progress bar. Read as the connection
  // opens; programs this one starts do not inherit it, and a user's own setting stands.
  const bool sinMemoriaCompartida = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
  if (sinMemoriaCompartida) qputenv("QT_XCB_NO_MITSHM", "1");
  TAplicacionQt app(argc, argv);
  if (sinMemoriaCompartida) qunsetenv("QT_XCB_NO_MITSHM");
  CargarTraducciones(app);
  QApplication::setApplicationName(kTitulo);
  QApplication::setApplicationVersion(QStringLiteral(CAMBIOLO_VERSION));
  QApplication::setWindowIcon(IconoPrograma());
  QGuiApplication::setDesktopFileName(QStringLiteral("cambiolo"));

  if (OtraInstanciaActiva()) {
    // Silent, as a second start always is; the running instance may show its window for
    // it (when the window is hidden in the tray), which is its own decision.
    plataforma::LlamarInstancia(kTitulo.toStdU16String());
    return 0;
  }

  std::unique_ptr<TAplicacion> modulo;
  std::unique_ptr<TMain> ventana;
  // The orderly end holds from before the window's loading, which may record lines
  // already, and while any box waits for an answer: the start's error box stays open
  // while the refresh goes on recording. A request that comes before the window exists
  // is carried out as soon as it does.
  bool finPedido = false;
  const auto terminarDesdeFuera = [&ventana] {
    // Nobody may be there to answer: what the closing says goes to standard error.
    ventana->Ciclo().Cerrar({ventana->x(), ventana->y()}, true);
    ventana->close();
  };
  TCierreOrdenado cierre([&] {
    finPedido = true;
    CerrarCajasAbiertas();
    if (ventana) terminarDesdeFuera();
  });
  try {
    modulo = std::make_unique<TAplicacion>();
    Aplicacion = modulo.get();
    DependenciasMain dep;
    dep.carpetaDatos = CarpetaDatosFijada();
    dep.carpetaAplicacion = CarpetaAplicacionFijada();
    dep.sonido = plataforma::CrearReproductorSistema();
    dep.registro = &Aplicacion->Registry;
    dep.avisos = std::make_shared<TAvisosEscritorio>();
    dep.bandeja = true;
    dep.obtener = cotizador::http::ObtenerPorModulo(cotizador::http::RutaModuloObtencion(
        plataforma::Utf8(plataforma::RutaPrograma()), CAMBIOLO_MODULO_OBTENCION));
    dep.mostrarError = [](const QString& m) { ReportarErrorNoManejado(m); };
    ventana = std::make_unique<TMain>(std::move(dep));
  } catch (const std::exception& e) {
    const QString mensaje = QString::fromStdU16String(plataforma::TextoDeFallo(e));
    EscribirFalloDeArranque(mensaje);
    MostrarFalloDeArranque(mensaje);
    return 1;
  }

  if (finPedido) {
    terminarDesdeFuera();
  } else {
    TVigilanteRegional vigilante;
    // Later starts knock here; the door's descriptor is watched by the event loop.
    const auto puerta = plataforma::AbrirPuertaInstancia(kTitulo.toStdU16String(),
                                                         [&ventana] { ventana->OtroArranque(); });
    std::unique_ptr<QSocketNotifier> llamadas;
    if (puerta && puerta->Descriptor() >= 0) {
      llamadas = std::make_unique<QSocketNotifier>(puerta->Descriptor(), QSocketNotifier::Read);
      QObject::connect(llamadas.get(), &QSocketNotifier::activated,
                       [&puerta] { puerta->Atender(); });
    }
    ventana->show();
    app.exec();
  }

  // The window goes first, while the module's registry store still exists.
  ventana.reset();
  Aplicacion = nullptr;
  modulo.reset();
  return 0;
}
