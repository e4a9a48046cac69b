// The main window by keyboard and screen reader: what the accessibility tree holds (read
// in-process through the same interfaces the AT-SPI bridge reads), the keys that open
// the menus and refresh, and the look details a reader of the screen meets: tooltips,
// long prices, the credit line.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "cotizador/qt/PanelProgreso.h"
#include "cotizador/qt/Preferencias.h"
#include "cotizador/qt/VentanaHistorial.h"
#include "cotizador/qt/VistaDiario.h"
#include "plataforma/almacen_registro.h"
#include "ventana_prueba.h"

namespace {

// Every element under `raiz`, depth first.
void Recorrer(QAccessibleInterface* raiz, std::vector<QAccessibleInterface*>& todos) {
  todos.push_back(raiz);
  for (int i = 0; i < raiz->childCount(); ++i)
    if (QAccessibleInterface* hijo = raiz->child(i)) Recorrer(hijo, todos);
}

std::vector<QAccessibleInterface*> Arbol(QWidget* ventana) {
  std::vector<QAccessibleInterface*> todos;
  Recorrer(QAccessible::queryAccessibleInterface(ventana), todos);
  return todos;
}

// The elements a screen reader would announce without a name.
std::string SinNombre(QWidget* ventana) {
  std::string r;
  for (QAccessibleInterface* i : Arbol(ventana))
    if (i->text(QAccessible::Name).trimmed().isEmpty() && i->object() && !i->state().invisible)
      r += std::string(" ") + i->object()->metaObject()->className() + "/" +
           i->object()->objectName().toStdString();
  return r;
}

bool EnElArbol(QWidget* ventana, QWidget* control) {
  const auto todos = Arbol(ventana);
  return std::find(todos.begin(), todos.end(), QAccessible::queryAccessibleInterface(control)) !=
         todos.end();
}

QString TextoDe(QWidget* control) {
  QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(control)->textInterface();
  return t ? t->text(0, t->characterCount()) : QStringLiteral("(no text interface)");
}

class Acceso : public VentanaPrueba {
 protected:
  std::unique_ptr<TMain> Mostrar() {
    EscribirTodo(datos / "memo.txt",
                 "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n");
    EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
    auto w = Crear();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
  }

  // Runs `mirar` on the popup menu that opens while `accion` runs (a menu may run its
  // own loop), then closes it. The menu's entries, "-" for a separator.
  std::vector<std::string> MenuAbierto(const std::function<void()>& accion) {
    std::vector<std::string> entradas;
    bool visto = false;
    auto* sondeo = new QTimer;
    QObject::connect(sondeo, &QTimer::timeout, sondeo, [&, sondeo] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      visto = true;
      for (const QAction* a : menu->actions())
        entradas.push_back(a->isSeparator() ? "-" : a->text().toStdString());
      menu->close();
      sondeo->deleteLater();
    });
    sondeo->start(10);
    accion();
    (void)QTest::qWaitFor([&] { return visto; }, 3000);
    if (!visto) {
      delete sondeo;
      ADD_FAILURE() << "no menu opened";
    }
    return entradas;
  }
};

const std::vector<std::string> kMenuVentana = {"&Actualizar ahora", "&Preferencias…", "&Historial…",
                                               "-", "Acerca &de"};
const std::vector<std::string> kMenuDiario = {
    "&Copiar",        "Seleccionar &todo", "-",         "&Actualizar ahora",
    "&Preferencias…", "&Historial…",       "Acerca &de"};

TEST_F(Acceso, CadaControlTieneNombreYLosPreciosYElDiarioSonTexto) {
  auto w = Mostrar();
  EXPECT_EQ(SinNombre(w.get()), "") << "elements without a name";

  // Before the first refresh: the boxes are named with the prices an earlier run left.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(w->lbCompra)->text(QAccessible::Name),
            "Precio de compra: $1010");
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  for (const auto& [control, nombre, texto] :
       {std::tuple{w->lbCompra, "Precio de compra: $1020", "$1020"},
        std::tuple{w->lbVenta, "Precio de venta: $1060", "$1060"}}) {
    SCOPED_TRACE(nombre);
    EXPECT_TRUE(EnElArbol(w.get(), control));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), nombre);
    EXPECT_EQ(TextoDe(control), texto);
  }

  // The journal: one text of every line, the newest last, read again after a change.
  ASSERT_TRUE(EnElArbol(w.get(), w->Memo1));
  QAccessibleInterface* diario = QAccessible::queryAccessibleInterface(w->Memo1);
  EXPECT_EQ(diario->text(QAccessible::Name), "Diario de cambios de precio");
  EXPECT_TRUE(diario->state().readOnly);
  ASSERT_NE(diario->textInterface(), nullptr);
  auto ultimaLinea = [&] {
    QAccessibleTextInterface* t = diario->textInterface();
    const QString todo = t->text(0, t->characterCount());
    // The journal ends with a break: its last line is the one before the empty one.
    int inicio = 0, fin = 0;
    const QString linea = t->textAtOffset(static_cast<int>(todo.size()) - 2,
                                          QAccessible::LineBoundary, &inicio, &fin);
    EXPECT_EQ(todo.mid(inicio, fin - inicio), linea);
    return linea;
  };
  EXPECT_TRUE(TextoDe(w->Memo1).startsWith("13/03 09:00 COMPRA 1000 -> 1010\n13/03 09:00 VENTA"));
  QString ultima = ultimaLinea();
  EXPECT_TRUE(ultima.endsWith(" COMPRA 1010 -> 1020\n") && !ultima.startsWith("13/03 09:00"))
      << ultima.toStdString();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1070"));
  ultima = ultimaLinea();
  EXPECT_TRUE(ultima.endsWith(" VENTA 1060 -> 1070\n")) << ultima.toStdString();
  EXPECT_EQ(TextoDe(w->Memo1), w->Memo1->toPlainText());

  // The state of the refresh, named even while empty, its text once there is one.
  QAccessibleInterface* estado = QAccessible::queryAccessibleInterface(w->lbStatus);
  EXPECT_EQ(estado->text(QAccessible::Name), "Estado de la actualización");
  TicYEspera(*w);  // nothing listens on the address
  EXPECT_EQ(estado->text(QAccessible::Name), "Estado de la actualización: Error");
  EXPECT_EQ(SinNombre(w.get()), "") << "elements without a name";
}

