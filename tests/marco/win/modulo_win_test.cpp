// The Windows program's module: its store's root, and the heartbeat and the log beside
// the program file, the heartbeat gone with the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dobles.h"
#include "entorno.h"
#include "marco/nucleo/ArchivosModulo.h"
#include "marco/win/AplicacionWin.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;

TEST(ModuloWinTest, ArchivosJuntoAlProgramaYLatidoQueSeVaConElModulo) {
  EntornoTemporal env;
  fs::create_directories(env.Raiz() / "a");
  const fs::path programa = (env.Raiz() / "a" / "Cambiolo.exe").make_preferred();
  plataforma::EstablecerRutaPrograma(plataforma::DesdeUtf8(programa.string()));
  const fs::path act = fs::path(programa).replace_extension(".act");
  const fs::path log = fs::path(programa).replace_extension(".log");
  {
    TAplicacionWin app(u"Cambiolo");
    EXPECT_EQ(app.Registry.Raiz(), u"Software\\korvex\\Cambiolo");
    EXPECT_EQ(app.IniFileName,
              plataforma::DesdeUtf8(fs::path(programa).replace_extension(".ini").string()));
    const plataforma::FechaHora momento{2024, 3, 5, 14, 7, 9};
    app.FijarReloj(std::make_shared<RelojFijo>(momento));
    app.EstoyActivo();
    app.Log(u"abc");
    // The module's clock, and the lines as the Qt module writes them.
    const std::u16string marca = marco::nucleo::MarcaDeTiempo(momento);
    EXPECT_EQ(LeerTodo(act), plataforma::AAnsi(marca + u"\r\n"));
    EXPECT_EQ(LeerTodo(log), plataforma::AAnsi(marca + u" abc\r\n"));
  }
  EXPECT_FALSE(fs::exists(act)) << "the heartbeat goes with the module";
  EXPECT_TRUE(fs::exists(log)) << "the log stays";
  EXPECT_FALSE(fs::exists(fs::path(programa).replace_extension(".ini")))
      << "the settings file name is only offered";
  plataforma::EstablecerRutaPrograma(u"");
}
