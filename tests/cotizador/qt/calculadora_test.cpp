// "Calculadora…" in the Qt window: opened from the menus, converting at the prices on
// show and following each refresh, greyed with them, and reached by keyboard and by a
// screen reader. The conversions themselves are the core's, tested there.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include "cotizador/qt/Bandeja.h"
#include "cotizador/qt/Calculadora.h"
#include "ventana_prueba.h"

namespace {

// A no-break space, as the thousands are set apart.
#define NB "\u00a0"

class Calculadora : public VentanaPrueba {
 protected:
  TCalculadora& Abrir(TMain& w) {
    w.acCalculadora->trigger();
    EXPECT_NE(w.Calculadora(), nullptr);
    return *w.Calculadora();
  }
};

TEST_F(Calculadora, ConvierteALosPreciosDeLaVentanaYLosSigue) {
  bandeja = true;
  auto w = Crear();
  w->show();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  // In the window's menu and the tray's, by its access key.
  EXPECT_TRUE(w->MenuContextual->actions().contains(w->acCalculadora));
  ASSERT_NE(w->Bandeja, nullptr);
  EXPECT_TRUE(w->Bandeja->Menu()->actions().contains(w->acCalculadora));
  EXPECT_EQ(w->acCalculadora->text(), "Ca&lculadora…");

  TCalculadora& c = Abrir(*w);
  EXPECT_TRUE(c.isVisible());
  EXPECT_EQ(c.windowTitle(), "Calculadora");
  EXPECT_EQ(c.lbPrecios->text().toStdString(),
            "COMPRA $1020 · VENTA $1060\nConfirmados a las 10:25");
  EXPECT_EQ(c.edComprando->text(), "—");

  c.edImporte->setFocus();
  QTest::keyClicks(c.edImporte, QStringLiteral("100,5"));
  EXPECT_EQ(c.edComprando->text().toStdString(), "US$100,50 cuestan $106" NB "530,00");
  EXPECT_EQ(c.edVendiendo->text().toStdString(), "US$100,50 dan $102" NB "510,00");

  c.cbMoneda->setCurrentIndex(1);
  EXPECT_EQ(c.edComprando->text().toStdString(), "con $100,50 se compran US$0,09");
  EXPECT_EQ(c.edVendiendo->text().toStdString(), "para tener $100,50 se venden US$0,10");

  // The next page moves the prices: the conversion follows.
  c.cbMoneda->setCurrentIndex(0);
  w->Ciclo().LeerPrecios(Pagina(u"1030", u"1070"));
  EXPECT_EQ(c.edComprando->text().toStdString(), "US$100,50 cuestan $107" NB "535,00");
  EXPECT_EQ(c.edVendiendo->text().toStdString(), "US$100,50 dan $103" NB "515,00");

  // What cannot be read is said, and converts nothing.
  c.edImporte->setText(QStringLiteral("1.000"));
  EXPECT_FALSE(c.lbError->isHidden());
  EXPECT_EQ(c.edComprando->text(), "—");
  c.edImporte->setText(QStringLiteral("1000"));
  EXPECT_TRUE(c.lbError->isHidden());

  // Closed and opened again: the same window, as it was left.
  c.close();
  EXPECT_EQ(&Abrir(*w), &c);
  EXPECT_EQ(c.edImporte->text(), "1000");
}

// Stale prices grey the results and the prices named, as they grey the window's.
TEST_F(Calculadora, SeAgrisaConLosPrecios) {
  auto w = Crear();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  TCalculadora& c = Abrir(*w);
  c.edImporte->setText(QStringLiteral("10"));
  const QColor normal = c.edComprando->palette().color(QPalette::Text);
  EXPECT_NE(normal, QColor(0xa0, 0xa0, 0xa0));

  reloj->segundos += 180;
  w->Ciclo().RevisarFrescura();
  EXPECT_EQ(c.edComprando->palette().color(QPalette::Text), QColor(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(c.edVendiendo->palette().color(QPalette::Text), QColor(0xa0, 0xa0, 0xa0));
  EXPECT_EQ(c.lbPrecios->palette().color(QPalette::WindowText), QColor(0xa0, 0xa0, 0xa0));
  EXPECT_TRUE(c.lbPrecios->text().contains(QStringLiteral("Sin confirmar desde las 10:25")))
      << c.lbPrecios->text().toStdString();
  EXPECT_EQ(c.edComprando->text().toStdString(), "US$10,00 cuestan $10" NB "600,00")
      << "still converted, at the prices on show";

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_EQ(c.edComprando->palette().color(QPalette::Text), normal);
}

// Tab goes through the amount, its currency, both results and Cerrar, in that order;
// each is named for a screen reader, and Escape closes the window.
TEST_F(Calculadora, PorTecladoYConNombres) {
  auto w = Crear();
  TCalculadora& c = Abrir(*w);
  std::vector<QWidget*> orden;
  QWidget* w0 = c.edImporte;
  for (QWidget* x = w0; orden.size() < 5; x = x->nextInFocusChain())
    if (x->focusPolicy() & Qt::TabFocus) orden.push_back(x);
  QPushButton* cerrar = nullptr;
  for (auto* b : c.findChildren<QPushButton*>())
    if (b->text() == "Cerrar") cerrar = b;
  ASSERT_NE(cerrar, nullptr);
  EXPECT_EQ(orden,
            (std::vector<QWidget*>{c.edImporte, c.cbMoneda, c.edComprando, c.edVendiendo, cerrar}));
  for (QWidget* x : {static_cast<QWidget*>(c.edImporte), static_cast<QWidget*>(c.cbMoneda),
                     static_cast<QWidget*>(c.edComprando), static_cast<QWidget*>(c.edVendiendo),
                     static_cast<QWidget*>(c.lbPrecios)})
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(x)->text(QAccessible::Name).isEmpty())
        << x->metaObject()->className();
  EXPECT_EQ(c.edComprando->accessibleName(), "Comprando dólares, al precio de venta");
  EXPECT_TRUE(c.edComprando->isReadOnly());

  QTest::keyClick(&c, Qt::Key_Escape);
  EXPECT_FALSE(c.isVisible());
}

}  // namespace
