// Saves the main window as a PNG so a reviewer can look at it
// ($CAMBIOLO_CAPTURAS, else a folder in the system's temp folder).
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <cstdlib>

#include "PanelProgreso.h"
#include "ventana_prueba.h"

namespace fs = std::filesystem;

namespace {

// Loads a window with stored and freshly read prices, grabs it as an image and counts the pixels
// that are not white in the logo and price zones. A wrong image size ends the test before anything
// is saved, while a zone that looks blank still leaves the PNG to look at.
int PixelesNoBlancos(const QImage& img, QRect zona) {
  int n = 0;
  // Both bounds are inclusive because QRect's right and bottom are the last pixels inside: the
  // logo zone, 211 wide from x 8, runs to x 218.
  for (int y = zona.top(); y <= zona.bottom(); ++y)
    for (int x = zona.left(); x <= zona.right(); ++x) n += img.pixelColor(x, y) != Qt::white;
  return n;
}

TEST_F(VentanaPrueba, CapturaDeLaVentanaPrincipal) {
  EscribirTodo(datos / "memo.txt",
               "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n");
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  auto w = Crear();
  w->LeerPrecios(Pagina(u"1020", u"1060"));
  w->pb->setTotalParts(60);
  w->pb->setPartsComplete(20);
  w->show();

  const QImage img = w->grab().toImage();
  ASSERT_EQ(img.size(), QSize(352, 357));
  EXPECT_GT(PixelesNoBlancos(img, QRect(8, 8, 211, 40)), 200) << "the logo";
  EXPECT_GT(PixelesNoBlancos(img, QRect(46, 90, 109, 70)), 100) << "the buying price";
  EXPECT_GT(PixelesNoBlancos(img, QRect(198, 90, 109, 70)), 100) << "the selling price";

  const char* destino = std::getenv("CAMBIOLO_CAPTURAS");
  const fs::path carpeta =
      destino ? fs::path(destino) : fs::temp_directory_path() / "cambiolo-capturas";
  fs::create_directories(carpeta);
  EXPECT_TRUE(img.save(QString::fromStdString((carpeta / "ventana-principal.png").string())));
}

}  // namespace
