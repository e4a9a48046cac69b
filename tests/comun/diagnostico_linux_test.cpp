// The diagnostic switch over the emulated registry's files.
#include <gtest/gtest.h>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"

using comun::DiagnosticoActivo;

namespace {

TEST(Diagnostico, SinRegistroPosibleEstaApagado) {
  EntornoTemporal entorno;
  // Root ignores permission bits, so a file stands where the registry folder must be.
  EscribirTodo(entorno.Config() / "korvex", "");
  EXPECT_FALSE(DiagnosticoActivo());
}

}  // namespace
