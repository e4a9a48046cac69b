// A private D-Bus session bus for tests, and a stand-in notification service on it that
// records every Notify. The bus daemon is ended by its PID when the object goes.
#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BusSesion {
 public:
  BusSesion();
  ~BusSesion();
  BusSesion(const BusSesion&) = delete;
  BusSesion& operator=(const BusSesion&) = delete;

  // Why the daemon could not be started; empty when it runs.
  const std::string& PorQueNo() const { return porQueNo_; }
  // "unix:path=...", for DBUS_SESSION_BUS_ADDRESS or QDBusConnection::connectToBus.
  const std::string& Direccion() const { return direccion_; }
  // A new connection of this process to the bus, under a name of its own.
  QDBusConnection Conectar(const QString& nombre) const;

 private:
  pid_t pid_ = -1;
  std::string direccion_;
  std::string porQueNo_;
  std::filesystem::path carpeta_;
};

// One Notify as the service received it.
struct Notificacion {
  QString aplicacion;
  uint reemplaza = 0;
  QString icono;
  QString titulo;
  QString cuerpo;
  QStringList acciones;
  QVariantMap pistas;
  int plazo = 0;
  // "image-data" hint: width and height, 0 when absent or malformed.
  int anchoImagen = 0, altoImagen = 0;
};

// Owns org.freedesktop.Notifications on the bus and keeps what it is sent. Calls arrive
// on the bus's own thread, so everything here is locked.
class ServicioNotificaciones {
 public:
  explicit ServicioNotificaciones(const BusSesion& bus);
  ~ServicioNotificaciones();

  bool Registrado() const { return registrado_; }
  std::vector<Notificacion> Recibidas() const;
  // Waits, letting the toolkit's events through, until `n` calls have come.
  bool EsperarCantidad(size_t n, std::chrono::milliseconds plazo) const;

  struct Estado;

 private:
  QString nombre_;  // the connection's, one per bus: a test may serve two buses
  QDBusConnection conexion_;
  std::shared_ptr<Estado> estado_;
  std::unique_ptr<class ObjetoNotificaciones> objeto_;
  bool registrado_ = false;
};
