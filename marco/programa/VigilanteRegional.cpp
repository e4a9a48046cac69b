#include "VigilanteRegional.h"

#include "Defines_u.h"
#include "regional.h"

TVigilanteRegional::TVigilanteRegional(QObject* owner) : QObject(owner) {
  const auto archivos = plataforma::ArchivosRegionalesUsuario();
  archivo_ = QString::fromStdU16String(archivos.archivo);
  carpeta_ = QString::fromStdU16String(archivos.carpeta);
  connect(&vigilante_, &QFileSystemWatcher::fileChanged, this, [this] { Cambio(); });
  connect(&vigilante_, &QFileSystemWatcher::directoryChanged, this, [this] { Cambio(); });
  Vigilar();
}

// The hive is replaced whole on every write, which ends the watch on the old file:
// the file is watched anew after each change, and its folder too for the moments it
// is missing.
void TVigilanteRegional::Vigilar() {
  for (const QString& ruta : {carpeta_, archivo_})
    if (!vigilante_.files().contains(ruta) && !vigilante_.directories().contains(ruta))
      vigilante_.addPath(ruta);
}

void TVigilanteRegional::Cambio() {
  TomarFormatoRegional();
  Vigilar();
}
