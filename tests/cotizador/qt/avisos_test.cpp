// Change alerts over a private session bus, to a stand-in notification service that
// records what it is sent.
#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <filesystem>

#include "bus_sesion.h"
#include "cotizador/qt/Avisos.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "proceso.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::GuardarAjustesAviso;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class AvisosEscritorio : public VentanaPrueba {
 protected:
  void SetUp() override {
    ASSERT_EQ(bus.PorQueNo(), "");
    ASSERT_TRUE(servicio.Registrado());
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    registro = &almacen;
    avisos = notificador;
  }

  // Every call the service got after the ones counted so far. A mark sent through the
  // same connection comes after the window's calls, so once it arrives nothing sent
  // before it is still on the way.
  std::vector<Notificacion> Nuevas() {
    const QString marca = QStringLiteral("marca %1").arg(++marcas);
    notificador->Avisar({marca.toStdU16String(), u""});
    std::vector<Notificacion> todas;
    const bool llego = EsperarQue(
        [&] {
          QCoreApplication::processEvents();
          todas = servicio.Recibidas();
          return !todas.empty() && todas.back().titulo == marca;
        },
        20s);
    EXPECT_TRUE(llego) << "the mark never arrived";
    if (!llego) return {};
    std::vector<Notificacion> nuevas(todas.begin() + static_cast<long>(vistas), todas.end() - 1);
    vistas = todas.size();
    return nuevas;
  }

  BusSesion bus;
  ServicioNotificaciones servicio{bus};
  std::shared_ptr<TAvisosEscritorio> notificador =
      std::make_shared<TAvisosEscritorio>(bus.Conectar(QStringLiteral("cambiolo")));
  plataforma::AlmacenRegistro almacen;
  size_t vistas = 0;
  int marcas = 0;
};

TEST_F(AvisosEscritorio, UnCambioDaUnNotifyConAmbosPreciosYSinCambioNinguno) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  auto w = Crear();

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_TRUE(Nuevas().empty()) << "no price changed";

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1075"));
  auto nuevas = Nuevas();
  ASSERT_EQ(nuevas.size(), 1u);
  const Notificacion& n = nuevas[0];
  EXPECT_EQ(n.aplicacion, "Cambiolo");
  EXPECT_EQ(n.icono, "cambiolo");
  EXPECT_EQ(n.cuerpo, QStringLiteral("COMPRA $1020 (sin cambio)\nVENTA $1075 ▲ +15 (+1,4 % hoy)"));
  EXPECT_FALSE(n.titulo.isEmpty());
  EXPECT_EQ(n.pistas.value(QStringLiteral("desktop-entry")).toString(), "cambiolo");
  EXPECT_EQ(n.anchoImagen, 48) << "the program's icon goes with it";
  EXPECT_EQ(n.altoImagen, 48);

  // Both prices move on one page: still one notification.
  w->Ciclo().LeerPrecios(Pagina(u"1030", u"1080"));
  nuevas = Nuevas();
  ASSERT_EQ(nuevas.size(), 1u);
  EXPECT_EQ(nuevas[0].cuerpo,
            QStringLiteral("COMPRA $1020 → $1030 (+1,0 %)\nVENTA $1080 ▲ +5 · hoy +20 (+1,9 %)"));
}

// The settings stored for the alerts hold from the next page on.
TEST_F(AvisosEscritorio, UnUmbralMayorQueElMovimientoOAvisosApagadosCallan) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1000\r\nVENTA=1060\r\n");
  auto w = Crear();
  GuardarAjustesAviso(almacen, {true, 20, {}});
  w->AplicarPreferencias();
  w->Ciclo().LeerPrecios(Pagina(u"1010", u"1075"));  // +1.0 % and +1.4 %
  EXPECT_TRUE(Nuevas().empty());
  w->Ciclo().LeerPrecios(Pagina(u"1040", u"1075"));  // +3.0 %
  EXPECT_EQ(Nuevas().size(), 1u);

  GuardarAjustesAviso(almacen, {false, 0, {}});
  w->AplicarPreferencias();
  w->Ciclo().LeerPrecios(Pagina(u"1100", u"1200"));
  EXPECT_TRUE(Nuevas().empty());
  const std::string diario = Diario();
  size_t lineas = 0;
  for (size_t i = diario.find("\r\n"); i != std::string::npos; i = diario.find("\r\n", i + 2))
    ++lineas;
  EXPECT_EQ(lineas, 5u) << "the journal has every change regardless: " << diario;
}

// Nobody owns the service, or there is no bus at all: the change is recorded as ever and
// nothing reports a failure.
TEST_F(AvisosEscritorio, SinServicioOSinBusNadaFalla) {
  BusSesion vacio;
  ASSERT_EQ(vacio.PorQueNo(), "");
  for (auto conexion : {vacio.Conectar(QStringLiteral("sin-servicio")),
                        QDBusConnection::connectToBus(
                            QStringLiteral("unix:path=") +
                                QString::fromStdString((entorno.Raiz() / "no-hay-bus").string()),
                            QStringLiteral("sin-bus"))}) {
    SCOPED_TRACE(conexion.name().toStdString());
    avisos = std::make_shared<TAvisosEscritorio>(conexion);
    fs::remove(datos / "Cambiolo.ini");
    auto w = Crear();
    EXPECT_NO_THROW(w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060")));
    EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);
    EXPECT_TRUE(errores.empty());
  }
  EXPECT_TRUE(Nuevas().empty()) << "nothing reached the bus that has the service";
}

}  // namespace
