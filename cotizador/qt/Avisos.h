// Change alerts as desktop notifications: org.freedesktop.Notifications on the session
// bus, which every freedesktop desktop (and most others, through a small daemon) serves.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

#include "cotizador/nucleo/ReglasAviso.h"

class TAvisosEscritorio : public cotizador::nucleo::Notificador {
 public:
  // `bus` names the connection to use; none: the session bus, reached at the first
  // alert, so that a run with no alert never touches the bus.
  explicit TAvisosEscritorio(std::optional<QDBusConnection> bus = std::nullopt);

  // Sends one Notify and returns at once. No bus, or no notification service on it,
  // shows nothing and reports nothing: an alert is a courtesy, the journal has it all.
  void Avisar(const cotizador::nucleo::Aviso& aviso) override;

 private:
  std::optional<QDBusConnection> bus_;
};
