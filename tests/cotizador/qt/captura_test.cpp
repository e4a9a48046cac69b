// Saves the main window as a PNG so a reviewer can look at it
// ($CAMBIOLO_CAPTURAS, else a folder in the system's temp folder), and checks that its
// fixed look holds under a dark desktop theme.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <cstdlib>

#include "cotizador/qt/PanelProgreso.h"
#include "cotizador/qt/VistaDiario.h"
#include "ventana_prueba.h"

namespace fs = std::filesystem;

namespace {

int PixelesNoBlancos(const QImage& img, QRect zona) {
  int n = 0;
  for (int y = zona.top(); y <= zona.bottom(); ++y)
    for (int x = zona.left(); x <= zona.right(); ++x) n += img.pixelColor(x, y) != Qt::white;
  return n;
}

fs::path CarpetaCapturas() {
  const char* destino = std::getenv("CAMBIOLO_CAPTURAS");
  const fs::path carpeta =
      destino ? fs::path(destino) : fs::temp_directory_path() / "cambiolo-capturas";
  fs::create_directories(carpeta);
  return carpeta;
}

TEST_F(VentanaPrueba, CapturaDeLaVentanaPrincipal) {
  EscribirTodo(datos / "memo.txt",
               "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n");
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  auto w = Crear();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  w->pb->setTotalParts(60);
  w->pb->setPartsComplete(20);
  w->show();

  const QImage img = w->grab().toImage();
  ASSERT_EQ(img.size(), QSize(352, 357));
  EXPECT_GT(PixelesNoBlancos(img, QRect(8, 8, 211, 40)), 200) << "the logo";
  EXPECT_GT(PixelesNoBlancos(img, QRect(46, 90, 109, 70)), 100) << "the buying price";
  EXPECT_GT(PixelesNoBlancos(img, QRect(198, 90, 109, 70)), 100) << "the selling price";

  EXPECT_TRUE(
      img.save(QString::fromStdString((CarpetaCapturas() / "ventana-principal.png").string())));
}

// The status bar's three panes, left-aligned and flush along the window's bottom edge:
// the credit from 0, the progress bar from 145 and the status from 245.
TEST_F(VentanaPrueba, PanelesDeLaBarraDeEstado) {
  auto w = Crear();
  w->show();
  ASSERT_EQ(w->BarraEstado->geometry(), QRect(0, 357 - 19, 352, 19));
  const struct {
    const char* nombre;
    QWidget* panel;
    int x, ancho;
  } paneles[] = {{"credit", w->lbCredito, 0, 145},
                 {"progress", w->pb, 145, 100},
                 {"status", w->lbStatus, 245, 88}};
  for (const auto& p : paneles) {
    SCOPED_TRACE(p.nombre);
    const QRect lugar(p.panel->mapTo(w.get(), QPoint(0, 0)), p.panel->size());
    EXPECT_EQ(lugar.x(), p.x);
    EXPECT_EQ(lugar.width(), p.ancho);
    EXPECT_GE(lugar.top(), 357 - 19);
    EXPECT_LE(lugar.bottom(), 356);
  }
}

// Every text of the window is asked for in a family the system has: the classic window's
// Tahoma and Verdana where installed, else what the system gives for Tahoma. A family
// asked for as missing costs every start a search through all installed fonts.
TEST_F(VentanaPrueba, CadaTextoPideUnaFamiliaInstalada) {
  const QStringList instaladas = QFontDatabase::families();
  const auto instalada = [&](const QString& f) {
    return instaladas.contains(f, Qt::CaseInsensitive);
  };
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  const QString texto =
      instalada(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : QFontInfo(tahoma).family();
  const QString precios = instalada(QStringLiteral("Verdana")) ? QStringLiteral("Verdana") : texto;
  auto w = Crear();
  EXPECT_EQ(w->font().family(), texto);
  EXPECT_EQ(w->font().pixelSize(), 11);
  for (const QWidget* control : w->findChildren<QWidget*>()) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(instalada(control->font().family())) << control->font().family().toStdString();
  }
  for (const QLabel* l : {w->lbCompra, w->lbVenta}) {
    EXPECT_EQ(l->font().family(), precios);
    EXPECT_TRUE(l->font().bold());
  }
}

struct CasoTema {
  const char* nombre;
  const char* estilo;        // nullptr: the style the test program runs with
  bool conLaVentanaAbierta;  // the theme changes after the window is built
};

void PrintTo(const CasoTema& c, std::ostream* os) {
  *os << c.nombre;
}

class TemaOscuro : public VentanaPrueba, public ::testing::WithParamInterface<CasoTema> {
 protected:
  void TearDown() override {
    QApplication::setPalette(paletaPrevia_);
    for (const char* clase : kClases) QApplication::setPalette(paletaPrevia_, clase);
    if (GetParam().estilo) QApplication::setStyle(QStyleFactory::create(estiloPrevio_));
  }

