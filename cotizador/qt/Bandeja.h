// The program's icon in the desktop's tray, where the desktop has one: the selling price
// drawn in it, both prices, their age and the day's move in its tooltip, and a menu to show the
// window, refresh, open the preferences, the history or the calculator, or quit. Closing the window
// ends the program unless the user chose to keep it in the tray; "Salir" ends it either way.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "cotizador/nucleo/MovimientoDia.h"

class QAction;
class QSystemTrayIcon;
class QWidget;

// The tray icon of a state: the selling price's digits on a rounded background whose
// sign above them (▲, ▼ or =) tells the move, at every size where they can be read;
// below that, the logo with the sign in a corner. Without a price, the logo alone.
// Stale prices grey it all.
QIcon IconoBandeja(std::optional<int32_t> venta, cotizador::nucleo::Sentido sentido, bool vencido);

class TBandeja : public QObject {
  Q_OBJECT
 public:
  // The actions are the window's own, shared with its context menu.
  TBandeja(QWidget& ventana, QAction* actualizar, QAction* preferencias,
           QAction* historial = nullptr, QAction* cotizaciones = nullptr,
           QAction* calculadora = nullptr);
  ~TBandeja() override;

  // The menu again, with "Cotizaciones…" once other quotes are followed.
  void FijarMenu(bool conCotizaciones);
  void FijarTooltip(const QString& texto);
  // Draws the icon again only when the state changed.
  void FijarEstado(std::optional<int32_t> venta, cotizador::nucleo::Sentido sentido, bool vencido);

  QSystemTrayIcon* Icono() const { return icono_; }
  QMenu* Menu() const { return menu_.get(); }
  // A click on the icon: shows the window or hides it again (DecidirPulsacionBandeja).
  void Pulsado();

 private:
  void Mostrar();

  QWidget& ventana_;
  QAction *actualizar_, *preferencias_, *historial_, *cotizaciones_, *calculadora_;
  QAction* mostrar_ = nullptr;
  QAction* salir_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icono_ = nullptr;
  struct Estado {
    std::optional<int32_t> venta;
    cotizador::nucleo::Sentido sentido = cotizador::nucleo::Sentido::Igual;
    bool vencido = false;
    bool operator==(const Estado&) const = default;
  };
  Estado estado_;
};
