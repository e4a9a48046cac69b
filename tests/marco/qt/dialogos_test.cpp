// The module's message dialogs, driven the way a user would: timers find the open
// modal dialog and press its buttons or send it keys. A guard timer closes any dialog
// left open and fails the test, so no test can hang on a dialog that misbehaves.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "entorno.h"
#include "marco/qt/KVAplicacion_u.h"
#include "marco/qt/KVDialogo.h"
#include "marco/qt/KVVentanaDialogo.h"

namespace {

// The test program may or may not have made its own application object; when it has
// not, one lives from before the first test to after the last. It must go before the
// program exits: the toolkit's own globals are torn down by then.
class EntornoQt : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char nombre[] = "pruebas_marco";
    static char* argv[] = {nombre, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const kEntornoQt = ::testing::AddGlobalTestEnvironment(new EntornoQt);

void Tecla(int tecla) {
  QWidget* destino = QApplication::focusWidget();
  if (!destino) destino = QApplication::activeModalWidget();
  ASSERT_NE(destino, nullptr);
  const QString texto = tecla == Qt::Key_Return  ? QStringLiteral("\r")
                        : tecla == Qt::Key_Space ? QStringLiteral(" ")
                                                 : QString();
  QKeyEvent abajo(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
  QKeyEvent arriba(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
  QApplication::sendEvent(destino, &abajo);
  QApplication::sendEvent(destino, &arriba);
}

void Clic(QWidget* boton) {
  const QPointF centro = QRectF(boton->rect()).center();
  const QPointF global = boton->mapToGlobal(centro);
  QMouseEvent abajo(QEvent::MouseButtonPress, centro, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent arriba(QEvent::MouseButtonRelease, centro, global, Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
  QApplication::sendEvent(boton, &abajo);
  QApplication::sendEvent(boton, &arriba);
}

TKVBotonVentana* BotonLlamado(TKVVentanaDialogo* d, const QString& titulo) {
  for (TKVBotonVentana* b : d->Botones())
    if (b->text() == titulo) return b;
  ADD_FAILURE() << "no button " << titulo.toStdString();
  return nullptr;
}

QStringList Titulos(const TKVVentanaDialogo* d) {
  QStringList t;
  for (const TKVBotonVentana* b : d->Botones()) t << b->text();
  return t;
}

class Dialogos : public ::testing::Test {
 protected:
  void SetUp() override {
    guardia_.setSingleShot(true);
    QObject::connect(&guardia_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a dialog was still open; closed by the guard";
      for (int i = 0; i < 10; ++i) {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) break;
        d->done(0);
      }
    });
    guardia_.start(15000);
  }

  // Runs `accion` on the modal dialog as soon as it is shown and active.
  void AlAbrirse(std::function<void(TKVVentanaDialogo*)> accion) {
    auto* sondeo = new QTimer(&contexto_);
    QObject::connect(sondeo, &QTimer::timeout, sondeo, [sondeo, accion] {
      auto* d = qobject_cast<TKVVentanaDialogo*>(QApplication::activeModalWidget());
      // Keys go where a user's would: to the focus of the active window.
      if (!d || !d->isVisible() || QApplication::activeWindow() != d) return;
      sondeo->stop();
      sondeo->deleteLater();
      accion(d);
    });
    sondeo->start(10);
  }

  // Presses `titulo` once the dialog is open; records the button captions it showed.
  void PulsarAlAbrirse(const QString& titulo, QStringList* vistos = nullptr) {
    AlAbrirse([titulo, vistos](TKVVentanaDialogo* d) {
      if (vistos) *vistos = Titulos(d);
      if (auto* b = BotonLlamado(d, titulo)) Clic(b);
    });
  }

  EntornoTemporal entorno_;
  QObject contexto_;  // owns the probes; they die with the test
  QTimer guardia_;
  TKVAplicacion app_;
};

TEST_F(Dialogos, MsgShowsTheGivenButtonsInOrderAndRebuildsThemEveryCall) {
  QStringList vistos;
  PulsarAlAbrirse("C", &vistos);
  EXPECT_EQ(app_.msg("Pregunta", "<b>¿Cuál?</b>", {"A", "B", "C"}), 3);
  EXPECT_EQ(vistos, QStringList({"A", "B", "C"}));
  EXPECT_EQ(app_.dlg->IdentificadorPulsado(), 3);

  PulsarAlAbrirse("Y", &vistos);
  EXPECT_EQ(app_.msg("Otra", "Segunda", QStringList{"X", "Y"}), 2);
  EXPECT_EQ(vistos, QStringList({"X", "Y"}));

  // Buttons added by a call have the plain look: no picture.
  ASSERT_EQ(app_.dlg->Botones().size(), 2u);
  for (const BotonDialogo& b : app_.dlg->Botones()) EXPECT_TRUE(b.apariencia.imagen.isEmpty());
}

TEST_F(Dialogos, MsgWithoutCaptionsStillOffersOneOkThatAnswersOne) {
  QStringList vistos;
  PulsarAlAbrirse("Ok", &vistos);
  EXPECT_EQ(app_.msg("Nada", "Sin botones", QStringList()), 1);
  EXPECT_EQ(vistos, QStringList({"Ok"}));
}

class MsgErrorConLista : public Dialogos, public ::testing::WithParamInterface<int> {};

TEST_P(MsgErrorConLista, EachLineIsAButtonAndGivesItsNumber) {
  const QStringList lst{"Reintentar la descarga", "Dejarlo para después"};
  QStringList vistos;
  QString titulo;
  AlAbrirse([&](TKVVentanaDialogo* d) {
    vistos = Titulos(d);
    titulo = d->windowTitle();
    Clic(d->Botones().value(GetParam()));
  });
  EXPECT_EQ(app_.msgError("Falló", "No hubo respuesta", lst), GetParam() + 1);
  EXPECT_EQ(vistos, lst);
  EXPECT_EQ(titulo, "Falló");
}

INSTANTIATE_TEST_SUITE_P(PrimeraYSegunda, MsgErrorConLista, ::testing::Values(0, 1));

// What the user does on a Si/No question, and the answer it must give.
struct CasoSiNo {
  const char* nombre;
  bool error;  // msgErrorSiNo instead of msgSiNo
  std::function<void(TKVVentanaDialogo*)> accion;
  bool esperado;
};

void PrintTo(const CasoSiNo& c, std::ostream* os) {
  *os << c.nombre;
}

class SiNo : public Dialogos, public ::testing::WithParamInterface<CasoSiNo> {};

TEST_P(SiNo, AnswersByTheButtonPressed) {
  const CasoSiNo& c = GetParam();
  AlAbrirse(c.accion);
  const bool r = c.error ? app_.msgErrorSiNo("¿Seguro?", "Se perderán los cambios")
                         : app_.msgSiNo("¿Seguro?", "Se perderán los cambios");
  EXPECT_EQ(r, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SiNo,
    ::testing::Values(
        CasoSiNo{"Si", false, [](TKVVentanaDialogo* d) { Clic(BotonLlamado(d, "Si")); }, true},
        CasoSiNo{"No", false, [](TKVVentanaDialogo* d) { Clic(BotonLlamado(d, "No")); }, false},
        CasoSiNo{"EnterAlAbrir", false, [](TKVVentanaDialogo*) { Tecla(Qt::Key_Return); }, false},
        CasoSiNo{"EspacioAlAbrir", false, [](TKVVentanaDialogo*) { Tecla(Qt::Key_Space); }, false},
        CasoSiNo{"ErrorSi", true, [](TKVVentanaDialogo* d) { Clic(BotonLlamado(d, "Si")); }, true},
        CasoSiNo{"ErrorEnterAlAbrir", true, [](TKVVentanaDialogo*) { Tecla(Qt::Key_Return); },
                 false},
        // Tab moves the focus to "Si"; Enter then presses the focused button.
        CasoSiNo{"TabYEnter", false,
                 [](TKVVentanaDialogo*) {
                   Tecla(Qt::Key_Tab);
                   Tecla(Qt::Key_Return);
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Each operation, and the answer its dialog gives when its default button is pressed.
struct CasoOperacion {
  const char* nombre;
  std::function<int(TKVAplicacion&)> llamar;
  int alPredeterminado;
};

void PrintTo(const CasoOperacion& c, std::ostream* os) {
  *os << c.nombre;
}

class CadaOperacion : public Dialogos, public ::testing::WithParamInterface<CasoOperacion> {};

TEST_P(CadaOperacion, EscapeAndCloseRequestsLeaveItOpenOnlyAButtonCloses) {
  bool abiertoTrasEscape = false;
  bool focoEnPredeterminado = false;
  AlAbrirse([&](TKVVentanaDialogo* d) {
    focoEnPredeterminado =
        QApplication::focusWidget() == d->BotonPredeterminado() && d->BotonPredeterminado();
    Tecla(Qt::Key_Escape);
    d->close();
    QPointer<TKVVentanaDialogo> vigia(d);
    QTimer::singleShot(100, d, [&abiertoTrasEscape, vigia] {
      abiertoTrasEscape = vigia && vigia->isVisible();
      if (vigia) Clic(vigia->BotonPredeterminado());
    });
  });
  EXPECT_EQ(GetParam().llamar(app_), GetParam().alPredeterminado);
  EXPECT_TRUE(abiertoTrasEscape);
  EXPECT_TRUE(focoEnPredeterminado);
}

INSTANTIATE_TEST_SUITE_P(
    Seis, CadaOperacion,
    ::testing::Values(
        CasoOperacion{"msg",
                      [](TKVAplicacion& a) {
                        return a.msg("T", "M", {"Uno", "Dos"});
                      },
                      1},
        CasoOperacion{"msgError",
                      [](TKVAplicacion& a) {
                        return a.msgError("T", "M", {"Uno", "Dos"});
                      },
                      1},
        CasoOperacion{"msgOk",
                      [](TKVAplicacion& a) {
                        a.msgOk("T", "M");
                        return 1;
                      },
                      1},
        CasoOperacion{"msgErrorOk",
                      [](TKVAplicacion& a) {
                        a.msgErrorOk("T", "M");
                        return 1;
                      },
                      1},
        CasoOperacion{"msgSiNo", [](TKVAplicacion& a) { return int(a.msgSiNo("T", "M")); }, 0},
        CasoOperacion{"msgErrorSiNo",
                      [](TKVAplicacion& a) { return int(a.msgErrorSiNo("T", "M")); }, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

// What a screen reader gets of a dialog: its caption as its name, the message as its
// description and as the text of the message area, and each button by its caption.
TEST_F(Dialogos, UnLectorDePantallaLeeTituloMensajeYBotones) {
  QString nombre, descripcion, textoArea;
  QStringList botones;
  AlAbrirse([&](TKVVentanaDialogo* d) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(d);
    nombre = i->text(QAccessible::Name);
    descripcion = i->text(QAccessible::Description);
    for (int k = 0; k < i->childCount(); ++k) {
      QAccessibleInterface* hijo = i->child(k);
      if (hijo->role() == QAccessible::Button) botones << hijo->text(QAccessible::Name);
      if (auto* t = hijo->textInterface()) textoArea = t->text(0, t->characterCount());
    }
    Clic(BotonLlamado(d, "No"));
  });
  app_.msgSiNo("¿Guardar?", "Se <b>guardan</b> los cambios.");
  EXPECT_EQ(nombre, "¿Guardar?");
  EXPECT_EQ(descripcion, "Se guardan los cambios.");
  EXPECT_EQ(textoArea, "Se guardan los cambios.");
  EXPECT_EQ(botones, QStringList({"Si", "No"}));
}

TEST_F(Dialogos, TimersOfOtherObjectsKeepFiringWhileADialogIsOpen) {
  QObject otro;
  QTimer latido(&otro);
  int ticks = 0;
  QObject::connect(&latido, &QTimer::timeout, &otro, [&ticks] { ++ticks; });
  latido.start(10);
  int ticksAlAbrir = -1, ticksAlCerrar = -1;
  AlAbrirse([&](TKVVentanaDialogo* d) {
    ticksAlAbrir = ticks;
    QTimer::singleShot(400, d, [&, d] {
      ticksAlCerrar = ticks;
      Clic(d->BotonPredeterminado());
    });
  });
  app_.msgOk("Aviso", "Esperando");
  ASSERT_GE(ticksAlAbrir, 0);
  EXPECT_GE(ticksAlCerrar - ticksAlAbrir, 5);
}

TEST_F(Dialogos, OpensCentredOverTheMainWindowOrTheScreen) {
  QRect principalVisto, sinVentanaVisto;
  QWidget* padre = nullptr;
  {
    QWidget principal;
    principal.setGeometry(120, 90, 900, 640);
    principal.show();
    AlAbrirse([&](TKVVentanaDialogo* d) {
      principalVisto = d->frameGeometry();
      padre = d->parentWidget();
      Clic(d->BotonPredeterminado());
    });
    app_.msgOk("Aviso", "Centrado");
    EXPECT_EQ(padre, &principal);
    EXPECT_LE((principalVisto.center() - principal.frameGeometry().center()).manhattanLength(), 2);
  }
  AlAbrirse([&](TKVVentanaDialogo* d) {
    sinVentanaVisto = d->frameGeometry();
    Clic(d->BotonPredeterminado());
  });
  app_.msgOk("Aviso", "Sin ventana");
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((sinVentanaVisto.center() - pantalla.center()).manhattanLength(), 2);
}

// A window that closes while a dialog over it is open takes the dialog with it; the
// call must come back instead of touching the destroyed dialog.
TEST_F(Dialogos, MainWindowDestroyedUnderAnOpenDialogEndsTheCall) {
  auto* principal = new QWidget;
  principal->setGeometry(100, 100, 600, 400);
  principal->show();
  AlAbrirse([principal](TKVVentanaDialogo*) { delete principal; });
  EXPECT_EQ(app_.msg("Aviso", "La ventana se va", {"A"}), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A message larger than the screen: the dialog keeps to the screen's free area with
// its buttons on it, and every character of the message can be brought into view by
// scrolling, also in a word too long for a line.
struct CasoMensaje {
  const char* nombre;
  QString mensaje;
  bool desplaza;  // the message area needs its scroll bar
};

void PrintTo(const CasoMensaje& c, std::ostream* os) {
  *os << c.nombre;
}

class MensajeLargo : public Dialogos, public ::testing::WithParamInterface<CasoMensaje> {};

TEST_P(MensajeLargo, CabeEnLaPantallaYTodoSeAlcanza) {
  for (TKVDialogo* d : {app_.dlgSiNo, app_.dlgErrorSiNo}) {
    SCOPED_TRACE(d->objectName().toStdString());
    d->FijarTitulo(QStringLiteral("Aviso"));
    d->FijarMensaje(GetParam().mensaje);
    auto ventana = d->Construir(nullptr);
    ventana->show();
    QApplication::processEvents();

    const QRect libre = ventana->screen()->availableGeometry();
    EXPECT_TRUE(libre.contains(ventana->frameGeometry()))
        << "dialog " << ventana->frameGeometry().height() << " high, screen " << libre.height();
    for (const TKVBotonVentana* b : ventana->Botones()) {
      const QRect r(b->mapToGlobal(QPoint()), b->size());
      EXPECT_TRUE(libre.contains(r) && ventana->geometry().contains(r))
          << b->text().toStdString() << " off the screen or the dialog";
    }

    QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
    if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
    if (QDir().mkpath(carpeta))
      ventana->grab().save(QDir(carpeta).filePath(
          QStringLiteral("mensaje-%1-%2.png").arg(GetParam().nombre, d->objectName())));

    auto* area = ventana->findChild<QTextEdit*>();
    ASSERT_NE(area, nullptr) << "no scrolling message area";
    EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, GetParam().desplaza);
    // Nothing lies beyond the right edge, where no scroll bar could reach it.
    EXPECT_LE(area->document()->size().width(), area->viewport()->width() + 0.5);
    for (auto extremo : {QTextCursor::Start, QTextCursor::End}) {
      QTextCursor c(area->document());
      c.movePosition(extremo);
      area->setTextCursor(c);
      area->ensureCursorVisible();
      EXPECT_TRUE(area->viewport()->rect().contains(area->cursorRect()))
          << (extremo == QTextCursor::Start ? "first" : "last") << " character out of reach";
    }
    ventana->done(0);
  }
}

QString Lineas(int n) {
  QString s;
  for (int i = 1; i <= n; ++i) s += QStringLiteral("Línea %1 de un aviso muy largo.<br>").arg(i);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MensajeLargo,
    ::testing::Values(
        CasoMensaje{"Corto", QStringLiteral("Una línea."), false},
        CasoMensaje{"MilLineas", Lineas(1000), true},
        CasoMensaje{"PalabraDe2000", QString(2000, QLatin1Char('W')), true},
        CasoMensaje{"PalabraLargaEnUnaLinea",
                    QStringLiteral("Ruta: <b>") + QString(120, QLatin1Char('x')) +
                        QStringLiteral("</b> no existe."),
                    false},
        CasoMensaje{"PalabraYLineas",
                    QString(2000, QLatin1Char('W')) + QStringLiteral("<br>") + Lineas(300), true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Renders each of the six dialogs to a PNG for review and checks the painted look:
// transparent rounded corners, the body gradient's colours, the lighter caption band
// and the default button's focus.
TEST_F(Dialogos, CapturesOfTheSixDialogs) {
  QString carpeta = qEnvironmentVariable("CAMBIOLO_CAPTURAS");
  if (carpeta.isEmpty()) carpeta = QDir::temp().filePath("cambiolo-capturas");
  ASSERT_TRUE(QDir().mkpath(carpeta));

  struct Captura {
    const char* archivo;
    TKVDialogo* dialogo;
    QStringList botones;  // for msg and msgError, as a call would leave them
    const char* predeterminado;
  };
  const Captura capturas[] = {
      {"dlg", app_.dlg, {"Guardar", "Descartar", "Cancelar"}, "Guardar"},
      {"dlgError", app_.dlgError, {"Reintentar", "Salir"}, "Reintentar"},
      {"dlgOk", app_.dlgOk, {}, "Ok"},
      {"dlgErrorOk", app_.dlgErrorOk, {}, "Ok"},
      {"dlgSiNo", app_.dlgSiNo, {}, "No"},
      {"dlgErrorSiNo", app_.dlgErrorSiNo, {}, "No"},
  };
  for (const Captura& c : capturas) {
    SCOPED_TRACE(c.archivo);
    TKVDialogo* dlg = c.dialogo;
    dlg->FijarTitulo(QStringLiteral("Cotización"));
    dlg->FijarMensaje(QStringLiteral(
        "El dólar cambió a <b>$1020</b>.<br>Vea el detalle en "
        "<a href=\"https://ejemplo.invalid/\">la página</a>.<br><i>Mensaje de prueba.</i>"));
    if (!c.botones.isEmpty()) {
      dlg->LimpiarBotones();
      int id = 0;
      for (const QString& t : c.botones) dlg->AgregarBoton(t).identificador = ++id;
    }
    auto ventana = dlg->Construir(nullptr);
    ventana->show();
    ventana->activateWindow();
    QApplication::processEvents();
    ASSERT_NE(ventana->BotonPredeterminado(), nullptr);
    EXPECT_EQ(ventana->BotonPredeterminado()->text(), c.predeterminado);
    EXPECT_TRUE(ventana->BotonPredeterminado()->hasFocus());

    const QImage img = ventana->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QString ruta = QDir(carpeta).filePath(QString(c.archivo) + ".png");
    ASSERT_TRUE(img.save(ruta, "PNG")) << ruta.toStdString();

    const AparienciaDialogo& a = dlg->Apariencia();
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // outside the rounded corner
    // Just inside the bottom border, clear of the buttons: the gradient's end colour.
    const QColor abajo = img.pixelColor(8, img.height() - 8);
    EXPECT_NEAR(abajo.red(), a.cuerpoHasta.red(), 16);
    EXPECT_NEAR(abajo.green(), a.cuerpoHasta.green(), 16);
    EXPECT_NEAR(abajo.blue(), a.cuerpoHasta.blue(), 16);
    EXPECT_NEAR(abajo.alpha(), 243, 4);
    // The top of the band is whitened; just below the band the body shows plain.
    const int x = img.width() - 20;
    const QColor banda = img.pixelColor(x, 6), debajo = img.pixelColor(x, 56);
    EXPECT_GT(banda.lightness(), debajo.lightness() + 20);
    EXPECT_NEAR(debajo.red(), a.cuerpoDesde.red(), 24);
    EXPECT_NEAR(debajo.green(), a.cuerpoDesde.green(), 24);
    // Links are drawn in white: the message area holds white but no link blue. The
    // plain dialogs' text is black, so their white can only come from the link.
    const auto* area = ventana->findChild<QTextEdit*>();
    ASSERT_NE(area, nullptr);
    const QRect zona(area->mapTo(ventana.get(), QPoint()), area->size());
    int blancos = 0, azules = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
      for (int x = zona.left(); x <= zona.right(); ++x) {
        const QColor p = img.pixelColor(x, y);
        blancos += p.red() > 235 && p.green() > 235 && p.blue() > 235;
        azules += p.blue() > p.red() + 80 && p.blue() > p.green() + 80;
      }
    EXPECT_GT(blancos, 20);
    EXPECT_EQ(azules, 0);
    ventana->done(0);
  }
}

}  // namespace
