#include "cotizador/qt/Avisos.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "recursos/qt/recursos.h"

namespace pr = cotizador::nucleo::presentacion;

using cotizador::nucleo::Aviso;

namespace {

const QString kServicio = QStringLiteral("org.freedesktop.Notifications");
const QString kRuta = QStringLiteral("/org/freedesktop/Notifications");
const QString kNombreIcono = QStringLiteral("cambiolo");

// The program's icon as the "image-data" hint (iiibiiay): a run from the build folder
// has no icon installed where the notification service looks for "cambiolo".
std::optional<QVariant> Imagen() {
  const QImage icono =
      ImagenRecurso(QStringLiteral("cambiolo-48")).convertToFormat(QImage::Format_RGBA8888);
  if (icono.isNull()) return std::nullopt;
  QDBusArgument arg;
  arg.beginStructure();
  arg << icono.width() << icono.height() << static_cast<int>(icono.bytesPerLine()) << true << 8 << 4
      << QByteArray(reinterpret_cast<const char*>(icono.constBits()),
                    static_cast<qsizetype>(icono.sizeInBytes()));
  arg.endStructure();
  return QVariant::fromValue(arg);
}

}  // namespace

TAvisosEscritorio::TAvisosEscritorio(std::optional<QDBusConnection> bus) : bus_(std::move(bus)) {}

void TAvisosEscritorio::Avisar(const Aviso& aviso) {
  if (!bus_) bus_ = QDBusConnection::sessionBus();
  if (!bus_->isConnected()) return;
  QVariantMap pistas;
  pistas.insert(QStringLiteral("desktop-entry"), kNombreIcono);
  if (const auto imagen = Imagen()) pistas.insert(QStringLiteral("image-data"), *imagen);
  QDBusMessage llamada =
      QDBusMessage::createMethodCall(kServicio, kRuta, kServicio, QStringLiteral("Notify"));
  llamada << QString::fromUtf16(pr::kNombreAplicacion.data(),
                                static_cast<qsizetype>(pr::kNombreAplicacion.size()))
          << static_cast<uint>(0) << kNombreIcono << QString::fromStdU16String(aviso.titulo)
          << QString::fromStdU16String(aviso.cuerpo) << QStringList() << pistas
          << static_cast<int>(-1);
  // send() waits for no answer: the service's reply, or the bus's error when there is
  // no service, is dropped.
  bus_->send(llamada);
}
