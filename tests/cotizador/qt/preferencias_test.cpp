// The settings a user changes in the window: the preferences dialog, the address order,
// "Actualizar ahora", and the context and tray menus.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "cotizador/qt/Bandeja.h"
#include "cotizador/qt/PanelProgreso.h"
#include "cotizador/qt/Preferencias.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "proceso.h"
#include "servidor_prueba.h"
#include "ventana_prueba.h"

using cotizador::nucleo::AjustesAviso;
using cotizador::nucleo::DireccionCotizacion;
using cotizador::nucleo::LeerAjustesAviso;
using cotizador::nucleo::LeerMinutosRefresco;
using cotizador::nucleo::LeerSeguirEnBandeja;

using namespace std::chrono_literals;

namespace {

std::vector<std::string> Textos(const QMenu* menu) {
  std::vector<std::string> r;
  for (const QAction* a : menu->actions())
    r.push_back(a->isSeparator() ? "-"
                                 : a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
  return r;
}

class Preferencias : public VentanaPrueba {
 protected:
  Preferencias() {
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    registro = &almacen;
    for (auto* s : {&a, &b}) s->ServirSiempre(plataforma::Utf8(Pagina(u"1020", u"1060")));
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
  }

  // Opens the dialog from the window's menu and lets `llenar` work on it while it runs.
  void ConElDialogo(TMain& w, const std::function<void(TPreferencias&)>& llenar) {
    bool visto = false;
    QTimer::singleShot(0, &w, [&] {
      auto* d = qobject_cast<TPreferencias*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr) << "no preferences dialog open";
      visto = true;
      llenar(*d);
      if (d->isVisible()) d->reject();
    });
    w.acPreferencias->trigger();
    EXPECT_TRUE(visto);
  }

  std::u16string Guardada() const { return almacen.LeerTexto(u"", u"URL", u"(none)"); }

  plataforma::AlmacenRegistro almacen;
  prueba::ServidorPrueba a, b;
};

TEST_F(Preferencias, LaDireccionGuardadaSeUsaDesdeLaProximaActualizacion) {
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    EXPECT_EQ(d.edDireccion->text(), "") << "nothing stored yet";
    EXPECT_TRUE(d.lbEntorno->isHidden());
    d.edDireccion->setText(QString::fromStdString(a.Direccion("/dolar")));
    d.accept();
  });
  EXPECT_EQ(plataforma::Utf8(Guardada()), a.Direccion("/dolar"));
  w->ActualizarAhora();
  EsperarActualizacion(*w);
  ASSERT_EQ(a.Conexiones().size(), 1u);
  EXPECT_EQ(a.Conexiones()[0].peticion.rfind("GET /dolar ", 0), 0u) << a.Conexiones()[0].peticion;
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);
  EXPECT_EQ(DireccionCotizacion(&almacen), plataforma::DesdeUtf8(a.Direccion("/dolar")));

  // The variable of the environment still comes first, and the dialog says so.
  entorno.Fijar("CAMBIOLO_URL", b.Direccion("/env"));
  ConElDialogo(*w, [&](TPreferencias& d) {
    EXPECT_FALSE(d.lbEntorno->isHidden());
    EXPECT_TRUE(d.lbEntorno->text().contains(QString::fromStdString(b.Direccion("/env"))));
    d.edDireccion->setText(QString::fromStdString(a.Direccion("/otra")));
    d.accept();
  });
  EXPECT_EQ(plataforma::Utf8(Guardada()), a.Direccion("/otra"));
  w->ActualizarAhora();
  EsperarActualizacion(*w);
  EXPECT_EQ(a.Conexiones().size(), 1u);
  ASSERT_EQ(b.Conexiones().size(), 1u);
  EXPECT_EQ(b.Conexiones()[0].peticion.rfind("GET /env ", 0), 0u);

  // Emptied, the build's address comes back.
  entorno.Fijar("CAMBIOLO_URL", std::nullopt);
  ConElDialogo(*w, [&](TPreferencias& d) {
    d.edDireccion->clear();
    d.accept();
  });
  EXPECT_EQ(Guardada(), u"");
  EXPECT_EQ(DireccionCotizacion(&almacen), DireccionCotizacion(nullptr));
  EXPECT_EQ(plataforma::Utf8(DireccionCotizacion(nullptr)), CAMBIOLO_URL_PRUEBAS);
}