TEST_F(Acceso, ElHistorialYLasPreferenciasNombranCadaControl) {
  auto w = Mostrar();
  w->acHistorial->trigger();
  ASSERT_NE(w->VentanaHistorial(), nullptr);
  EXPECT_EQ(SinNombre(w->VentanaHistorial()), "");
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(w->VentanaHistorial()->Grafico)
                   ->text(QAccessible::Description)
                   .isEmpty());

  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  TPreferencias d(almacen);
  d.show();
  EXPECT_EQ(SinNombre(&d), "");
}

TEST_F(Acceso, F5ActualizaAhora) {
  auto w = Mostrar();
  w->Timer1Timer();  // the first refresh
  EsperarActualizacion(*w);
  ASSERT_EQ(w->lbStatus->text(), "Error");
  w->pb->setPartsComplete(20);
  QTest::keyClick(w.get(), Qt::Key_F5);
  EXPECT_TRUE(w->Actualizando() || w->lbStatus->text() == "Actualizando...");
  EsperarActualizacion(*w);
  EXPECT_EQ(w->pb->PartsComplete(), 0) << "the count starts again";
  EXPECT_EQ(w->acActualizar->shortcut(), QKeySequence(Qt::Key_F5)) << "shown in the menus";
}

TEST_F(Acceso, MayusF10YLaTeclaDeMenuAbrenElMenuDelPrograma) {
  auto w = Mostrar();
  // Nothing has the focus: the window's menu.
  EXPECT_EQ(MenuAbierto([&] { QTest::keyClick(w.get(), Qt::Key_F10, Qt::ShiftModifier); }),
            kMenuVentana);

  // With the focus in the journal: its own menu, with the program's actions after its own,
  // by either key.
  w->Memo1->setFocus();
  ASSERT_TRUE(w->Memo1->hasFocus());
  EXPECT_EQ(MenuAbierto([&] { QTest::keyClick(w.get(), Qt::Key_F10, Qt::ShiftModifier); }),
            kMenuDiario);
  // The menu key reaches a widget as the desktop's platform plugin turns it: a context
  // menu event from the keyboard, to the focus.
  EXPECT_EQ(MenuAbierto([&] {
              const QPoint centro = w->Memo1->rect().center();
              QContextMenuEvent e(QContextMenuEvent::Keyboard, centro,
                                  w->Memo1->mapToGlobal(centro));
              QApplication::sendEvent(w->Memo1, &e);
            }),
            kMenuDiario);
}

TEST_F(Acceso, LosTooltipsTienenSuPropiaApariencia) {
  auto w = Mostrar();
  w->lbCompra->setToolTip(QStringLiteral("Sin confirmar desde las 10:58"));
  QToolTip::showText(w->lbCompra->mapToGlobal(QPoint(5, 5)), w->lbCompra->toolTip(), w->lbCompra);
  QWidget* globo = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "qtooltip_label" && t->isVisible()) globo = t;
  ASSERT_NE(globo, nullptr);
  // Neither the price's 24 pixels nor a width beyond what the short text needs.
  EXPECT_LT(QFontInfo(globo->font()).pixelSize(), 20);
  EXPECT_LT(globo->width(), 400);
  QToolTip::hideText();
}

TEST_F(Acceso, UnPrecioLargoYElCreditoCabenEnSusCajas) {
  auto w = Mostrar();
  auto margen = [](QLabel* l) {
    return (l->width() - QFontMetrics(l->font()).horizontalAdvance(l->text())) / 2;
  };
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1234567"));
  EXPECT_EQ(QFontInfo(w->lbCompra->font()).pixelSize(), 24) << "a usual price keeps its size";
  EXPECT_GE(margen(w->lbCompra), 6);
  EXPECT_GE(margen(w->lbVenta), 6) << "seven digits";
  EXPECT_GE(QFontInfo(w->lbVenta->font()).pixelSize(), 14);
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1070"));
  EXPECT_EQ(QFontInfo(w->lbVenta->font()).pixelSize(), 24) << "back to its size";

  EXPECT_LE(QFontMetrics(w->lbCredito->font()).horizontalAdvance(w->lbCredito->text()),
            w->lbCredito->width() - 2);
}

}  // namespace
