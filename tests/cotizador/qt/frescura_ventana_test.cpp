// The window greys prices that are no longer current and says since when, on a clock
// the test moves.
#include <QImage>
#include <QLabel>
#include <QSystemTrayIcon>

#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/qt/Bandeja.h"
#include "cotizador/qt/PanelProgreso.h"
#include "plataforma/almacen_registro.h"
#include "servidor_prueba.h"
#include "ventana_prueba.h"

namespace {

// Pixels of the label's text drawn near black: many while the price is current, none
// once it is greyed.
int PixelesOscuros(QLabel* etiqueta) {
  // Through the window, so that the label's text sits on the panel's white.
  QWidget* ventana = etiqueta->window();
  const QImage imagen =
      ventana->grab(QRect(etiqueta->mapTo(ventana, QPoint(0, 0)), etiqueta->size())).toImage();
  int n = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x)
      if (qGray(imagen.pixel(x, y)) < 80) ++n;
  return n;
}

// Pixels of the label's text drawn in any grey or darker: the price is drawn at all.
int PixelesGrises(QLabel* etiqueta) {
  QWidget* ventana = etiqueta->window();
  const QImage imagen =
      ventana->grab(QRect(etiqueta->mapTo(ventana, QPoint(0, 0)), etiqueta->size())).toImage();
  int n = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x)
      if (qGray(imagen.pixel(x, y)) < 200) ++n;
  return n;
}

class FrescuraVentana : public VentanaPrueba {
 protected:
  void Revisar(TMain& w, int segundos) {
    reloj->segundos += segundos;
    w.Ciclo().RevisarFrescura();
  }
};

TEST_F(FrescuraVentana, GrisYMotivoCuandoVencenOLaPaginaLlegaSinPrecios) {
  auto w = Crear();
  w->show();
  EXPECT_EQ(w->lbConfirmado->text(), "") << "nothing confirmed before the first page";

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_EQ(w->lbConfirmado->text(), "Confirmados a las 10:25 · = (0 % hoy)");
  EXPECT_GT(PixelesOscuros(w->lbCompra), 20);
  EXPECT_GT(PixelesOscuros(w->lbVenta), 20);
  EXPECT_EQ(w->lbVenta->toolTip(), "");

  Revisar(*w, 120);
  EXPECT_GT(PixelesOscuros(w->lbVenta), 20) << "two periods: still current";
  Revisar(*w, 1);
  EXPECT_EQ(PixelesOscuros(w->lbCompra), 0);
  EXPECT_EQ(PixelesOscuros(w->lbVenta), 0);
  EXPECT_EQ(w->lbVenta->toolTip(),
            "Sin confirmar desde las 10:25. La última actualización correcta fue hace 2 min.");
  EXPECT_EQ(w->lbCompra->text(), "$1020") << "the price stays, greyed";

  reloj->momento.minuto = 31;
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_GT(PixelesOscuros(w->lbVenta), 20) << "a good page restores them";
  EXPECT_EQ(w->lbVenta->toolTip(), "");
  EXPECT_EQ(w->lbConfirmado->text(), "Confirmados a las 10:31 · = (0 % hoy)");

  // A page without the markers is no failure, but the prices are not confirmed by it.
  w->Ciclo().LeerPrecios(u"<html>En mantenimiento</html>");
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(PixelesOscuros(w->lbVenta), 0);
  const QString sinPrecios =
      QStringLiteral("La página de ") +
      QString::fromStdU16String(cotizador::nucleo::HostDe(w->Ciclo().Direccion())) +
      QStringLiteral(" llegó sin los precios.");
  EXPECT_EQ(w->lbCompra->toolTip(), QStringLiteral("Sin confirmar desde las 10:31. ") + sinPrecios);
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_GT(PixelesOscuros(w->lbCompra), 20);
}

