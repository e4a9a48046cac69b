/*
 * Runs a private D-Bus daemon from a generated configuration in a temporary folder and answers
 * desktop notification calls on it. BusSesion comes first: it supplies the daemon's address and
 * the connections made from it. ServicioNotificaciones opens one such connection and registers a
 * virtual object there, whose handler runs on the bus thread and appends each accepted Notify to a
 * list. The test thread reads that same list through Recibidas and EsperarCantidad, so both sides
 * share it through a shared_ptr and take its mutex.
 */
#include "bus_sesion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "proceso.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Only what a session bus needs for these tests: no service activation, so that no
// notification daemon installed on the machine is started behind the test's back.
constexpr char kConfiguracion[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@CARPETA@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

BusSesion::BusSesion() {
  std::string plantilla = (fs::temp_directory_path() / "cambiolo-bus-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string's own buffer, so the template must be writable.
  // On failure carpeta_ stays empty, which is how the destructor knows there is no folder to
  // remove.
  if (!::mkdtemp(plantilla.data())) {
    porQueNo_ = "no temporary folder for the bus";
    return;
  }
  carpeta_ = plantilla;
  std::string config = kConfiguracion;
  config.replace(config.find("@CARPETA@"), 9, carpeta_.string());
  // The temporary stream is closed at the end of this statement, so the whole configuration is on
  // disk before the daemon is started to read it.
  std::ofstream(carpeta_ / "bus.conf") << config;

  // The daemon writes its address to fd 3 once it accepts connections.
  Servicio bus =
      ArrancarServicio({"dbus-daemon", "--config-file=" + (carpeta_ / "bus.conf").string(),
                        "--nofork", "--print-address=3"},
                       EntornoPropio(), carpeta_ / "bus.log", 20s);
  pid_ = bus.pid;
  porQueNo_ = bus.porQueNo;
  direccion_ = bus.linea;
}

BusSesion::~BusSesion() {
  // The daemon goes first, since its socket and log live in the folder removed next.
  TerminarHijo(pid_, 3000ms);
  std::error_code ec;
  if (!carpeta_.empty()) fs::remove_all(carpeta_, ec);
}

QDBusConnection BusSesion::Conectar(const QString& nombre) const {
  return QDBusConnection::connectToBus(QString::fromStdString(direccion_), nombre);
}

struct ServicioNotificaciones::Estado {
  mutable std::mutex mutex;
  std::vector<Notificacion> recibidas;
};

// Answers the calls to the service's object path. A virtual object needs no generated
// meta-object code, and it is called on the connection's own thread.
class ObjetoNotificaciones : public QDBusVirtualObject {
 public:
  explicit ObjetoNotificaciones(std::shared_ptr<ServicioNotificaciones::Estado> estado)
      : estado_(std::move(estado)) {}

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\">"
        "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" "
        "direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
        "direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"as\" "
        "direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" "
        "direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
        "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
        "</interface>");
  }

  // Returning false leaves a call unhandled, which is the outcome for any member other than the
  // two below and for a Notify with other argument types.
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& conexion) override {
    if (m.member() == QLatin1String("GetCapabilities")) {
      conexion.send(m.createReply(QVariant(QStringList{QStringLiteral("body")})));
      return true;
    }
    // The exact signature guarantees eight arguments, so the fixed indexes 0 to 7 below stay in
    // range.
    if (m.member() != QLatin1String("Notify") || m.signature() != QLatin1String("susssasa{sv}i"))
      return false;
    const QVariantList a = m.arguments();
    Notificacion n;
    n.aplicacion = a.at(0).toString();
    n.reemplaza = a.at(1).toUInt();
    n.icono = a.at(2).toString();
    n.titulo = a.at(3).toString();
    n.cuerpo = a.at(4).toString();
    n.acciones = a.at(5).toStringList();
    n.pistas = qdbus_cast<QVariantMap>(a.at(6));
    n.plazo = a.at(7).toInt();
    const QVariant imagen = n.pistas.value(QStringLiteral("image-data"));
    // A structure inside a variant arrives still marshalled, as a QDBusArgument; its signature is
    // checked before extraction because the fields must be read in exactly that order.
    if (imagen.canConvert<QDBusArgument>()) {
      const QDBusArgument arg = imagen.value<QDBusArgument>();
      if (arg.currentSignature() == QLatin1String("(iiibiiay)")) {
        int ancho = 0, alto = 0, fila = 0, bits = 0, canales = 0;
        bool alfa = false;
        QByteArray datos;
        arg.beginStructure();
        arg >> ancho >> alto >> fila >> alfa >> bits >> canales >> datos;
        arg.endStructure();
        // The size is kept only if the pixels can really hold it: a 2 x 2 image of 4 channels
        // needs a row stride of at least 8 and, with 8, at least 16 bytes. Otherwise both
        // dimensions stay 0.
        if (datos.size() >= static_cast<qsizetype>(fila) * alto && fila >= ancho * canales) {
          n.anchoImagen = ancho;
          n.altoImagen = alto;
        }
      }
    }
    uint id;
    {
      std::lock_guard<std::mutex> l(estado_->mutex);
      estado_->recibidas.push_back(n);
      // The id is the count after adding, so the first notification gets 1 and none gets 0.
      // Recording before replying means that a caller holding its reply can already be seen in
      // Recibidas.
      id = static_cast<uint>(estado_->recibidas.size());
    }
    conexion.send(m.createReply(QVariant::fromValue(id)));
    return true;
  }

 private:
  std::shared_ptr<ServicioNotificaciones::Estado> estado_;
};

ServicioNotificaciones::ServicioNotificaciones(const BusSesion& bus)
    : nombre_(QStringLiteral("servicio-notificaciones ") + QString::fromStdString(bus.Direccion())),
      conexion_(bus.Conectar(nombre_)),
      estado_(std::make_shared<Estado>()),
      objeto_(std::make_unique<ObjetoNotificaciones>(estado_)) {
  // The object is registered before the name is claimed, so whoever finds the name on the bus also
  // finds the object. The first step that fails stops the rest and leaves registrado_ false.
  registrado_ = conexion_.isConnected() &&
                conexion_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                objeto_.get()) &&
                conexion_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

ServicioNotificaciones::~ServicioNotificaciones() {
  // The connection must let go of the object before objeto_ is destroyed, which happens after this
  // body.
  conexion_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  QDBusConnection::disconnectFromBus(nombre_);
}

// Returns a copy made under the lock, so the caller can walk it while more calls arrive.
std::vector<Notificacion> ServicioNotificaciones::Recibidas() const {
  std::lock_guard<std::mutex> l(estado_->mutex);
  return estado_->recibidas;
}

bool ServicioNotificaciones::EsperarCantidad(size_t n, std::chrono::milliseconds plazo) const {
  const auto fin = std::chrono::steady_clock::now() + plazo;
  while (Recibidas().size() < n) {
    // The deadline is looked at only when the count falls short, so a count already reached gives
    // true even with a zero wait.
    if (std::chrono::steady_clock::now() > fin) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(10'000);
  }
  return true;
}