TEST_F(Preferencias, LoQueNoSePuedeUsarNoSeGuardaYElDialogoLoDice) {
  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(a.Direccion()));
  auto w = Crear();
  struct Caso {
    const char* direccion;
    const char* niveles;
  };
  for (const Caso& c : {Caso{"ftp://127.0.0.1/x", ""}, Caso{"127.0.0.1/x", ""},
                        Caso{"https://", ""}, Caso{"", "1000;mil"}}) {
    SCOPED_TRACE(std::string(c.direccion) + " | " + c.niveles);
    ConElDialogo(*w, [&](TPreferencias& d) {
      d.edDireccion->setText(QString::fromUtf8(c.direccion));
      d.edNiveles->setText(QString::fromUtf8(c.niveles));
      d.accept();
      EXPECT_TRUE(d.isVisible()) << "refused, the dialog stays open";
      EXPECT_FALSE(d.lbError->isHidden());
    });
    EXPECT_EQ(plataforma::Utf8(Guardada()), a.Direccion());
  }
  EXPECT_EQ(LeerAjustesAviso(almacen), AjustesAviso{});

  ConElDialogo(*w, [&](TPreferencias& d) {
    EXPECT_TRUE(d.chkAvisos->isChecked()) << "alerts are on by default";
    d.chkAvisos->setChecked(false);
    d.edUmbral->setText(QStringLiteral("1,5"));
    d.edNiveles->setText(QStringLiteral("1100; 1000"));
    d.accept();
  });
  EXPECT_EQ(LeerAjustesAviso(almacen), (AjustesAviso{false, 15, {1000, 1100}}));
  ConElDialogo(*w, [&](TPreferencias& d) {
    EXPECT_FALSE(d.chkAvisos->isChecked());
    EXPECT_EQ(d.edUmbral->text(), "1,5");
    EXPECT_EQ(d.edNiveles->text(), "1000;1100");
    EXPECT_FALSE(d.edNiveles->isEnabled()) << "the rules wait for the alerts to be on";
  });
}

