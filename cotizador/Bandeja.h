// The program's icon in the desktop's tray, where the desktop has one: both prices and
// their age in its tooltip, and a menu to show the window, refresh, open the
// preferences or the history, or quit. Closing the window ends the program unless the
// user chose to keep it in the tray; "Salir" ends it either way.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QSystemTrayIcon;
class QWidget;

class TBandeja : public QObject {
  Q_OBJECT
 public:
  // The actions are the window's own, shared with its context menu.
  TBandeja(QWidget& ventana, QAction* actualizar, QAction* preferencias,
           QAction* historial = nullptr);
  ~TBandeja() override;

  void FijarTooltip(const QString& texto);

  QSystemTrayIcon* Icono() const { return icono_; }
  QMenu* Menu() const { return menu_.get(); }

 private:
  void Mostrar();

  QWidget& ventana_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icono_ = nullptr;
};
