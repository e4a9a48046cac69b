// Takes the program's formatting values again whenever the user's regional settings
// change on disk while the program runs.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

class TVigilanteRegional : public QObject {
 public:
  explicit TVigilanteRegional(QObject* owner = nullptr);

 private:
  void Vigilar();
  void Cambio();
  QFileSystemWatcher vigilante_;
  QString archivo_, carpeta_;
};