// Types `texto` into a field as a user would, key by key, over what it held.
void Teclear(QWidget* campo, const QString& texto) {
  campo->setFocus();
  QKeyEvent todo(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(campo, &todo);
  QKeyEvent borrar(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(campo, &borrar);
  for (const QChar c : texto) {
    QKeyEvent pulsada(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(campo, &pulsada);
    QKeyEvent soltada(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(campo, &soltada);
  }
}

// Runs the dialog's loop until what "Probar" found is on show; false after `plazo`.
bool EsperarPrueba(TPreferencias& d, int plazo = 20000) {
  QEventLoop bucle;
  bool terminada = false;
  QObject::connect(&d, &TPreferencias::PruebaTerminada, &bucle, [&] {
    terminada = true;
    bucle.quit();
  });
  QTimer::singleShot(plazo, &bucle, &QEventLoop::quit);
  bucle.exec();
  return terminada;
}

// "Probar" beside the address: the typed page fetched once with the program's fetch,
// read as a refresh reads it, said under the address, and nothing saved.
TEST_F(Preferencias, ProbarDiceLoQueDaLaPaginaSinGuardarla) {
  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(a.Direccion("/guardada")));
  b.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    ASSERT_FALSE(d.btProbar->isHidden());
    EXPECT_EQ(d.btProbar->text(), "&Probar");
    EXPECT_TRUE(d.lbPrueba->isHidden()) << "nothing tried yet";
    d.edDireccion->setText(QString::fromStdString(b.Direccion("/tecleada")));
    d.btProbar->click();
    EXPECT_FALSE(d.lbPrueba->isHidden());
    EXPECT_TRUE(d.lbPrueba->text().startsWith(QStringLiteral("Probando http://127.0.0.1:")))
        << d.lbPrueba->text().toStdString();
    EXPECT_FALSE(d.btProbar->isEnabled()) << "one check at a time";
    ASSERT_TRUE(EsperarPrueba(d));
    EXPECT_EQ(d.lbPrueba->text().toStdString(), "COMPRA $1020\nVENTA $1060");
    EXPECT_TRUE(d.btProbar->isEnabled());
    ASSERT_EQ(b.Conexiones().size(), 1u);
    EXPECT_EQ(b.Conexiones()[0].peticion.rfind("GET /tecleada HTTP/1.1\r\n", 0), 0u);

    // Another page, without the selling price's marker: said as such, in the error's colour.
    b.ServirSiempre(plataforma::Utf8(Pagina(u"1020", std::nullopt)));
    d.btProbar->click();
    ASSERT_TRUE(EsperarPrueba(d));
    EXPECT_TRUE(d.lbPrueba->text().startsWith(
        QStringLiteral("COMPRA $1020\nVENTA: la página no tiene la marca <div class=\"venta\">")))
        << d.lbPrueba->text().toStdString();
    EXPECT_EQ(d.lbPrueba->styleSheet(), d.lbError->styleSheet());
    // Once the field says another address, the result is not of it.
    d.edDireccion->setText(QStringLiteral("https://otra.prueba/"));
    EXPECT_TRUE(d.lbPrueba->isHidden());
  });
  EXPECT_EQ(plataforma::Utf8(Guardada()), a.Direccion("/guardada")) << "tried, not saved";
  EXPECT_TRUE(a.Conexiones().empty()) << "nothing fetched from the page in force";
}

// The check runs off the dialog's thread: against a server that never answers, the
// dialog goes on taking input, and closing it gives the check up at once.
TEST_F(Preferencias, ProbarNoCongelaElDialogoYCerrarLoAbandona) {
  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(a.Direccion()));
  b.Encolar(prueba::Silencio());
  auto w = Crear();
  QElapsedTimer reloj;
  ConElDialogo(*w, [&](TPreferencias& d) {
    d.edDireccion->setText(QString::fromStdString(b.Direccion()));
    d.btProbar->click();
    ASSERT_TRUE(EsperarQue([&] { return !b.Conexiones().empty(); }, 10s));
    // Typed while the page is still being waited for.
    Teclear(d.edUmbral, QStringLiteral("2,5"));
    EXPECT_EQ(d.edUmbral->text(), "2,5");
    EXPECT_FALSE(d.btProbar->isEnabled());
    EXPECT_TRUE(d.lbPrueba->text().startsWith(QStringLiteral("Probando ")));
    reloj.start();
    d.reject();
  });
  EXPECT_LT(reloj.elapsed(), 2000) << "closing waited for the page's time limits";
}

// The alerts write "+0,5 %": a decimal comma in the least move is a decimal mark, as a
// point is, whatever the language the program runs in; the field shows the comma, and
// anything else is refused with the dialog's message.
TEST_F(Preferencias, ElUmbralTomaComaOPuntoDecimalEnCualquierIdioma) {
  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(a.Direccion()));
  auto w = Crear();
  struct Caso {
    const char* texto;
    const char* guardado;  // AvisoUmbral; nullptr: refused
    const char* mostrado;  // what the field shows at the next opening
  };
  const Caso casos[] = {
      {"1,5", "1.5", "1,5"},  {"1.5", "1.5", "1,5"},   {" 2 ", "2", "2"},    {"0,1", "0.1", "0,1"},
      {"100", "100", "100"},  {"1,5 %", "1.5", "1,5"}, {"0", "0", ""},       {"", "0", ""},
      {"1,5,0", nullptr, ""}, {"1.5.0", nullptr, ""},  {"uno", nullptr, ""}, {"-1", nullptr, ""},
      {"1,", nullptr, ""},    {"100,1", nullptr, ""},
  };
  const QLocale antes;
  for (const char* idioma : {"C", "en_US", "es_AR", "de_DE"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(idioma)));
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(idioma) + " \"" + c.texto + "\"");
      almacen.EscribirTexto(u"", u"AvisoUmbral", u"7.7");
      ConElDialogo(*w, [&](TPreferencias& d) {
        Teclear(d.edUmbral, QString::fromUtf8(c.texto));
        d.accept();
        EXPECT_EQ(d.isVisible(), c.guardado == nullptr) << "refused, the dialog stays open";
        EXPECT_EQ(d.lbError->isHidden(), c.guardado != nullptr);
      });
      EXPECT_EQ(plataforma::Utf8(almacen.LeerTexto(u"", u"AvisoUmbral", u"")),
                c.guardado ? c.guardado : "7.7");
      if (!c.guardado) continue;
      ConElDialogo(
          *w, [&](TPreferencias& d) { EXPECT_EQ(d.edUmbral->text().toStdString(), c.mostrado); });
    }
  }
  QLocale::setDefault(antes);
}