// Through the refresh itself: failed fetches confirm nothing, so two periods of them
// grey the prices, and the next good one restores them.
TEST_F(FrescuraVentana, LasActualizacionesFallidasNoConfirman) {
  prueba::ServidorPrueba servidor;
  direccion = plataforma::DesdeUtf8(servidor.Direccion());
  servidor.Encolar(
      prueba::RespuestaHttp(200, "OK", {}, plataforma::Utf8(Pagina(u"1020", u"1060"))));
  auto w = Crear();
  w->show();
  TicYEspera(*w);  // the first refresh comes at the first tick
  ASSERT_EQ(w->lbVenta->text(), "$1060");
  ASSERT_EQ(w->lbConfirmado->text(), "Confirmados a las 10:25 · = (0 % hoy)");

  // The server now closes without answering: each refresh fails.
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    reloj->segundos += 61;
    for (int i = 0; i < 60; ++i) TicYEspera(*w);
    EXPECT_EQ(w->lbStatus->text(), "Error");
  }
  w->Ciclo().RevisarFrescura();
  EXPECT_EQ(PixelesOscuros(w->lbVenta), 0);

  servidor.ServirSiempre(plataforma::Utf8(Pagina(u"1020", u"1060")));
  reloj->segundos += 61;
  reloj->momento.minuto = 28;
  for (int i = 0; i < 60; ++i) TicYEspera(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_GT(PixelesOscuros(w->lbVenta), 20);
  EXPECT_EQ(w->lbConfirmado->text(), "Confirmados a las 10:28 · = (0 % hoy)");
}

// The day's move beside the confirmation, within the line's room, and the tray's icon
// drawn from the price and greyed with it.
TEST_F(FrescuraVentana, ElMovimientoDelDiaBajoLosPreciosYEnLaBandeja) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1100\r\n");
  EscribirTodo(datos / "memo.txt",
               "13/03 18:00 VENTA 1050 -> 1060\r\n14/03 09:00 VENTA 1060 -> 1100\r\n");
  bandeja = true;
  auto w = Crear();
  w->show();
  ASSERT_NE(w->Bandeja, nullptr);
  const QImage logo = w->Bandeja->Icono()->icon().pixmap(32).toImage();

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1075"));
  // The longest of the forms, the last move apart from the day's.
  const QString texto = QStringLiteral("Confirmados a las 10:25 · ▼ −25 · hoy +15 (+1,4 %)");
  EXPECT_EQ(w->lbConfirmado->text(), texto);
  EXPECT_LE(w->lbConfirmado->fontMetrics().horizontalAdvance(texto),
            w->lbConfirmado->contentsRect().width())
      << "the line outgrows its room";
  EXPECT_EQ(w->size(), QSize(352, 357));
  EXPECT_EQ(w->Bandeja->Icono()->toolTip(),
            "COMPRA $1020 · VENTA $1075 ▼ −25 · hoy +15 (+1,4 %)\n"
            "Confirmados hace menos de un minuto");
  const QImage vigente = w->Bandeja->Icono()->icon().pixmap(32).toImage();
  EXPECT_NE(vigente, logo);
  EXPECT_EQ(vigente,
            IconoBandeja(1075, cotizador::nucleo::Sentido::Baja, false).pixmap(32).toImage());

  Revisar(*w, 121);
  EXPECT_EQ(w->Bandeja->Icono()->icon().pixmap(32).toImage(),
            IconoBandeja(1075, cotizador::nucleo::Sentido::Baja, true).pixmap(32).toImage())
      << "stale prices, a grey icon";
}

// An earlier run's prices at a start without a network: in the boxes at once, grey, with
// since when under them and in the tray; the failed refresh adds why in a few words.
// Showing them records nothing.
TEST_F(FrescuraVentana, LosPreciosConocidosSeVenEnGrisAlIniciarSinRed) {
  const std::string ini = "[CONFIG]\r\nCOMPRA=7740\r\nVENTA=7970\r\n";
  const std::string diario =
      "14/03 10:13 COMPRA 7700 -> 7740\r\n14/03 10:13 VENTA 7950 -> 7970\r\n";
  EscribirTodo(datos / "Cambiolo.ini", ini);
  EscribirTodo(datos / "memo.txt", diario);
  bandeja = true;
  auto w = Crear();
  w->show();
  EXPECT_EQ(w->lbCompra->text(), "$7740");
  EXPECT_EQ(w->lbVenta->text(), "$7970");
  EXPECT_GT(PixelesGrises(w->lbVenta), 20) << "the price is drawn";
  EXPECT_EQ(PixelesOscuros(w->lbCompra), 0) << "not confirmed yet: grey";
  EXPECT_EQ(PixelesOscuros(w->lbVenta), 0);
  EXPECT_EQ(w->lbConfirmado->text(), "Sin confirmar desde 10:13 · ▲ +20 (+0,3 % hoy)");
  const QString porQue = "La última actualización correcta fue hace 12 min.";
  EXPECT_EQ(w->lbVenta->toolTip(), "Sin confirmar desde las 10:13. " + porQue);
  ASSERT_NE(w->Bandeja, nullptr);
  EXPECT_EQ(
      w->Bandeja->Icono()->toolTip(),
      "COMPRA $7740 · VENTA $7970 ▲ +20 (+0,3 % hoy)\nSin confirmar desde las 10:13\n" + porQue);

  TicYEspera(*w);  // nothing listens at the address
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_EQ(w->lbVenta->text(), "$7970");
  EXPECT_EQ(PixelesOscuros(w->lbVenta), 0);
  EXPECT_TRUE(w->lbConfirmado->text().startsWith("Sin confirmar desde 10:13 · sin conexión"))
      << w->lbConfirmado->text().toStdString();
  EXPECT_LE(w->lbConfirmado->fontMetrics().horizontalAdvance(w->lbConfirmado->text()),
            w->lbConfirmado->contentsRect().width());
  EXPECT_TRUE(w->Bandeja->Icono()->toolTip().startsWith(
      "COMPRA $7740 · VENTA $7970 ▲ +20 (+0,3 % hoy)\nSin confirmar desde las 10:13\nNo se "
      "pudo conectar con 127.0.0.1"))
      << w->Bandeja->Icono()->toolTip().toStdString();
  EXPECT_EQ(Ini(), ini);
  EXPECT_EQ(Diario(), diario);
  EXPECT_FALSE(std::filesystem::exists(datos / "Cambiolo.estado"));
  EXPECT_TRUE(sonido->reproducidos.empty());
}

