// Takes the program's formatting values again whenever a value of the user's regional
// settings changes on disk while the program runs.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <optional>

#include "plataforma/regional.h"

class TVigilanteRegional : public QObject {
  Q_OBJECT

 public:
  explicit TVigilanteRegional(QObject* owner = nullptr);

 signals:
  // After each look at the settings that a change on disk prompted; `retomado` tells
  // whether the formatting values were taken again.
  void Revisado(bool retomado);

 private:
  void Vigilar();
  void Cambio();
  QFileSystemWatcher vigilante_;
  QString archivo_, carpeta_;
  // The regional values as last taken into account.
  std::optional<plataforma::AjustesInternacionales> vistos_;
};
