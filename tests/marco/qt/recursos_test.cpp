// The embedded pictures: every name the program asks for must be there. A picture
// that is missing gives a null pixmap and the control simply shows nothing, so no
// other test would notice.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "marco/qt/KVAplicacion_u.h"
#include "marco/qt/KVDialogo.h"
#include "marco/qt/KVVentanaDialogo.h"
#include "proceso.h"
#include "recursos/qt/recursos.h"

namespace fs = std::filesystem;

namespace {

struct CasoImagen {
  const char* nombre;
  int ancho, alto;
};

void PrintTo(const CasoImagen& c, std::ostream* os) {
  *os << c.nombre;
}

class ImagenEmbebida : public ::testing::TestWithParam<CasoImagen> {};

TEST_P(ImagenEmbebida, SeCargaConSuTamano) {
  const QPixmap p(RutaRecurso(GetParam().nombre));
  ASSERT_FALSE(p.isNull()) << RutaRecurso(GetParam().nombre).toStdString();
  EXPECT_EQ(p.size(), QSize(GetParam().ancho, GetParam().alto));
}

INSTANTIATE_TEST_SUITE_P(
    DelPrograma, ImagenEmbebida,
    ::testing::Values(CasoImagen{"logo", 211, 40}, CasoImagen{"logo@2x", 422, 80},
                      CasoImagen{"si", 24, 24}, CasoImagen{"no", 24, 24},
                      CasoImagen{"advertencia", 48, 48}, CasoImagen{"error", 48, 48},
                      CasoImagen{"cambiolo-16", 16, 16}, CasoImagen{"cambiolo-24", 24, 24},
                      CasoImagen{"cambiolo-32", 32, 32}, CasoImagen{"cambiolo-48", 48, 48},
                      CasoImagen{"cambiolo-64", 64, 64}, CasoImagen{"rptLogo0", 65, 55},
                      CasoImagen{"rptLogo33", 65, 55}),
    [](const auto& info) {
      std::string n = info.param.nombre;
      for (char& c : n)
        if (c == '-' || c == '@') c = '_';
      return n;
    });

// Every picture the six dialogs are stored with, as the window built for each shows it.
TEST(ImagenesDeLosDialogos, CadaBotonYCadaTituloMuestranSuImagen) {
  TKVAplicacion app;
  for (TKVDialogo* d :
       {app.dlg, app.dlgError, app.dlgOk, app.dlgErrorOk, app.dlgSiNo, app.dlgErrorSiNo}) {
    SCOPED_TRACE(d->objectName().toStdString());
    EXPECT_FALSE(QPixmap(d->Apariencia().imagenTitulo).isNull())
        << d->Apariencia().imagenTitulo.toStdString();
    const auto ventana = d->Construir(nullptr);
    ASSERT_EQ(ventana->Botones().size(), static_cast<qsizetype>(d->Botones().size()));
    for (const TKVBotonVentana* b : ventana->Botones()) {
      SCOPED_TRACE(b->text().toStdString());
      ASSERT_FALSE(b->Datos().apariencia.imagen.isEmpty());
      EXPECT_FALSE(b->icon().isNull()) << b->Datos().apariencia.imagen.toStdString();
    }
  }
}

// Names written in the program's sources, so that a new picture name cannot go in
// without its picture: each literal given to RutaRecurso or ImagenRecurso must name an
// embedded picture
// ("%1" stands for any number, as in the icon sizes).
TEST(NombresDeImagenes, CadaNombreDelCodigoEstaEmbebido) {
  // Named by the build, not by __FILE__, which a compiler cache may make relative.
  const fs::path fuentes = CAMBIOLO_FUENTES;
  const QStringList embebidas = QDir(QStringLiteral(":/recursos")).entryList(QDir::Files);
  ASSERT_FALSE(embebidas.isEmpty());
  const QRegularExpression llamada(QStringLiteral(R"((?:RutaRecurso|ImagenRecurso)\(([^;]*)\))"));
  const QRegularExpression literal(QStringLiteral(R"re("([^"]*)")re"));
  int nombres = 0;
  for (const char* carpeta : {"cotizador", "marco", "programa", "comun"}) {
    for (const auto& e : fs::recursive_directory_iterator(fuentes / carpeta)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream f(e.path());
      std::ostringstream o;
      o << f.rdbuf();
      const QString texto = QString::fromStdString(o.str());
      for (auto ll = llamada.globalMatch(texto); ll.hasNext();) {
        for (auto li = literal.globalMatch(ll.next().captured(1)); li.hasNext();) {
          const QString nombre = li.next().captured(1);
          SCOPED_TRACE(e.path().string() + ": " + nombre.toStdString());
          ++nombres;
          QStringList partes = nombre.split(QStringLiteral("%1"));
          for (QString& p : partes) p = QRegularExpression::escape(p);
          const QRegularExpression patron(
              QRegularExpression::anchoredPattern(partes.join(QStringLiteral("[0-9]+"))));
          EXPECT_FALSE(embebidas.filter(patron).isEmpty());
        }
      }
    }
  }
  EXPECT_GT(nombres, 0) << "no RutaRecurso call found under " << fuentes;
}

// The pictures a start shows are in the program as their PNG's pixels, in the form the
// raster painting takes: an image over them is the program's own data, neither decoded
// nor copied, and a pixmap made of it is that image again, not a conversion.
TEST(ImagenesDelInicio, SonLosPixelesDeSuPngSinDecodificarNiConvertir) {
  for (const char* nombre : {"logo", "logo@2x", "cambiolo-16", "cambiolo-24", "cambiolo-32",
                             "cambiolo-48", "cambiolo-64"}) {
    SCOPED_TRACE(nombre);
    ASSERT_NE(BuscarPixeles(nombre), nullptr);
    const QImage imagen = ImagenRecurso(QString::fromLatin1(nombre));
    const QImage png(RutaRecurso(QString::fromLatin1(nombre)), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(imagen, png.convertToFormat(imagen.format()));
    EXPECT_EQ(imagen.hasAlphaChannel(), imagen.format() == QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(imagen.constBits(), reinterpret_cast<const uchar*>(BuscarPixeles(nombre)->datos));
    EXPECT_EQ(QPixmap::fromImage(imagen).toImage().constBits(), imagen.constBits())
        << "the pixmap converted the picture";
  }
  EXPECT_EQ(BuscarPixeles("rptLogo0"), nullptr) << "only what a start shows";
}

// The icon and the logo a start draws are read as what they are: guessing their format
// would load the MIME database and every image format plugin, memory the program then
// carries for its whole run.
TEST(NombresDeImagenes, ElIconoYElLogoSeLeenSinAdivinarSuFormato) {
  ASSERT_FALSE(Mapeado("/imageformats/")) << "the test needs a process of its own";
  const QIcon icono = IconoPrograma();
  EXPECT_EQ(icono.availableSizes(),
            (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
  EXPECT_FALSE(ImagenRecurso(QStringLiteral("logo")).isNull());
  EXPECT_FALSE(Mapeado("/imageformats/"));
  EXPECT_FALSE(Mapeado("mime.cache"));
}

}  // namespace