// "Actualizar ahora" refreshes at once, wherever the count was, and starts it again.
TEST_F(Preferencias, ActualizarAhoraRefrescaYReiniciaLaCuenta) {
  direccion = plataforma::DesdeUtf8(a.Direccion());
  auto w = Crear();
  TicYEspera(*w);  // the first refresh
  ASSERT_EQ(a.Conexiones().size(), 1u);
  for (int i = 0; i < 25; ++i) TicYEspera(*w);
  ASSERT_EQ(w->pb->PartsComplete(), 25);
  a.ServirSiempre(plataforma::Utf8(Pagina(u"1020", u"1070")));
  w->acActualizar->trigger();
  EsperarActualizacion(*w);
  EXPECT_EQ(a.Conexiones().size(), 2u);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1070);
  EXPECT_EQ(w->pb->PartsComplete(), 0);
  EXPECT_EQ(w->pb->TotalParts(), 60);
  for (int i = 0; i < 59; ++i) TicYEspera(*w);
  EXPECT_EQ(a.Conexiones().size(), 2u) << "the next refresh is a whole count later";
  TicYEspera(*w);
  EXPECT_EQ(a.Conexiones().size(), 3u);
}

TEST_F(Preferencias, MenusDeLaVentanaYDeLaBandeja) {
  bandeja = true;
  auto w = Crear();
  w->show();
  EXPECT_EQ(Textos(w->MenuContextual),
            (std::vector<std::string>{"&Actualizar ahora", "&Preferencias…", "&Historial…",
                                      "Ca&lculadora…", "-", "Acerca &de"}));
  ASSERT_NE(w->Bandeja, nullptr);
  EXPECT_EQ(Textos(w->Bandeja->Menu()),
            (std::vector<std::string>{"&Mostrar", "&Actualizar ahora", "&Preferencias…",
                                      "&Historial…", "Ca&lculadora…", "-", "&Salir"}));

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_EQ(w->Bandeja->Icono()->toolTip(),
            "COMPRA $1020 · VENTA $1060 = (0 % hoy)\nConfirmados hace menos de un minuto");
  reloj->segundos += 180;
  w->Ciclo().RevisarFrescura();
  EXPECT_EQ(w->Bandeja->Icono()->toolTip(),
            "COMPRA $1020 · VENTA $1060 = (0 % hoy)\nSin confirmar desde las 10:25\n"
            "La última actualización correcta fue hace 3 min.");

  w->showMinimized();
  w->Bandeja->Menu()->actions().at(0)->trigger();  // Mostrar
  EXPECT_FALSE(w->isMinimized());
  w->Bandeja->Menu()->actions().last()->trigger();  // Salir
  EXPECT_FALSE(w->isVisible()) << "Salir closes the window, which ends the program";
}

// Without a store there is nowhere to keep preferences: the entry is disabled.
TEST_F(Preferencias, SinAlmacenNoHayPreferencias) {
  registro = nullptr;
  auto w = Crear();
  EXPECT_FALSE(w->acPreferencias->isEnabled());
}

// A note that appears (the address error), beside the one about CAMBIOLO_URL, makes
// the dialog grow: no text of it is squeezed below the height it needs.
TEST_F(Preferencias, UnErrorAgrandaElDialogoSinAplastarSusTextos) {
  entorno.Fijar("CAMBIOLO_URL", "https://127.0.0.1:9/una/direccion/larga/de/la/cotizacion");
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    auto aplastados = [&] {
      std::string r;
      for (QWidget* c : d.findChildren<QWidget*>()) {
        if (!c->isVisible() || c->parentWidget() != &d) continue;
        const int necesita =
            c->hasHeightForWidth() ? c->heightForWidth(c->width()) : c->minimumSizeHint().height();
        if (c->height() < necesita)
          r += " " +
               (c->objectName().isEmpty() ? c->metaObject()->className()
                                          : c->objectName().toStdString()) +
               (qobject_cast<QLabel*>(c)
                    ? " '" + qobject_cast<QLabel*>(c)->text().toStdString() + "'"
                    : std::string());
      }
      return r;
    };
    EXPECT_FALSE(d.lbEntorno->isHidden());
    EXPECT_EQ(aplastados(), "");
    d.edDireccion->setText("ftp://127.0.0.1/x");
    d.accept();
    ASSERT_FALSE(d.lbError->isHidden());
    QApplication::processEvents();
    EXPECT_EQ(aplastados(), "");
  });
}