// An hourly period: a start whose refresh fails (the server closes without a word) is
// tried again a minute later, and the server, back by then, gives the prices; after that
// good one the count is the hour again.
TEST_F(FrescuraVentana, ConUnPeriodoDeUnaHoraUnFalloSeReintentaAlMinuto) {
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  cotizador::nucleo::GuardarMinutosRefresco(almacen, 60);
  registro = &almacen;
  prueba::ServidorPrueba servidor;
  direccion = plataforma::DesdeUtf8(servidor.Direccion());
  auto w = Crear();
  w->show();
  ASSERT_TRUE(TicYEspera(*w));
  ASSERT_EQ(w->lbStatus->text(), "Error");
  EXPECT_EQ(w->pb->TotalParts(), 60) << "a minute to the retry, not the hour";

  servidor.ServirSiempre(plataforma::Utf8(Pagina(u"1020", u"1060")));
  for (int i = 1; i < 60; ++i) ASSERT_FALSE(TicYEspera(*w)) << "tick " << i;
  ASSERT_TRUE(TicYEspera(*w)) << "the retry, at the sixtieth tick";
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(w->pb->TotalParts(), 3600) << "a good refresh: the hour again";
}

// Lines waiting for an unwritable journal: the line under the prices fits its room
// whatever it holds, the warning whole; what gave way is in its tooltip.
TEST_F(FrescuraVentana, LaLineaBajoLosPreciosCabeYElAvisoDePendientesVaEntero) {
  std::filesystem::create_directories(datos / "memo.txt");  // no journal can be written
  auto w = Crear();
  w->show();
  ASSERT_EQ(errores.size(), 1u) << "loading says the journal cannot be read";
  const QString aviso = "2 líneas sin escribir en el diario";
  const auto cabe = [&] {
    return w->lbConfirmado->fontMetrics().horizontalAdvance(w->lbConfirmado->text()) <=
           w->lbConfirmado->contentsRect().width();
  };
  const QString archivo = QString::fromStdU16String(w->Ciclo().Registro().ArchivoDiario());
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_TRUE(w->lbConfirmado->text().startsWith("Confirmados a las 10:25"));
  EXPECT_TRUE(w->lbConfirmado->text().endsWith(" · " + aviso))
      << w->lbConfirmado->text().toStdString();
  EXPECT_TRUE(cabe()) << w->lbConfirmado->text().toStdString();
  EXPECT_TRUE(w->lbConfirmado->toolTip().endsWith(aviso + ": " + archivo));

  // Grey, with a reason: more to say in the same room. The move and the reason give way,
  // and are in the tooltip whole.
  w->Ciclo().LeerPrecios(u"<html>En mantenimiento</html>");
  EXPECT_TRUE(w->lbConfirmado->text().startsWith("Sin confirmar desde 10:25"));
  EXPECT_TRUE(w->lbConfirmado->text().endsWith(aviso)) << w->lbConfirmado->text().toStdString();
  EXPECT_TRUE(cabe()) << w->lbConfirmado->text().toStdString();
  EXPECT_EQ(w->lbConfirmado->toolTip(),
            "Sin confirmar desde 10:25 · página sin precios · VENTA = "
            "(0 % hoy) · " +
                aviso + ": " + archivo);
}

}  // namespace
