#include "programa/qt/VigilanteRegional.h"

#include "comun/Defines_u.h"

using comun::TomarFormatoRegional;

TVigilanteRegional::TVigilanteRegional(QObject* owner)
    : QObject(owner), vistos_(plataforma::AjustesInternacionalesUsuario()) {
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

// The same file holds every other key of the user (the diagnostic switch, the window
// position) and the program writes some of them itself, so a change of the file says
// nothing yet: only a changed value of the regional settings' key counts. A hive that
// cannot be read (caught half-way through a hand edit) leaves the values in force.
void TVigilanteRegional::Cambio() {
  Vigilar();
  auto ahora = plataforma::AjustesInternacionalesUsuario();
  const bool retomar = ahora && ahora != vistos_;
  if (retomar) {
    vistos_ = std::move(ahora);
    TomarFormatoRegional();
  }
  emit Revisado(retomar);
}
