// The reusable application module: the program's identity, a registry-backed settings
// store, a heartbeat file, a rolling log, an image list and styled message dialogs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "registro.h"

class TKVApp;
class TKVDialogo;

class TKVAplicacion : public QObject {
  Q_OBJECT
 public:
  explicit TKVAplicacion(QObject* owner = nullptr);
  ~TKVAplicacion() override;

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
  TKVApp* KVApp = nullptr;
  TKVDialogo* dlgError = nullptr;
};
