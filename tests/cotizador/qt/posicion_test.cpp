// The window keeps its place in the application module's registry store.
#include <QGuiApplication>
#include <QScreen>
#include <functional>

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

// A kept place that would leave part of the window off the screen (a screen now smaller,
// or scaled) brings the whole frame inside it, against the edge it crossed.
TEST_F(Posicion, UnLugarQueDejariaParteFueraLaTraeDentroDeLaPantalla) {
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* caso;
    QPoint guardado;
    std::function<bool(const QRect&)> contraElBorde;
  } casos[] = {
      {"past the right edge",
       {pantalla.right() - 100, 40},
       [&](const QRect& m) { return m.right() == pantalla.right(); }},
      {"past the bottom edge",
       {30, pantalla.bottom() - 20},
       [&](const QRect& m) { return m.bottom() == pantalla.bottom(); }},
      {"past the top-left corner",
       {-100, -50},
       [&](const QRect& m) { return m.topLeft() == pantalla.topLeft(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    almacen.EscribirEntero(u"Main", u"Left", c.guardado.x());
    almacen.EscribirEntero(u"Main", u"Top", c.guardado.y());
    auto w = Crear();
    w->show();
    const QRect marco = w->frameGeometry();
    EXPECT_TRUE(pantalla.contains(marco)) << marco.x() << "," << marco.y();
    EXPECT_TRUE(c.contraElBorde(marco)) << marco.x() << "," << marco.y();
  }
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