// The error stands out from the dialog's fill under a light theme and a dark one alike.
TEST_F(Preferencias, ElErrorSeLeeConTemaClaroUOscuro) {
  const QPalette previa = QApplication::palette();
  for (const QPalette& tema : {previa, PaletaOscura()}) {
    QApplication::setPalette(tema);
    TPreferencias d(almacen);
    d.edDireccion->setText("ftp://127.0.0.1/x");
    d.accept();
    d.lbError->ensurePolished();
    const int texto = d.lbError->palette().color(QPalette::WindowText).lightness();
    const int fondo = d.palette().color(QPalette::Window).lightness();
    EXPECT_GE(std::abs(texto - fondo), 90) << "text " << texto << " on " << fondo;
  }
  QApplication::setPalette(previa);
}

// Tab goes through the fields as they are drawn, top to bottom (the period before the
// alert fields); the period's list is named by its label for a screen reader, its value
// apart.
TEST_F(Preferencias, ElTabSigueElDibujoYElPeriodoSeNombraPorSuEtiqueta) {
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    QCoreApplication::processEvents();
    std::vector<QWidget*> orden;
    QWidget* x = d.edDireccion;
    do {
      if (x->isVisibleTo(&d) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus))
        orden.push_back(x);
      x = x->nextInFocusChain();
    } while (x != d.edDireccion && orden.size() < 50);
    std::vector<QWidget*> campos;
    for (QWidget* c : std::initializer_list<QWidget*>{d.edDireccion, d.cbPeriodo, d.chkAvisos,
                                                      d.edUmbral, d.edNiveles, d.chkInicioSesion,
                                                      d.chkSeguirEnBandeja, d.chkAjustarRegional})
      if (c->isEnabled()) campos.push_back(c);
    ASSERT_GE(campos.size(), 6u);
    std::vector<QWidget*> vistos;
    for (QWidget* c : orden)
      if (std::find(campos.begin(), campos.end(), c) != campos.end()) vistos.push_back(c);
    EXPECT_EQ(vistos, campos) << "the fields in the order Tab takes";
    int y = -1;
    for (QWidget* c : vistos) {
      const int arriba = c->mapTo(&d, QPoint(0, 0)).y();
      EXPECT_GE(arriba, y) << c->metaObject()->className() << " drawn above the one before";
      y = arriba;
    }

    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(d.cbPeriodo);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->role(), QAccessible::ComboBox);
    EXPECT_EQ(lista->text(QAccessible::Name), "Actualizar cada");
    EXPECT_EQ(lista->text(QAccessible::Value), d.cbPeriodo->currentText());
    d.cbPeriodo->setCurrentIndex(2);
    EXPECT_EQ(lista->text(QAccessible::Name), "Actualizar cada") << "whatever is chosen";
    EXPECT_EQ(lista->text(QAccessible::Value), "5 minutos");
    EXPECT_EQ(lista->childCount(), 1) << "its list of choices";
  });
}

