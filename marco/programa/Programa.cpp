#include "Programa.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <clocale>
#include <exception>
#include <memory>

#include "Aplicacion_u.h"
#include "Cierre.h"
#include "Defines_u.h"
#include "Errores_u.h"
#include "Funcion_u.h"
#include "Main_u.h"
#include "VigilanteRegional.h"
#include "instancia.h"
#include "recursos.h"
#include "regional.h"
#include "sonido.h"
#include "version_cambiolo.h"

namespace {

const QString kTitulo = QStringLiteral("Cambiolo");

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

// The set-up runs before the toolkit exists; a toolkit is made just to show its failure.
void MostrarFalloDeArranque(int& argc, char** argv, const QString& mensaje) {
  QApplication app(argc, argv);
  QMessageBox::critical(nullptr, kTitulo, mensaje);
}

}  // namespace

bool OtraInstanciaActiva() {
  const QString titulo = QCoreApplication::applicationName();
  return plataforma::CrearMarcaInstancia(titulo.toStdU16String()) !=
         plataforma::ResultadoMarca::Creada;
}

int EjecutarPrograma(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // The run's date and time separators are those the user's settings hold now,
  // before the set-up below writes its own.
  TomarFormatoRegional();
  try {
    ConfiguracionDeCarga();
  } catch (const std::exception& e) {
    MostrarFalloDeArranque(argc, argv, QString::fromUtf8(e.what()));
    return 2;
  }

  TAplicacionQt app(argc, argv);
  QApplication::setApplicationName(kTitulo);
  QApplication::setApplicationVersion(QStringLiteral(CAMBIOLO_VERSION));
  QIcon icono;
  for (int lado : {16, 24, 32, 48})
    icono.addFile(RutaRecurso(QStringLiteral("cambiolo-%1").arg(lado)), QSize(lado, lado));
  QApplication::setWindowIcon(icono);
  QGuiApplication::setDesktopFileName(QStringLiteral("cambiolo"));

  if (OtraInstanciaActiva()) return 0;

  std::unique_ptr<TAplicacion> modulo;
  std::unique_ptr<TMain> ventana;
  try {
    modulo = std::make_unique<TAplicacion>();
    Aplicacion = modulo.get();
    DependenciasMain dep;
    dep.carpetaDatos = CarpetaDatosFijada();
    dep.carpetaAplicacion = CarpetaAplicacionFijada();
    dep.sonido = plataforma::CrearReproductorSistema();
    dep.registro = &Aplicacion->Registry;
    dep.mostrarError = [](const QString& m) { ReportarErrorNoManejado(m); };
    ventana = std::make_unique<TMain>(std::move(dep));
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, kTitulo, QString::fromUtf8(e.what()));
    return 1;
  }

  TVigilanteRegional vigilante;
  TCierreOrdenado cierre([&ventana] { ventana->close(); });
  ventana->show();
  app.exec();

  // The window goes first, while the module's registry store still exists.
  ventana.reset();
  Aplicacion = nullptr;
  modulo.reset();
  return 0;
}
