#include "cotizador/Bandeja.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "recursos/recursos.h"

TBandeja::TBandeja(QWidget& ventana, QAction* actualizar, QAction* preferencias, QAction* historial)
    : QObject(&ventana), ventana_(ventana) {
  // Not the window's child: the menu takes the desktop's look, not the window's.
  menu_ = std::make_unique<QMenu>();
  menu_->setObjectName(QStringLiteral("MenuBandeja"));
  connect(menu_->addAction(QStringLiteral("Mostrar")), &QAction::triggered, this,
          &TBandeja::Mostrar);
  menu_->addAction(actualizar);
  menu_->addAction(preferencias);
  if (historial) menu_->addAction(historial);
  menu_->addSeparator();
  connect(menu_->addAction(QStringLiteral("Salir")), &QAction::triggered, &ventana_,
          &QWidget::close);

  QIcon icono;
  for (int lado : {16, 24, 32, 48, 64})
    icono.addFile(RutaRecurso(QStringLiteral("cambiolo-%1").arg(lado)), QSize(lado, lado));
  // Shown even when no tray is there yet: the toolkit adds the icon once one appears.
  icono_ = new QSystemTrayIcon(icono, this);
  icono_->setContextMenu(menu_.get());
  icono_->setToolTip(QStringLiteral("Cambiolo"));
  connect(icono_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) Mostrar();
  });
  icono_->show();
}

TBandeja::~TBandeja() {
  icono_->hide();
  delete icono_;  // before the menu it refers to
}

void TBandeja::FijarTooltip(const QString& texto) {
  if (icono_->toolTip() != texto) icono_->setToolTip(texto);
}

void TBandeja::Mostrar() {
  ventana_.setWindowState(ventana_.windowState() & ~Qt::WindowMinimized);
  ventana_.show();
  ventana_.raise();
  ventana_.activateWindow();
}
