/*
 * Splits the program's path once, at construction, and keeps the result for the object's life.
 */
#include "marco/qt/KVApp.h"

#include "plataforma/archivos.h"

TKVApp::TKVApp(QObject* AOwner)
    : QObject(AOwner), FAppName(QStringLiteral("<Nombre de la aplicación>")) {
  setObjectName(QStringLiteral("KVApp"));
  const QString ruta = QString::fromStdU16String(plataforma::RutaPrograma());
  const qsizetype barra = ruta.lastIndexOf(QChar(plataforma::kSeparador));
  // Without a separator barra is -1, so the folder is empty and nombre is the whole path.
  const QString carpeta = ruta.left(barra + 1);
  const QString nombre = ruta.mid(barra + 1);
  const qsizetype punto = nombre.indexOf(u'.');
  FFullPathBaseName = carpeta + (punto < 0 ? QString() : nombre.left(punto));
}
