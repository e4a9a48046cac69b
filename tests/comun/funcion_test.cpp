// File helpers and formatting as every system gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"
#include "plataforma/archivos.h"

using comun::FormatearFechaHora;
using comun::FormatoPrograma;
using comun::LeerArchivo;
using comun::RutaConExtension;
using comun::ValoresFormato;

namespace {

TEST(LeerArchivo, DevuelveLosBytesTalCual) {
  EntornoTemporal e;
  EscribirTodo(e.Raiz() / "vacio", "");
  EXPECT_EQ(LeerArchivo((e.Raiz() / "vacio").u16string()), "");
  using namespace std::string_literals;
  // The s suffix keeps the zero byte and what follows it; a plain literal would end there. The
  // byte order mark, the mixed line ends and the 0xFF show any decoding or clean-up, and the long
  // tail shows a read that stops early.
  const std::string raro = "\xEF\xBB\xBFuno\ndos\r\n\0tres\xFF"s + std::string(100000, 'x');
  EscribirTodo(e.Raiz() / "raro", raro);
  EXPECT_EQ(LeerArchivo((e.Raiz() / "raro").u16string()), raro);
}

TEST(RutaConExtension, SoloLaUltimaExtensionDelNombre) {
  const std::u16string s(1, plataforma::kSeparador);
  EXPECT_EQ(RutaConExtension(s + u"a" + s + u"Cambiolo.exe", u".act"),
            s + u"a" + s + u"Cambiolo.act");
  EXPECT_EQ(RutaConExtension(s + u"a" + s + u"my.prog.exe", u".ini"),
            s + u"a" + s + u"my.prog.ini");
  // The dot in the folder "a.b" is not an extension: a name without one gets the new extension
  // added.
  EXPECT_EQ(RutaConExtension(s + u"a.b" + s + u"Cambiolo", u".log"),
            s + u"a.b" + s + u"Cambiolo.log");
}

TEST(FormatearFechaHora, PatronesDelDiarioYDelRegistro) {
  const plataforma::FechaHora m{2024, 3, 5, 14, 7, 9};
  // The separators depend on the system's settings, so the expected texts are built from the
  // values in force. The same "mm" gives the month, 03, after "dd" and the minutes, 07, after
  // "hh".
  const ValoresFormato f = FormatoPrograma();
  const std::u16string fecha{f.separadorFecha}, hora{f.separadorHora};
  EXPECT_EQ(FormatearFechaHora(u"dd/mm hh:mm", m), u"05" + fecha + u"03 14" + hora + u"07");
  EXPECT_EQ(FormatearFechaHora(u"dd/mm/yy hh:mm:ss ", m),
            u"05" + fecha + u"03" + fecha + u"24 14" + hora + u"07" + hora + u"09 ");
}

}  // namespace
