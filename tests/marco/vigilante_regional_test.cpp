// A change of the user's regional settings made while the program runs reaches its
// date and time texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Defines_u.h"
#include "VigilanteRegional.h"
#include "entorno.h"
#include "regional.h"

namespace {

bool EsperarSeparadorHora(char16_t esperado) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (FormatoPrograma().separadorHora == esperado) return true;
  }
  return false;
}

TEST(VigilanteRegional, TomaLosValoresNuevosCuandoCambiaLaColmena) {
  EntornoTemporal e;
  using namespace plataforma;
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

}  // namespace
