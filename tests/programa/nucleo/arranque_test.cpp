// How a failure that ends the start is told, on both systems.
#include "programa/nucleo/Arranque.h"

#include <gtest/gtest.h>

#include <string>

#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"

namespace pn = programa::nucleo;

namespace {

std::string U8(const std::u16string& t) {
  return plataforma::Utf8(t);
}

// The start asks the application store, before the set-up, whether to write the
// regional settings: yes unless the user unticked it.
TEST(AjustarRegional, LoDiceElAlmacenDeLaAplicacion) {
  EntornoTemporal entorno;
  EXPECT_TRUE(pn::AjustarRegionalAlIniciar(u"Cambiolo")) << "nothing stored";
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  almacen.EscribirEntero(u"", u"AjustarRegional", 0);
  EXPECT_FALSE(pn::AjustarRegionalAlIniciar(u"Cambiolo"));
  EXPECT_TRUE(pn::AjustarRegionalAlIniciar(u"Otro")) << "another program's store";
  almacen.EscribirEntero(u"", u"AjustarRegional", 1);
  EXPECT_TRUE(pn::AjustarRegionalAlIniciar(u"Cambiolo"));
}

TEST(FalloDeArranque, NombraLaColmenaYLaLineaQueFallan) {
  const std::u16string motivo = u"No pudo establecerse el punto decimal";
  plataforma::FalloColmena escritura{u"/c/HKEY_USERS.DEFAULT.reg", false, 0, u""};
  plataforma::FalloColmena entera{u"/c/HKEY_CURRENT_USER.reg", true, 0, u""};
  plataforma::FalloColmena linea{u"/c/HKEY_CURRENT_USER.reg", true, 4,
                                 u"\"Status2\"=\"a\tb\rc" + std::u16string(300, u'x')};
  EXPECT_EQ(U8(pn::MensajeFalloDeCarga(motivo, std::nullopt)), U8(motivo));
  EXPECT_EQ(
      U8(pn::MensajeFalloDeCarga(motivo, escritura)),
      "No pudo establecerse el punto decimal\nNo se puede escribir /c/HKEY_USERS.DEFAULT.reg");
  EXPECT_EQ(U8(pn::MensajeFalloDeCarga(motivo, entera)),
            "No pudo establecerse el punto decimal\nNo se puede leer /c/HKEY_CURRENT_USER.reg");
  // The quoted line: a tab as a blank, a lone CR made visible, cut with "…".
  const std::string m = U8(pn::MensajeFalloDeCarga(motivo, linea));
  EXPECT_EQ(m.rfind("No pudo establecerse el punto decimal\nNo se puede leer "
                    "/c/HKEY_CURRENT_USER.reg, línea 4: \"Status2\"=\"a b\xEF\xBF\xBD"
                    "c",
                    0),
            0u)
      << m;
  EXPECT_EQ(m.substr(m.size() - 3), "…");
}

TEST(FalloDeArranque, UnaSolaLineaDeErrores) {
  EXPECT_EQ(U8(pn::LineaFalloDeArranque(u"uno\ndos\tcon\x1b[2J")), "Cambiolo: uno — dos con [2J\n");
  EXPECT_EQ(U8(pn::LineaFalloDeArranque(u"")), "Cambiolo: \n");
}

}  // namespace