// A refusal's message goes once its field is corrected, before Aceptar; an edit of
// another field, or one still wrong, leaves it. A price level with a thousands point
// reads as the number.
TEST_F(Preferencias, ElErrorSeVaAlCorregirYLosNivelesTomanPuntoDeMiles) {
  almacen.EscribirTexto(u"", u"URL", plataforma::DesdeUtf8(a.Direccion()));
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    Teclear(d.edUmbral, QStringLiteral("mucho"));
    d.accept();
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(d.lbError->isHidden());
    Teclear(d.edNiveles, QStringLiteral("1.100; 1.000"));
    EXPECT_FALSE(d.lbError->isHidden()) << "another field";
    // One edit (typed key by key, the field would be empty, and so any change, first).
    d.edUmbral->setText(QStringLiteral("1,"));
    EXPECT_FALSE(d.lbError->isHidden()) << "still wrong";
    Teclear(d.edUmbral, QStringLiteral("1,5"));
    EXPECT_TRUE(d.lbError->isHidden()) << "corrected: the message goes";
    d.accept();
    EXPECT_FALSE(d.isVisible()) << "taken";
  });
  EXPECT_EQ(LeerAjustesAviso(almacen), (AjustesAviso{true, 15, {1000, 1100}}));
  EXPECT_EQ(almacen.LeerTexto(u"", u"AvisoNiveles", u""), u"1000;1100");
}

TEST_F(Preferencias, EscapeCierraSinGuardar) {
  auto w = Crear();
  ConElDialogo(*w, [&](TPreferencias& d) {
    d.edDireccion->setText(QString::fromStdString(b.Direccion()));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d.edDireccion, &escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
  });
  EXPECT_EQ(plataforma::Utf8(Guardada()), "(none)");
}