  void AplicarTema() {
    if (GetParam().estilo) QApplication::setStyle(QStyleFactory::create(GetParam().estilo));
    QApplication::setPalette(PaletaOscura());
    for (const char* clase : kClases) QApplication::setPalette(PaletaOscura(), clase);
  }

  static constexpr const char* kClases[] = {"QLabel",       "QStatusBar", "QAbstractScrollArea",
                                            "QProgressBar", "QScrollBar", "QFrame"};
  const QPalette paletaPrevia_ = QApplication::palette();
  const QString estiloPrevio_ = QApplication::style()->name();
};

// Dark ink (lightness under 100) and white paper (over 240) in one area of the picture.
struct Tinta {
  int oscuros = 0, blancos = 0, total = 0;
};

Tinta Medir(const QImage& img, QRect zona) {
  Tinta t;
  for (int y = zona.top(); y <= zona.bottom(); ++y)
    for (int x = zona.left(); x <= zona.right(); ++x) {
      const int l = img.pixelColor(x, y).lightness();
      t.oscuros += l < 100;
      t.blancos += l > 240;
      ++t.total;
    }
  return t;
}

TEST_P(TemaOscuro, LosTextosSiguenOscurosSobreBlanco) {
  EscribirTodo(datos / "memo.txt",
               "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n");
  if (!GetParam().conLaVentanaAbierta) AplicarTema();
  auto w = Crear();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  TicYEspera(*w);  // the first refresh fails: nothing listens on the address
  ASSERT_EQ(w->lbStatus->text(), "Error");
  w->show();
  if (GetParam().conLaVentanaAbierta) AplicarTema();
  QApplication::processEvents();

  // Every text colour of every control, in each state a window can be in.
  std::string claros;
  const QList<QWidget*> hijos = w->findChildren<QWidget*>();
  for (QWidget* c : QList<QWidget*>{w.get()} + hijos) {
    const QPalette& p = c->palette();
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
      for (auto rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        if (p.color(grupo, rol).lightness() >= 100)
          claros += std::string(" ") + c->metaObject()->className() + "/" +
                    c->objectName().toStdString() + " text role " + std::to_string(rol) + ";";
      for (auto rol : {QPalette::Window, QPalette::Base})
        if (p.color(grupo, rol).lightness() <= 240)
          claros += std::string(" ") + c->metaObject()->className() + "/" +
                    c->objectName().toStdString() + " fill role " + std::to_string(rol) + ";";
    }
  }
  EXPECT_EQ(claros, "") << "colours that follow the theme";

  // And as drawn: dark ink on white paper where each text is.
  const QImage img = w->grab().toImage();
  EXPECT_TRUE(img.save(QString::fromStdString(
      (CarpetaCapturas() / (std::string("tema-oscuro-") + GetParam().nombre + ".png")).string())));
  const struct {
    const char* que;
    QWidget* control;
  } textos[] = {{"credit line", w->lbCredito},
                {"status", w->lbStatus},
                {"journal", w->Memo1->viewport()},
                {"buying price", w->lbCompra},
                {"selling price", w->lbVenta}};
  for (const auto& t : textos) {
    SCOPED_TRACE(t.que);
    const QRect zona(t.control->mapTo(w.get(), QPoint()), t.control->size());
    const Tinta tinta = Medir(img, zona & img.rect());
    EXPECT_GT(tinta.oscuros, 20) << "no dark text";
    EXPECT_GT(tinta.blancos, tinta.total / 2) << "not on white";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TemaOscuro,
    ::testing::Values(CasoTema{"PaletaOscura", nullptr, false},
                      CasoTema{"FusionOscuro", "Fusion", false},
                      CasoTema{"CambioDePaletaConLaVentanaAbierta", nullptr, true},
                      CasoTema{"CambioDeTemaConLaVentanaAbierta", "Fusion", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
