#include "programa/Programa.h"

#include <malloc.h>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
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
#include "cotizador/Avisos.h"
#include "cotizador/Main_u.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "marco/Errores_u.h"
#include "plataforma/cadenas.h"
#include "plataforma/instancia.h"
#include "plataforma/regional.h"
#include "plataforma/sonido.h"
#include "plataforma/texto.h"
#include "programa/Aplicacion_u.h"
#include "programa/Cierre.h"
#include "programa/Opciones.h"
#include "programa/VigilanteRegional.h"
#include "recursos/recursos.h"
#include "version_cambiolo.h"

using comun::CarpetaAplicacionFijada;
using comun::CarpetaDatosFijada;
using comun::ConfiguracionDeCarga;
using comun::TomarFormatoRegional;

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

// A line of the user's own file, fit to be shown: control characters (a lone CR can
// sit inside a hive line) would break the message's lines, and a line can be as long
// as a whole value.
QString LineaVisible(const std::u16string& linea) {
  return QString::fromStdU16String(plataforma::TextoVisible(linea, 160));
}

// The set-up's error, and when a hive file is at fault, which one and where, so that
// the user can mend it: a hive that cannot be read is never written over.
QString MensajeFalloDeCarga(const std::exception& e) {
  QString m = QString::fromStdU16String(plataforma::TextoDeFallo(e));
  const auto fallo = plataforma::UltimoFalloColmena();
  if (!fallo) return m;
  const QString archivo = QString::fromStdU16String(fallo->archivo);
  if (!fallo->lectura)
    m += QStringLiteral("\nNo se puede escribir %1").arg(archivo);
  else if (fallo->linea == 0)
    m += QStringLiteral("\nNo se puede leer %1").arg(archivo);
  else  // one arg() for all, so that a "%2" in the path stays as it is
    m += QStringLiteral("\nNo se puede leer %1, línea %2: %3")
             .arg(archivo, QString::number(fallo->linea), LineaVisible(fallo->textoLinea));
  return m;
}

// A failure that ends the start goes to standard error first, as one line: a start
// from a launcher's log, a terminal or a session without a display may never show the
// box, and the toolkit cannot even be started without one.
void EscribirFalloDeArranque(const QString& mensaje) {
  QString linea = kTitulo + QStringLiteral(": ") + mensaje;
  linea.replace(QLatin1Char('\n'), QStringLiteral(" — "));
  for (QChar& c : linea)
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  std::fputs((linea + QLatin1Char('\n')).toUtf8().constData(), stderr);
  std::fflush(stderr);
}

// `cambiolo --estado[=json]`: the quote at a glance on standard output; gives the exit
// code.
int ResponderEstado(nucleo::OpcionEstado opcion) {
  const nucleo::RespuestaEstado r =
      nucleo::ResponderEstado(opcion, comun::RutaCarpetaDatos(), *plataforma::RelojSistema());
  const std::string salida = plataforma::Utf8(r.salida), error = plataforma::Utf8(r.error);
  std::fwrite(salida.data(), 1, salida.size(), stdout);
  std::fwrite(error.data(), 1, error.size(), stderr);
  return std::fflush(stdout) == 0 ? r.codigo : 1;
}

// An argument as typed, kept to one line of a terminal: a control character (a line
// break, an escape sequence) shows as "?".
std::string SinControles(std::string texto) {
  for (char& c : texto)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return texto;
}

// Gives 0, or 1 when the text could not be written whole (a closed pipe, a full disk).
int Escribir(std::FILE* destino, std::string_view texto) {
  const bool bien = std::fwrite(texto.data(), 1, texto.size(), destino) == texto.size();
  return std::fflush(destino) == 0 && bien ? 0 : 1;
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
  using plataforma::ResultadoMarca;
  const std::u16string titulo = QCoreApplication::applicationName().toStdU16String();
  // A marker file of another user (anyone can create names in /tmp) marks nothing of
  // ours; the data folder's marker below still keeps this user to one instance.
  const ResultadoMarca sesion = plataforma::CrearMarcaInstancia(titulo);
  if (sesion != ResultadoMarca::Creada && sesion != ResultadoMarca::Ajena) return true;
  // Two sessions of one user (another runtime folder, or none: a cron job, an ssh
  // login) share the data folder, and two instances there would rewrite the same
  // journal, each from its own copy. A folder where no marker can be made (a read-only
  // one) refuses nothing: its files are replaced through the folder, so neither
  // instance can rewrite them there.
  return plataforma::CrearMarcaCarpeta(CarpetaDatosFijada(), titulo) == ResultadoMarca::YaExiste;
}

int EjecutarPrograma(int argc, char** argv) {
  // A status bar's question is answered from the data folder alone, before anything that
  // writes (the load-time set-up), needs a display (the toolkit) or takes the instance's
  // marker, so it works beside the running program and without a session.
  // --help and --version likewise: they need nothing but the text they print.
  const LineaDeOrdenes linea = LeerLineaDeOrdenes(argc, argv);
  switch (linea.orden) {
    case Orden::Estado:
      return ResponderEstado(linea.estado);
    case Orden::Ayuda:
      return Escribir(stdout, TextoAyuda());
    case Orden::Version:
      return Escribir(stdout, "cambiolo " CAMBIOLO_VERSION "\n");
    case Orden::Desconocida:
      Escribir(stderr, "cambiolo: opción desconocida: " + SinControles(linea.desconocida) +
                           " (pruebe «cambiolo --help»)\n");
      return 2;
    case Orden::Programa:
      break;
  }
  // One heap for every thread: the fetch's thread, which runs a few milliseconds a minute,
  // otherwise keeps an arena of its own holding some 700 KB it has already freed.
  mallopt(M_ARENA_MAX, 1);
  std::setlocale(LC_ALL, "");
  // The run's date and time separators are those the user's settings hold now,
  // before the set-up below writes its own.
  TomarFormatoRegional();
  try {
    ConfiguracionDeCarga();
  } catch (const std::exception& e) {
    const QString mensaje = MensajeFalloDeCarga(e);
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
    dep.avisos = std::make_shared<TAvisosEscritorio>();
    dep.bandeja = true;
    dep.mostrarError = [](const QString& m) { ReportarErrorNoManejado(m); };
    ventana = std::make_unique<TMain>(std::move(dep));
  } catch (const std::exception& e) {
    const QString mensaje = QString::fromStdU16String(plataforma::TextoDeFallo(e));
    EscribirFalloDeArranque(mensaje);
    MostrarFalloDeArranque(mensaje);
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