// The period chosen is kept and in force at once; with no tray on this desktop, staying
// in it is not offered and its stored choice is left alone.
TEST_F(Preferencias, ElPeriodoSeGuardaYRigeEnSeguida) {
  almacen.EscribirTexto(u"", u"URL", direccion);  // the same address: no refresh on saving
  auto w = Crear();
  TicYEspera(*w);  // the first refresh: the count is now a period's
  ASSERT_EQ(w->pb->TotalParts(), 60);
  almacen.EscribirBooleano(u"", u"SeguirEnBandeja", true);
  ConElDialogo(*w, [&](TPreferencias& d) {
    EXPECT_EQ(d.cbPeriodo->currentText(), "1 minuto") << "a minute unless chosen";
    QStringList ofrecidos;
    for (int i = 0; i < d.cbPeriodo->count(); ++i) ofrecidos << d.cbPeriodo->itemText(i);
    EXPECT_EQ(ofrecidos.join(", "),
              "1 minuto, 2 minutos, 5 minutos, 10 minutos, 15 minutos, "
              "30 minutos, 60 minutos");
    EXPECT_FALSE(d.chkSeguirEnBandeja->isEnabled()) << "no tray here";
    EXPECT_TRUE(d.chkSeguirEnBandeja->text().contains("no tiene bandeja"));
    d.cbPeriodo->setCurrentIndex(d.cbPeriodo->findText("15 minutos"));
    d.chkSeguirEnBandeja->setChecked(false);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  EXPECT_EQ(LeerMinutosRefresco(almacen), 15);
  EXPECT_EQ(w->Ciclo().MinutosRefresco(), 15);
  EXPECT_EQ(w->Ciclo().TicsEntreActualizaciones(), 900);
  // The first refresh failed (nothing listens at the address): a minute to its retry,
  // which no longer period makes later.
  EXPECT_EQ(w->pb->TotalParts(), 60) << "the bar counts the retry";
  EXPECT_TRUE(LeerSeguirEnBandeja(almacen)) << "not offered, so not changed";
  ConElDialogo(*w, [&](TPreferencias& d) { EXPECT_EQ(d.cbPeriodo->currentText(), "15 minutos"); });
}

// "Iniciar con la sesión" shows whether the entry is there, writes it when ticked and
// removes it when unticked; without a way to start with the session it is not offered.
TEST_F(Preferencias, IniciarConLaSesionEscribeYQuitaLaEntrada) {
  OpcionesPreferencias opciones;
  opciones.inicio = plataforma::ProgramaInicio{u"cambiolo", u"Cambiolo", u"Cotización",
                                               u"/opt/mis programas/cambiolo"};
  const std::filesystem::path entrada = entorno.Config() / "autostart" / "cambiolo.desktop";
  {
    TPreferencias d(almacen, nullptr, opciones);
    EXPECT_TRUE(d.chkInicioSesion->isEnabled());
    EXPECT_FALSE(d.chkInicioSesion->isChecked());
    d.chkInicioSesion->setChecked(true);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  ASSERT_TRUE(std::filesystem::exists(entrada));
  EXPECT_NE(LeerTodo(entrada).find("Exec=\"/opt/mis programas/cambiolo\"\n"), std::string::npos);
  {
    TPreferencias d(almacen, nullptr, opciones);
    EXPECT_TRUE(d.chkInicioSesion->isChecked()) << "the entry is there";
    d.chkInicioSesion->setChecked(false);
    d.accept();
  }
  EXPECT_FALSE(std::filesystem::exists(entrada));

  // A path that cannot go into an entry: the dialog stays open and says so.
  opciones.inicio->ruta = u"/opt/a\nb/cambiolo";
  TPreferencias d(almacen, nullptr, opciones);
  d.chkInicioSesion->setChecked(true);
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.lbError->text().startsWith("No se pudo cambiar el inicio con la sesión"))
      << d.lbError->text().toStdString();
  EXPECT_FALSE(std::filesystem::exists(entrada));

  TPreferencias sin(almacen);
  EXPECT_FALSE(sin.chkInicioSesion->isEnabled());
}

// Ticked while nothing was chosen; unticked and accepted, the next start leaves the
// regional settings alone, and the dialog shows it so when opened again.
TEST_F(Preferencias, AjustarLaConfiguracionRegionalSeMarcaYSeGuarda) {
  {
    TPreferencias d(almacen);
    ASSERT_NE(d.chkAjustarRegional, nullptr);
    EXPECT_EQ(d.chkAjustarRegional->text(), "Ajustar la configuración regional al iniciar");
    EXPECT_TRUE(d.chkAjustarRegional->isChecked());
    EXPECT_TRUE(d.chkAjustarRegional->isEnabled());
    EXPECT_TRUE(d.chkAjustarRegional->toolTip().contains("próximo inicio"));
    EXPECT_FALSE(d.chkAjustarRegional->accessibleDescription().isEmpty());
    d.chkAjustarRegional->click();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(almacen.LeerEntero(u"", u"AjustarRegional", -1), 0);
  EXPECT_FALSE(cotizador::nucleo::LeerAjustarRegional(almacen));
  {
    TPreferencias d(almacen);
    EXPECT_FALSE(d.chkAjustarRegional->isChecked());
    d.chkAjustarRegional->click();
    d.reject();
  }
  EXPECT_EQ(almacen.LeerEntero(u"", u"AjustarRegional", -1), 0) << "cancelled: nothing saved";
}

// The new rows fit the dialog as the old ones do: each control inside it, none over
// another, none squeezed. The picture is kept for a person to look at.
TEST_F(Preferencias, LasOpcionesNuevasCabenEnElDialogo) {
  OpcionesPreferencias opciones;
  opciones.hayBandeja = true;
  opciones.inicio = InicioDeCambiolo();
  for (bool bandeja : {true, false}) {
    SCOPED_TRACE(bandeja ? "con bandeja" : "sin bandeja");
    opciones.hayBandeja = bandeja;
    TPreferencias d(almacen, nullptr, opciones);
    d.show();
    QApplication::processEvents();
    std::vector<QWidget*> controles;
    for (QWidget* c : d.findChildren<QWidget*>())
      if (c->isVisible() && c->parentWidget() == &d) controles.push_back(c);
    for (QWidget* c : controles) {
      const std::string nombre = c->metaObject()->className() + std::string(" ") +
                                 c->property("text").toString().toStdString();
      EXPECT_TRUE(d.rect().contains(c->geometry())) << nombre << " leaves the dialog";
      const QSize necesita = c->minimumSizeHint();
      EXPECT_GE(c->height(), necesita.height()) << nombre << " squeezed";
      EXPECT_GE(c->width(), necesita.width()) << nombre << " cut";
      for (QWidget* otro : controles) {
        if (otro == c || qobject_cast<QLabel*>(otro) || qobject_cast<QLabel*>(c)) continue;
        EXPECT_FALSE(c->geometry().intersects(otro->geometry()))
            << nombre << " over " << otro->metaObject()->className();
      }
    }
    QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
    if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
    QDir().mkpath(carpeta);
    EXPECT_TRUE(d.grab().save(
        QDir(carpeta).filePath(bandeja ? "preferencias.png" : "preferencias-sin-bandeja.png")));
  }
}

}  // namespace
