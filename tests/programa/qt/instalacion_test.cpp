// What `cmake --install` puts on a freedesktop desktop: the menu entry, the icons of the
// hicolor theme and the software-centre description, each as its own validator sees it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "entorno.h"

namespace fs = std::filesystem;

namespace {

struct Salida {
  int codigo = -1;
  std::string texto;
};

// Runs a command line through the shell, its output kept apart from the test's.
Salida Ejecutar(const std::string& orden, const fs::path& carpeta) {
  const fs::path archivo = carpeta / "salida.txt";
  const int estado = std::system((orden + " > '" + archivo.string() + "' 2>&1").c_str());
  return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, LeerTodo(archivo)};
}

class Instalacion : public ::testing::Test {
 protected:
  void SetUp() override {
    const Salida s =
        Ejecutar(std::string("'") + CAMBIOLO_CMAKE + "' --install '" + CAMBIOLO_CONSTRUCCION +
                     "' --component escritorio --prefix '" + prefijo.string() + "'",
                 entorno.Raiz());
    ASSERT_EQ(s.codigo, 0) << s.texto;
  }

  EntornoTemporal entorno;
  fs::path prefijo = entorno.Raiz() / "prefijo";
  fs::path compartido = prefijo / "share";
};

TEST_F(Instalacion, IconosDelTemaHicolorHasta256YElEscalable) {
  for (int lado : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string tam = std::to_string(lado) + "x" + std::to_string(lado);
    const fs::path png = compartido / "icons/hicolor" / tam / "apps/cambiolo.png";
    const QImage imagen(QString::fromStdString(png.string()));
    ASSERT_FALSE(imagen.isNull()) << png;
    EXPECT_EQ(imagen.size(), QSize(lado, lado)) << png;
    EXPECT_TRUE(imagen.hasAlphaChannel()) << "a round icon on a transparent square";
  }

  const fs::path svg = compartido / "icons/hicolor/scalable/apps/cambiolo.svg";
  QXmlStreamReader xml(QString::fromStdString(LeerTodo(svg)));
  ASSERT_TRUE(xml.readNextStartElement()) << svg;
  EXPECT_EQ(xml.name(), QStringLiteral("svg"));
  EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 256 256"));
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

  // Drawn at 256 pixels, the scalable icon is the same mark as the drawn ones.
  const fs::path dibujado = entorno.Raiz() / "svg.png";
  const Salida s =
      Ejecutar("rsvg-convert -w 256 -h 256 '" + svg.string() + "' -o '" + dibujado.string() + "'",
               entorno.Raiz());
  ASSERT_EQ(s.codigo, 0) << s.texto;
  const QImage a =
      QImage(QString::fromStdString(dibujado.string())).convertToFormat(QImage::Format_ARGB32);
  const QImage b = QImage(QString::fromStdString(
                              (compartido / "icons/hicolor/256x256/apps/cambiolo.png").string()))
                       .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(a.size(), b.size());
  int distintos = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
              std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q)) >
          96)
        ++distintos;
    }
  // The glyphs differ a little (a font against paths); a blank, shifted or recoloured
  // drawing differs in far more.
  EXPECT_LT(distintos, a.width() * a.height() / 10) << "the two icons differ in many places";
}

TEST_F(Instalacion, EntradaDeEscritorioYDescripcionValidas) {
  const fs::path desktop = compartido / "applications/cambiolo.desktop";
  ASSERT_TRUE(fs::exists(desktop));
  Salida s = Ejecutar("desktop-file-validate '" + desktop.string() + "'", entorno.Raiz());
  EXPECT_EQ(s.codigo, 0) << s.texto;
  EXPECT_EQ(s.texto, "") << "no warning or hint either";

  const fs::path metainfo = compartido / "metainfo/com.korvex.cambiolo.metainfo.xml";
  ASSERT_TRUE(fs::exists(metainfo));
  s = Ejecutar("appstreamcli validate --no-net --pedantic '" + metainfo.string() + "'",
               entorno.Raiz());
  EXPECT_EQ(s.codigo, 0) << s.texto;
  EXPECT_EQ(s.texto.find("W:"), std::string::npos) << s.texto;
  EXPECT_EQ(s.texto.find("E:"), std::string::npos) << s.texto;
  // The tree as a software centre reads it: the description names the entry, which is there.
  s = Ejecutar("appstreamcli validate-tree --no-net '" + prefijo.string() + "'", entorno.Raiz());
  EXPECT_EQ(s.codigo, 0) << s.texto;
}

}  // namespace
