// The program's identity component: its name and the path of the program file cut to
// its base name.
#pragma once

#include <QObject>
#include <QString>

class TKVApp : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString AppName READ AppName WRITE setAppName)
  Q_PROPERTY(QString FullPathBaseName READ FullPathBaseName CONSTANT)
 public:
  explicit TKVApp(QObject* AOwner);

  QString AppName() const { return FAppName; }
  void setAppName(const QString& valor) { FAppName = valor; }
  // The program file's folder with its trailing separator, then the file name cut
  // before its first "." (nothing of the name when it has no ".").
  QString FullPathBaseName() const { return FFullPathBaseName; }

 private:
  QString FAppName;
  QString FFullPathBaseName;
};
