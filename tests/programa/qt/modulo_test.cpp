#include <QColor>
#include <QDir>
#include <QImage>
#include <filesystem>
#include <stdexcept>

#include "apoyo_modulo.h"
#include "marco/qt/KVApp.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "programa/qt/Aplicacion_u.h"

namespace fs = std::filesystem;

using ModuloTest = PruebaModulo;

TEST_F(ModuloTest, NombresDerivadosDelArchivoDelPrograma) {
  struct Caso {
    std::string programa, act, ini, log, base;
  };
  const Caso casos[] = {
      {"a/Cambiolo.exe", "a/Cambiolo.act", "a/Cambiolo.ini", "a/Cambiolo.log", "a/Cambiolo"},
      // Only the last extension is replaced, but the base name stops at the first ".".
      {"a/my.prog.exe", "a/my.prog.act", "a/my.prog.ini", "a/my.prog.log", "a/my"},
      // No "." in the name: the extension is appended and the base name is the folder.
      {"b/cambiolo", "b/cambiolo.act", "b/cambiolo.ini", "b/cambiolo.log", "b/"},
      // A "." in a folder's name is not the file's extension.
      {"c.d/prog", "c.d/prog.act", "c.d/prog.ini", "c.d/prog.log", "c.d/"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.programa);
    Programa(c.programa);
    TAplicacion app;
    EXPECT_EQ(app.IniFileName(), Q(env.Raiz() / c.ini));
    EXPECT_EQ(app.KVApp->FullPathBaseName(), Q(env.Raiz()) + "/" + QString::fromStdString(c.base));
    app.EstoyActivo();
    EXPECT_TRUE(fs::is_regular_file(env.Raiz() / c.act));
    app.Log("x");
    EXPECT_TRUE(fs::is_regular_file(env.Raiz() / c.log));
    EXPECT_FALSE(fs::exists(env.Raiz() / c.ini)) << "the settings file name is only offered";
  }
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(ModuloTest, IniFileNameGuardaLoQueSeLeEscribe) {
  TAplicacion app;
  app.setIniFileName("/otro/lugar.ini");
  EXPECT_EQ(app.IniFileName(), "/otro/lugar.ini");
  EXPECT_EQ(app.property("IniFileName").toString(), "/otro/lugar.ini");
}

TEST_F(ModuloTest, LatidoGuardaUnaLineaConLaUltimaHora) {
  const fs::path act = env.Raiz() / "a/Cambiolo.act";
  {
    TAplicacion app;
    app.FijarReloj(reloj);
    app.EstoyActivo();
    EXPECT_EQ(LeerTodo(act), Marca(u"05/03/24 14:07:09") + " \r\n");
    reloj->momento = {2025, 12, 31, 23, 59, 58};
    app.EstoyActivo();
    EXPECT_EQ(LeerTodo(act), Marca(u"31/12/25 23:59:58") + " \r\n");
  }
  EXPECT_FALSE(fs::exists(act)) << "the heartbeat goes with the module";
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(ModuloTest, DestruccionBorraSoloElLatido) {
  const fs::path act = env.Raiz() / "a/Cambiolo.act";
  const fs::path ini = env.Raiz() / "a/Cambiolo.ini";
  EscribirTodo(ini, "[CONFIG]\r\n");

  // Without a heartbeat there is nothing to delete and nothing to report.
  { TAplicacion app; }
  EXPECT_TRUE(fs::exists(ini));

  // One left by a run that ended abnormally goes at the next orderly end.
  EscribirTodo(act, "viejo\r\n");
  { TAplicacion app; }
  EXPECT_FALSE(fs::exists(act));

  // One that cannot be deleted stays, silently.
  fs::create_directory(act);
  { TAplicacion app; }
  EXPECT_TRUE(fs::is_directory(act));
  EXPECT_TRUE(fs::exists(ini));
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(ModuloTest, LatidoPerdidoSinAviso) {
  const fs::path programa = Programa("no-existe/Cambiolo.exe", false);
  {
    TAplicacion app;
    EXPECT_NO_THROW(app.EstoyActivo());
  }
  EXPECT_FALSE(fs::exists(programa.parent_path()));
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(ModuloTest, DescripcionDelModulo) {
  TAplicacion app;
  EXPECT_EQ(app.objectName(), "Aplicacion");
  EXPECT_EQ(app.Nombre(), "Cambiolo");
  // The creation steps ran after the program's name was in place.
  EXPECT_EQ(app.Registry.Raiz(), u"Software\\korvex\\Cambiolo");
  EXPECT_EQ(app.findChild<TKVApp*>("KVApp"), app.KVApp);
  EXPECT_TRUE(app.appFrameController->FrameVisible);
  EXPECT_TRUE(app.appFrameController->FrameHotTrack);

  QStringList componentes;
  for (QObject* hijo : app.children()) componentes << hijo->objectName();
  EXPECT_EQ(componentes, QStringList({"dlgSiNo", "dlgOk", "dlgErrorOk", "dlgErrorSiNo", "dlg",
                                      "appFrameController", "KVApp", "imBanderas", "dlgError"}));

  // The reusable module alone keeps its own name, and its store follows it.
  TKVAplicacion base;
  EXPECT_EQ(base.Nombre(), "KVAplicacion");
  EXPECT_EQ(base.Registry.Raiz(), u"Software\\korvex\\KVAplicacion");
  EXPECT_EQ(TKVApp(nullptr).AppName(), QStringLiteral("<Nombre de la aplicación>"));
  EXPECT_TRUE(reportes.isEmpty());
}

TEST_F(ModuloTest, BanderasDeLosRecursosDelPrograma) {
  TAplicacion app;
  const TListaImagenes& lista = *app.imBanderas;
  ASSERT_EQ(lista.Count(), 34);
  for (int k = 0; k < lista.Count(); ++k) {
    SCOPED_TRACE(k);
    const QImage original(QStringLiteral(":/recursos/rptLogo%1").arg(k));
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(lista.Imagen(k).size(), QSize(65, 55));
    EXPECT_EQ(lista.Imagen(k).format(), QImage::Format_ARGB32);
    EXPECT_EQ(lista.Imagen(k), original.convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_EQ(lista.Pixmap(33).size(), QSize(65, 55));
}

TEST_F(ModuloTest, BanderasSinHuecos) {
  const fs::path carpeta = env.Raiz() / "logos";
  fs::create_directories(carpeta);
  auto dibujar = [&](const std::string& nombre, QColor color, QSize tamano = {65, 55}) {
    QImage img(tamano, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(Q(carpeta / nombre), "PNG"));
  };
  dibujar("rptLogo0", Qt::red);
  dibujar("RPTLOGO1", Qt::green);  // names match without regard to case
  // 2 is missing.
  EscribirTodo(carpeta / "rptLogo3", "no es un PNG");
  dibujar("rptLogo4", Qt::blue, {64, 55});  // not the list's size
  dibujar("rptLogo05", Qt::black);          // not the name "rptLogo5"
  dibujar("rptlogo6", Qt::yellow);
  dibujar("rptLogo40", Qt::cyan);
  dibujar("rptLogo41", Qt::magenta);  // past the last try

  TListaImagenes lista(65, 55, nullptr);
  for (int vez = 0; vez < 2; ++vez) {  // refilling starts from an empty list
    lista.Llenar(Q(carpeta), "rptLogo", 40);
    ASSERT_EQ(lista.Count(), 4);
    EXPECT_EQ(lista.Imagen(0).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(lista.Imagen(1).pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(lista.Imagen(2).pixelColor(10, 10), QColor(Qt::yellow));
    EXPECT_EQ(lista.Imagen(3).pixelColor(10, 10), QColor(Qt::cyan));
  }
}

TEST(ErroresTest, FallosQueEscapanSeReportanYNoSiguen) {
  QStringList reportes;
  const ReportadorErrores anterior =
      FijarReportadorErrores([&](const QString& m) { reportes.append(m); });
  bool despues = false;
  EXPECT_NO_THROW(EjecutarReportando([] { throw plataforma::Error("Falló la creación"); }));
  EXPECT_NO_THROW(EjecutarReportando([] { throw 42; }));
  // A failure that quotes outside text is shown without its control characters and cut.
  EjecutarReportando(
      [] { throw plataforma::Error("l\xC3\xADnea\r\n\x1b[2J" + std::string(5000, 'x')); });
  EjecutarReportando([&] { despues = true; });
  FijarReportadorErrores(anterior);
  const QString citado = QStringLiteral("línea\uFFFD\uFFFD\uFFFD[2J") +
                         QString(plataforma::kMaximoFallo - 11, QLatin1Char('x')) +
                         QStringLiteral("…");
  EXPECT_EQ(reportes,
            QStringList({QStringLiteral("Falló la creación"), "Unknown exception", citado}));
  EXPECT_TRUE(despues);
}
