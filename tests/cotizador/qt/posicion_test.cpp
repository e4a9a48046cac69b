// The window keeps its place in the application module's registry store.
#include <QGuiApplication>
#include <QScreen>

#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "ventana_prueba.h"

namespace {

class Posicion : public VentanaPrueba {
 protected:
  Posicion() {
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    registro = &almacen;
  }
  plataforma::AlmacenRegistro almacen;
};

TEST_F(Posicion, SeGuardaAlCerrarYSeRestauraAlMostrar) {
  {
    auto w = Crear();
    w->show();
    w->move(123, 77);
    w->close();
    EXPECT_EQ(almacen.LeerEntero(u"Main", u"Left", -1), 123);
    EXPECT_EQ(almacen.LeerEntero(u"Main", u"Top", -1), 77);
  }
  auto w = Crear();
  EXPECT_NE(w->pos(), QPoint(123, 77));
  w->show();
  EXPECT_EQ(w->pos(), QPoint(123, 77));
  EXPECT_EQ(w->size(), QSize(352, 357));
}

TEST_F(Posicion, UnLugarFueraDeTodaPantallaSeIgnora) {
  almacen.EscribirEntero(u"Main", u"Left", -30000);
  almacen.EscribirEntero(u"Main", u"Top", -30000);
  auto w = Crear();
  w->show();
  EXPECT_NE(w->pos(), QPoint(-30000, -30000));
}

TEST_F(Posicion, UnFalloDelAlmacenSeMuestraYLaVentanaSigue) {
  // A folder where the registry hive must be written.
  std::filesystem::create_directories(entorno.Config() / "korvex" / "registry" /
                                      "HKEY_CURRENT_USER.reg");
  auto w = Crear();
  w->show();
  w->close();
  ASSERT_FALSE(errores.empty());
  EXPECT_TRUE(w->isHidden());
}

}  // namespace
