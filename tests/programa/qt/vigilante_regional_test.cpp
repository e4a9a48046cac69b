// A change of the user's regional settings made while the program runs reaches its
// date and time texts; the program's own writes to the same hive do not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "comun/Defines_u.h"
#include "entorno.h"
#include "plataforma/regional.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"
#include "programa/qt/VigilanteRegional.h"

using comun::FormatoPrograma;
using comun::TomarFormatoRegional;

namespace {

using namespace plataforma;

bool EsperarSeparadorHora(char16_t esperado) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (FormatoPrograma().separadorHora == esperado) return true;
  }
  return false;
}

// Runs `cambio` and waits until the watcher has looked at the hive because of it.
bool EsperarRevision(TVigilanteRegional& vigilante, const std::function<void()>& cambio) {
  bool revisado = false;
  auto conexion = QObject::connect(&vigilante, &TVigilanteRegional::Revisado,
                                   [&revisado](bool) { revisado = true; });
  cambio();
  QElapsedTimer t;
  t.start();
  while (!revisado && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QObject::disconnect(conexion);
  return revisado;
}

class VigilanteRegional : public ::testing::Test {
 protected:
  void TearDown() override {
    // Later tests find the formatting values of the C locale, not this test's hive.
    std::filesystem::remove_all(entorno.Config());
    TomarFormatoRegional();
  }
  EntornoTemporal entorno;
};

TEST_F(VigilanteRegional, TomaLosValoresNuevosCuandoCambiaLaColmena) {
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSTime, u":"), 0);
  TomarFormatoRegional();
  ASSERT_EQ(FormatoPrograma().separadorHora, u':');

  TVigilanteRegional vigilante;
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSTime, u"."), 0);
  EXPECT_TRUE(EsperarSeparadorHora(u'.'));
  // Still watched after the hive file was replaced.
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSTime, u"-"), 0);
  EXPECT_TRUE(EsperarSeparadorHora(u'-'));
}

TEST_F(VigilanteRegional, OtrasEscriturasDeLaColmenaNoCambianElFormato) {
  // As at a start: the run takes the user's separators, then its set-up writes its own.
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSTime, u"h"), 0);
  TomarFormatoRegional();
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSTime, u"."), 0);
  TVigilanteRegional vigilante;
  const std::filesystem::path colmena = Utf8(RutaColmena(Colmena::UsuarioActual));
  std::string guardada;

  const struct {
    const char* que;
    std::function<void()> cambio;
  } casos[] = {
      {"a value of another key (the diagnostic switch, the window position)",
       [] {
         auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true);
         ASSERT_TRUE(clave);
         clave->EscribirTexto(u"Status2", u"x");
       }},
      // This program no longer writes a value that is there already; another may.
      {"the hive written again with the same values",
       [&] { EscribirTodo(colmena, LeerTodo(colmena)); }},
      {"the system default's hive",
       [] { ASSERT_NE(SetLocaleInfoW(GetSystemDefaultLCID(), kLocaleSTime, u"-"), 0); }},
      // Taking the values now would fall back to the C library's for all of them.
      {"the hive half-way through a hand edit",
       [&] {
         guardada = LeerTodo(colmena);
         EscribirTodo(colmena, guardada + "\"sTime\"=\"");
       }},
      {"the hand edit undone", [&] { EscribirTodo(colmena, guardada); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    ASSERT_TRUE(EsperarRevision(vigilante, c.cambio));
    EXPECT_EQ(FormatoPrograma().separadorHora, u'h')
        << "the run keeps the separator it started with";
  }

  // A real change of the user's settings is still taken, with every value as it is now.
  ASSERT_NE(SetLocaleInfoW(GetUserDefaultLCID(), kLocaleSDate, u"-"), 0);
  EXPECT_TRUE(EsperarSeparadorHora(u'.'));
  EXPECT_EQ(FormatoPrograma().separadorFecha, u'-');
}

}  // namespace
