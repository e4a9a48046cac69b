// The other quotes in the Qt front, against two real loopback servers with other prices:
// the menus that offer "Cotizaciones…" only once one is followed, the window's table
// with the gap and a stale row greyed, the tray's tooltip, the preferences' list, and
// the history's choice of the gap.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/qt/Bandeja.h"
#include "cotizador/qt/Preferencias.h"
#include "cotizador/qt/VentanaCotizaciones.h"
#include "cotizador/qt/VentanaHistorial.h"
#include "plataforma/almacen_registro.h"
#include "servidor_prueba.h"
#include "ventana_prueba.h"

namespace {

// Gives a menu's entries in order, with each separator as "-", so that one comparison checks
// wording, access keys (the "&") and grouping together.
std::vector<std::string> Textos(const QMenu* menu) {
  std::vector<std::string> r;
  for (const QAction* a : menu->actions())
    r.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return r;
}

// Gives the text of each column of top-level row f. The row must exist, as topLevelItem gives null
// past the end, so the caller asserts the row count first.
std::vector<std::string> Fila(const QTreeWidget* t, int f) {
  std::vector<std::string> r;
  for (int c = 0; c < t->columnCount(); ++c) r.push_back(t->topLevelItem(f)->text(c).toStdString());
  return r;
}

// Runs the window against two loopback pages and a store that holds the main page's address. Only
// that address is set up here: a test that wants the second quote calls Seguir() before it creates
// the window.
class CotizacionesVentana : public VentanaPrueba {
 protected:
  CotizacionesVentana() {
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    registro = &almacen;
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    principal.ServirSiempre(PaginaUtf8("1020", "1060"));
    oficial->ServirSiempre(PaginaUtf8("900", "950"));
    direccion = plataforma::DesdeUtf8(principal.Direccion());
    cotizador::nucleo::GuardarDireccion(almacen, direccion);
  }
  // Replaces the whole stored list with one quote, "Oficial", served by the second server. The
  // last field is the notice option, off here.
  void Seguir() {
    cotizador::nucleo::GuardarOtrasCotizaciones(
        almacen, {{u"Oficial", plataforma::DesdeUtf8(oficial->Direccion("/oficial")), false}});
  }
  // A refresh and the other quotes' pages after it, on the window's event loop.
  void Refrescar(TMain& w) {
    w.ActualizarAhora();
    EsperarActualizacion(w);
    // The other quotes may still be loading once the main refresh is done, so a timer looks every
    // 5 ms and ends the loop when none is. The loop is entered only if something is still loading.
    QEventLoop bucle;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &bucle, [&] {
      if (!w.Ciclo().OtrasActualizando()) bucle.quit();
    });
    vigia.start(5);
    if (w.Ciclo().OtrasActualizando()) bucle.exec();
  }

  plataforma::AlmacenRegistro almacen;
  prueba::ServidorPrueba principal;
  // Held by pointer so that a test can stop this server halfway, while the main one keeps
  // answering.
  std::unique_ptr<prueba::ServidorPrueba> oficial = std::make_unique<prueba::ServidorPrueba>();
};

