// The reusable application module: the program's identity, a registry-backed settings
// store, a heartbeat file, a rolling log, an image list and styled message dialogs.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "plataforma/reloj.h"

class TKVApp;
class TKVDialogo;

// Frame-style settings shared by edit controls linked to it.
class TControladorMarcos : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool FrameVisible MEMBER FrameVisible)
  Q_PROPERTY(bool FrameHotTrack MEMBER FrameHotTrack)
 public:
  using QObject::QObject;
  bool FrameVisible = false;
  bool FrameHotTrack = false;
};

// A list of pictures of one size, held in 32-bit colour without a mask.
class TListaImagenes : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Width READ Width CONSTANT)
  Q_PROPERTY(int Height READ Height CONSTANT)
 public:
  TListaImagenes(int ancho, int alto, QObject* owner);

  int Width() const { return FAncho; }
  int Height() const { return FAlto; }
  int Count() const {
    Decodificar();
    return static_cast<int>(FImagenes.size());
  }
  const QImage& Imagen(int indice) const {
    Decodificar();
    return FImagenes.at(indice);
  }
  // Needs a QGuiApplication.
  QPixmap Pixmap(int indice) const { return QPixmap::fromImage(Imagen(indice)); }

  void Clear() {
    FPendiente.reset();
    FImagenes.clear();
  }
  // Adds the picture at the end; gives its index, or -1 for a null picture or one of
  // another size than the list's.
  int Add(const QImage& imagen);

  // Empties the list, then adds the PNG pictures named `nombreBase` followed by 0, 1,
  // ... `ultimo` found in `carpeta` (":/recursos", or a folder on disk). Names match
  // without regard to case, as the program's resource names always did. A picture
  // that is missing or cannot be read is skipped: the later ones move up. They are
  // decoded when the list is first asked for one (or for its count): most runs never
  // show one, and decoding them all at every start cost time and memory for nothing.
  void Llenar(const QString& carpeta, const QString& nombreBase, int ultimo);

 private:
  struct Pendiente {
    QString carpeta, nombreBase;
    int ultimo;
  };
  void Decodificar() const;
  bool Agregar(const QImage& imagen) const;

  int FAncho;
  int FAlto;
  mutable std::optional<Pendiente> FPendiente;  // what Llenar named, until decoded
  mutable QList<QImage> FImagenes;
};

class TKVAplicacion : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
  Q_PROPERTY(QString Nombre READ Nombre)
 public:
  explicit TKVAplicacion(QObject* owner = nullptr);
  ~TKVAplicacion() override;

  // Set at creation to the program file's path with ".ini"; not used by the module.
  QString IniFileName() const { return FIniFilename; }
  void setIniFileName(const QString& valor) { FIniFilename = valor; }
  // KVApp's AppName.
  QString Nombre() const;

  // Rewrites the heartbeat file (program file path with ".act") with the current time.
  // A heartbeat that cannot be written is lost silently.
  void EstoyActivo();

  // Appends "<time stamp> <s>" and CR LF to the log (default: the program file path
  // with ".log"). A log above 10,000,000 bytes is first moved to generation 1 of five
  // ("<log path minus 4 characters>_<n>.log"). Never reports a failure.
  void Log(const QString& s, const QString& sFileName = QString());

  // The clock of the heartbeat and the log; nullptr restores the system clock.
  void FijarReloj(std::shared_ptr<plataforma::Reloj> reloj);

  // ---- Message dialogs ----
  // Buttons rebuilt from the captions, identifiers from 1; gives the pressed one's.
  int msg(const QString& sTitulo, const QString& sHTMLMensaje,
          std::initializer_list<QString> botones);
  int msg(const QString& sTitulo, const QString& sHTMLMensaje, const QStringList& lst);
  int msgError(const QString& sTitulo, const QString& sHTMLMensaje,
               std::initializer_list<QString> botones);
  int msgError(const QString& sTitulo, const QString& sHTMLMensaje, const QStringList& lst);
  void msgOk(const QString& sTitulo, const QString& sHTMLMensaje);
  void msgErrorOk(const QString& sTitulo, const QString& sHTMLMensaje);
  bool msgSiNo(const QString& sTitulo, const QString& sHTMLMensaje);
  bool msgErrorSiNo(const QString& sTitulo, const QString& sHTMLMensaje);

  // Components, in the order of the module's description.
  TKVDialogo* dlgSiNo = nullptr;
  TKVDialogo* dlgOk = nullptr;
  TKVDialogo* dlgErrorOk = nullptr;
  TKVDialogo* dlgErrorSiNo = nullptr;
  TKVDialogo* dlg = nullptr;
  plataforma::AlmacenRegistro Registry;
  TControladorMarcos* appFrameController = nullptr;
  TKVApp* KVApp = nullptr;
  TListaImagenes* imBanderas = nullptr;
  TKVDialogo* dlgError = nullptr;

 protected:
  // For a derived module: its instance name and the program's name are applied over
  // the module's own before the creation steps run, so those steps see them.
  TKVAplicacion(const QString& nombreInstancia, const QString& sAppName, QObject* owner);

 private:
  void DataModuleCreate();
  void DataModuleDestroy();

  std::u16string ActFilename;
  QString FIniFilename;
  std::shared_ptr<plataforma::Reloj> FReloj;
};
