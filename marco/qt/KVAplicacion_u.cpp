/*
 * Creation builds the dialogs, picture list and other components, applies the names, and only then
 * runs the steps that derive the registry root and file paths from them; destruction removes the
 * heartbeat file. Heartbeat and log go through the shared file functions with one replaceable
 * clock. Filling the picture list merely records a request, which the first read carries out, so
 * even a const read may change the list.
 */
#include "marco/qt/KVAplicacion_u.h"

#include <QDir>
#include <QHash>
#include <string>

#include "comun/Funcion_u.h"
#include "marco/nucleo/ArchivosModulo.h"
#include "marco/qt/Errores_u.h"
#include "marco/qt/KVApp.h"
#include "marco/qt/KVDialogo.h"
#include "plataforma/archivos.h"

using comun::RutaConExtension;

namespace {

// What the module's own description holds; a derived module gives its own.
const QString kNombreModulo = QStringLiteral("KVAplicacion");
const QString kAppNameModulo = QStringLiteral("KVAplicacion");

constexpr int kAnchoBandera = 65;
constexpr int kAltoBandera = 55;
constexpr int kUltimaBandera = 40;

}  // namespace

// ---- TListaImagenes ----

TListaImagenes::TListaImagenes(int ancho, int alto, QObject* owner)
    : QObject(owner), FAncho(ancho), FAlto(alto) {}

bool TListaImagenes::Agregar(const QImage& imagen) const {
  if (imagen.isNull() || imagen.width() != FAncho || imagen.height() != FAlto) return false;
  FImagenes.append(imagen.convertToFormat(QImage::Format_ARGB32));
  return true;
}

int TListaImagenes::Add(const QImage& imagen) {
  Decodificar();  // after the pictures Llenar named
  return Agregar(imagen) ? Count() - 1 : -1;
}

void TListaImagenes::Llenar(const QString& carpeta, const QString& nombreBase, int ultimo) {
  Clear();
  // A second call before any read replaces the first request, whose pictures are then never
  // loaded.
  FPendiente = Pendiente{carpeta, nombreBase, ultimo};
}

void TListaImagenes::Decodificar() const {
  if (!FPendiente) return;
  const auto [carpeta, nombreBase, ultimo] = *FPendiente;
  // The names above are copies, so the request can be dropped here. Dropping it before loading
  // means a missing folder leaves an empty list and is not tried again on each read.
  FPendiente.reset();
  // Qt looks resources up by exact name; list the folder once and match by hand.
  QHash<QString, QString> porNombre;
  const QStringList entradas = QDir(carpeta).entryList(QDir::Files);
  for (const QString& entrada : entradas) {
    const QString clave = entrada.toLower();
    // Of two names that differ only in case, the first one listed wins.
    if (!porNombre.contains(clave)) porNombre.insert(clave, entrada);
  }
  QImage imagen;
  for (int i = 0; i <= ultimo; ++i) {
    // The whole file name must match, extension included: for rptLogo and 7 the key is "rptlogo7",
    // which a file called rptLogo7.png does not meet.
    const auto it = porNombre.constFind((nombreBase + QString::number(i)).toLower());
    if (it == porNombre.constEnd()) continue;
    // An index is a position in the list, not the number in the name: if only rptLogo3 is missing,
    // rptLogo4 gets index 3.
    if (imagen.load(carpeta + QLatin1Char('/') + it.value(), "PNG")) Agregar(imagen);
  }
}

// ---- TKVAplicacion ----

TKVAplicacion::TKVAplicacion(QObject* owner)
    : TKVAplicacion(kNombreModulo, kAppNameModulo, owner) {}

// The creation steps run in here, before a derived constructor's body, so a derived module has to
// pass its names as arguments; setting them in its own body would be too late for the registry
// root.
TKVAplicacion::TKVAplicacion(const QString& nombreInstancia, const QString& sAppName,
                             QObject* owner)
    : QObject(owner), FReloj(plataforma::RelojSistema()) {
  dlgSiNo = new TKVDialogo(EstiloDialogo::DlgSiNo, this);
  dlgOk = new TKVDialogo(EstiloDialogo::DlgOk, this);
  dlgErrorOk = new TKVDialogo(EstiloDialogo::DlgErrorOk, this);
  dlgErrorSiNo = new TKVDialogo(EstiloDialogo::DlgErrorSiNo, this);
  dlg = new TKVDialogo(EstiloDialogo::Dlg, this);
  appFrameController = new TControladorMarcos(this);
  KVApp = new TKVApp(this);
  imBanderas = new TListaImagenes(kAnchoBandera, kAltoBandera, this);
  dlgError = new TKVDialogo(EstiloDialogo::DlgError, this);

  dlgSiNo->setObjectName(QStringLiteral("dlgSiNo"));
  dlgOk->setObjectName(QStringLiteral("dlgOk"));
  dlgErrorOk->setObjectName(QStringLiteral("dlgErrorOk"));
  dlgErrorSiNo->setObjectName(QStringLiteral("dlgErrorSiNo"));
  dlg->setObjectName(QStringLiteral("dlg"));
  appFrameController->setObjectName(QStringLiteral("appFrameController"));
  appFrameController->FrameVisible = true;
  appFrameController->FrameHotTrack = true;
  imBanderas->setObjectName(QStringLiteral("imBanderas"));
  dlgError->setObjectName(QStringLiteral("dlgError"));

  // The description in force: the module's own, or a derived module's over it.
  setObjectName(nombreInstancia);
  // Must come before DataModuleCreate, which reads this name back to build the registry root.
  KVApp->setAppName(sAppName);

  // A failure here is reported and the module is still made.
  EjecutarReportando([this] { DataModuleCreate(); });
}

TKVAplicacion::~TKVAplicacion() {
  // The components and ActFilename still exist at this point. An exception leaving a destructor
  // would end the program, hence the wrapper.
  EjecutarReportando([this] { DataModuleDestroy(); });
}

void TKVAplicacion::DataModuleCreate() {
  Registry.FijarRaiz(u"Software\\korvex\\" + KVApp->AppName().toStdU16String());
  const std::u16string programa = plataforma::RutaPrograma();
  ActFilename = RutaConExtension(programa, u".act");
  setIniFileName(QString::fromStdU16String(RutaConExtension(programa, u".ini")));
  // Asks for numbers 0 to 40, at most 41 pictures; nothing is decoded yet.
  imBanderas->Llenar(QStringLiteral(":/recursos"), QStringLiteral("rptLogo"), kUltimaBandera);
}

void TKVAplicacion::DataModuleDestroy() {
  marco::nucleo::BorrarLatido(ActFilename);
}

QString TKVAplicacion::Nombre() const {
  return KVApp->AppName();
}

void TKVAplicacion::FijarReloj(std::shared_ptr<plataforma::Reloj> reloj) {
  // FReloj is dereferenced without a check by the heartbeat and the log, so null is replaced here.
  FReloj = reloj ? std::move(reloj) : plataforma::RelojSistema();
}

void TKVAplicacion::EstoyActivo() {
  marco::nucleo::EscribirLatido(ActFilename, *FReloj);
}

void TKVAplicacion::Log(const QString& s, const QString& sFileName) {
  marco::nucleo::EscribirLog(s.toStdU16String(), sFileName.toStdU16String(), *FReloj);
}