TEST_F(CotizacionesVentana, SoloConOtrasSeOfreceYMuestraCadaUnaConSuBrecha) {
  bandeja = true;
  {
    // This window lives in its own block, so it is gone before the second one opens on the same
    // store and data folder.
    auto w = Crear();
    EXPECT_EQ(Textos(w->MenuContextual),
              (std::vector<std::string>{"&Actualizar ahora", "&Preferencias…", "&Historial…", "-",
                                        "Acerca &de"}))
        << "a user who follows no other quote sees the menus of always";
    Refrescar(*w);
    // One line break means two lines of tooltip; a followed quote would add another, as the check
    // after Seguir() shows.
    EXPECT_EQ(w->Bandeja->Icono()->toolTip().count('\n'), 1) << "no line for another quote";
  }
  Seguir();
  auto w = Crear();
  EXPECT_EQ(Textos(w->MenuContextual),
            (std::vector<std::string>{"&Actualizar ahora", "&Preferencias…", "&Historial…",
                                      "C&otizaciones…", "-", "Acerca &de"}));
  EXPECT_EQ(Textos(w->Bandeja->Menu()),
            (std::vector<std::string>{"&Mostrar", "&Actualizar ahora", "&Preferencias…",
                                      "&Historial…", "C&otizaciones…", "-", "&Salir"}));
  Refrescar(*w);
  // The other quote keeps its prices in a folder of its own, named after it, inside the data
  // folder.
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "Cambiolo.ini"),
            "[CONFIG]\r\nCOMPRA=900\r\nVENTA=950\r\n");
  // The gap compares selling prices: (1060 - 950) / 950 = 0.1158, shown as +11,6 %. The buying
  // prices would give 13,3 %.
  EXPECT_TRUE(w->Bandeja->Icono()->toolTip().endsWith(
      "\nOficial: COMPRA $900 · VENTA $950 · brecha +11,6 %"))
      << w->Bandeja->Icono()->toolTip().toStdString();
  EXPECT_EQ(w->lbStatus->text(), "");

  w->acCotizaciones->trigger();
  TVentanaCotizaciones* v = w->VentanaCotizaciones();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(v->windowTitle(), "Cotizaciones");
  ASSERT_EQ(v->Tabla->topLevelItemCount(), 2);
  // The last column is the gap, empty for the main quote because the others are measured against
  // it.
  EXPECT_EQ(Fila(v->Tabla, 0),
            (std::vector<std::string>{"Principal", "$1020", "$1060", "= (0 % hoy)",
                                      "Confirmados a las 10:25", ""}));
  EXPECT_EQ(Fila(v->Tabla, 1), (std::vector<std::string>{"Oficial", "$900", "$950", "= (0 % hoy)",
                                                         "Confirmados a las 10:25", "+11,6 %"}));
  EXPECT_EQ(
      v->Tabla->topLevelItem(1)->data(0, Qt::AccessibleTextRole).toString().toStdString(),
      "Oficial: compra $900, venta $950, = (0 % hoy), brecha +11,6 %, confirmados a las 10:25");

  // The second page stops answering: its row goes grey with why, and only its own.
  oficial.reset();
  // The clock moves before the refresh, so the main quote is confirmed at the new time while the
  // other's last confirmation stays 130 seconds behind.
  reloj->segundos += 130;
  Refrescar(*w);
  EXPECT_EQ(w->lbStatus->text(), "") << "the main refresh did not fail";
  const QTreeWidgetItem* gris = v->Tabla->topLevelItem(1);
  EXPECT_EQ(gris->foreground(2).color(), QColor(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(gris->text(4), "Sin confirmar desde las 10:25");
  EXPECT_TRUE(gris->toolTip(0).contains("No se pudo conectar con 127.0.0.1"))
      << gris->toolTip(0).toStdString();
  EXPECT_EQ(v->Tabla->topLevelItem(0)->foreground(2).color(), QColor(Qt::black));

  // Following none again: the entry goes, and so does the window.
  cotizador::nucleo::GuardarOtrasCotizaciones(almacen, {});
  // The window is already open, so the emptied list has to be applied to it. The next check still
  // reads v, which relies on the quotes window being hidden and not deleted at this point.
  w->AplicarPreferencias();
  EXPECT_FALSE(v->isVisible());
  EXPECT_EQ(Textos(w->MenuContextual).size(), 5u);
}

// The list in "Preferencias…": a quote added, named and given an address is kept in the
// store; a name that would leave the data folder keeps the dialog open on that field.
TEST_F(CotizacionesVentana, LaListaDePreferencias) {
  TPreferencias d(almacen);
  EXPECT_FALSE(d.btQuitarOtra->isEnabled());
  EXPECT_FALSE(d.edNombreOtra->isEnabled()) << "no quote chosen";
  QTest::mouseClick(d.btAgregarOtra, Qt::LeftButton);
  ASSERT_TRUE(d.edNombreOtra->isEnabled());
  QTest::keyClicks(d.edNombreOtra, "../fuera");
  QTest::keyClicks(d.edDireccionOtra, "https://oficial.prueba/dolar");
  // Shown before accepting, since a dialog never shown would be invisible whether or not it was
  // accepted.
  d.show();
  d.accept();
  EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
  EXPECT_TRUE(d.lbError->text().startsWith("El nombre de una cotización tiene de 1 a 30"));
  EXPECT_EQ(d.focusWidget(), d.edNombreOtra);
  EXPECT_TRUE(cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones.empty());

  // keyClicks adds to the text already there, so the refused name is cleared first.
  d.edNombreOtra->clear();
  QTest::keyClicks(d.edNombreOtra, "Oficial");
  EXPECT_EQ(d.lsOtras->item(0)->text(), "Oficial — oficial.prueba");
  d.chkAvisarOtra->setChecked(true);
  QTest::mouseClick(d.btAgregarOtra, Qt::LeftButton);
  QTest::keyClicks(d.edNombreOtra, "MEP");
  QTest::keyClicks(d.edDireccionOtra, "https://mep.prueba/");
  // Moves MEP above Oficial, with the selection following it to row 0. The notice box must then
  // read MEP's false, not the true ticked for Oficial.
  QTest::mouseClick(d.btSubirOtra, Qt::LeftButton);
  EXPECT_EQ(d.lsOtras->currentRow(), 0);
  EXPECT_FALSE(d.chkAvisarOtra->isChecked()) << "the fields are the chosen quote's";
  d.accept();
  EXPECT_FALSE(d.isVisible());
  // The stored order is the list's order after the move, not the order in which the quotes were
  // added.
  EXPECT_EQ(cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones,
            (std::vector<cotizador::nucleo::OtraCotizacion>{
                {u"MEP", u"https://mep.prueba/", false},
                {u"Oficial", u"https://oficial.prueba/dolar", true}}));
}

// "Historial…" offers each quote and each gap at its top, once there is another quote.
TEST_F(CotizacionesVentana, ElHistorialEligeLaBrecha) {
  Seguir();
  auto w = Crear();
  Refrescar(*w);
  // Only the main selling price changes, so the second refresh gives the history a new gap while
  // Oficial stays at 950.
  principal.ServirSiempre(PaginaUtf8("1020", "1070"));
  Refrescar(*w);
  w->acHistorial->trigger();
  TVentanaHistorial* h = w->VentanaHistorial();
  ASSERT_NE(h, nullptr);
  ASSERT_FALSE(h->cbCotizacion->isHidden());
  // Two quotes and one gap: index 1 is Oficial and index 2 its gap with the main quote.
  ASSERT_EQ(h->cbCotizacion->count(), 3);
  EXPECT_EQ(h->cbCotizacion->itemText(2), "Brecha con Oficial");
  h->Elegir(2);
  EXPECT_TRUE(h->Modelo().MuestraBrecha());
  ASSERT_FALSE(h->Datos().venta.empty());
  // Gaps are kept in tenths of a percent: (1070 - 950) / 950 = 0.1263, or 12,6 %, gives 126.
  EXPECT_EQ(h->Datos().venta.back().valor, 126);  // 1070 over 950
  EXPECT_EQ(h->windowTitle(), "Historial — Brecha con Oficial");
  h->Elegir(1);
  // With a quote chosen, the same series holds its selling prices in pesos instead of a gap.
  EXPECT_EQ(h->Datos().venta.back().valor, 950);
}

}  // namespace
