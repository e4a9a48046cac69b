// What the preferences dialog says when its values cannot be kept: the store cannot be
// written, or the session entry cannot be made. The failure's own words follow the
// dialog's sentence, made fit to show.
#include <gtest/gtest.h>

#include <filesystem>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::presentacion::ModeloPreferencias;
using cotizador::nucleo::presentacion::OpcionesPreferencias;

namespace {

bool TieneControles(const std::u16string& texto) {
  for (char16_t c : texto)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

TEST(ModeloPreferenciasFallos, UnAlmacenQueNoSePuedeEscribirSeDice) {
  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  ModeloPreferencias m(almacen, {});
  m.campos.minutos = 5;
  // A folder where the hive's file goes: it cannot be replaced.
  std::filesystem::create_directories(
      std::filesystem::path(plataforma::RutaColmena(plataforma::Colmena::UsuarioActual)));
  const auto error = m.Aceptar();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->campo, std::nullopt);
  EXPECT_EQ(error->texto.rfind(u"No se pudieron guardar las preferencias: ", 0), 0u);
  EXPECT_GT(error->texto.size(),
            std::u16string(u"No se pudieron guardar las preferencias: ").size());
}

TEST(ModeloPreferenciasFallos, UnaEntradaDeInicioQueNoSePuedeHacerSeDiceYLoDemasSeGuarda) {
  EntornoTemporal entorno;
  // A line break in the folder's name, which the failure quotes, and a file where the
  // autostart folder goes.
  const std::filesystem::path config = entorno.Raiz() / "con\nsalto";
  entorno.Fijar("XDG_CONFIG_HOME", config.string());
  std::filesystem::create_directories(config);
  EscribirTodo(config / "autostart", "");
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  const plataforma::ProgramaInicio programa{u"cambiolo", u"Cambiolo", u"Cotización",
                                            u"/opt/cambiolo"};
  ModeloPreferencias m(almacen, OpcionesPreferencias{false, programa});
  m.campos.inicioSesion = true;
  m.campos.minutos = 5;
  const auto error = m.Aceptar();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->texto.rfind(u"No se pudo cambiar el inicio con la sesión: ", 0), 0u);
  EXPECT_FALSE(TieneControles(error->texto)) << "the path's line break is not shown as one";
  EXPECT_NE(error->texto.find(u"con\uFFFDsalto"), std::u16string::npos)
      << plataforma::Utf8(error->texto);
  EXPECT_FALSE(plataforma::IniciaConSesion(programa));
  EXPECT_EQ(cotizador::nucleo::LeerMinutosRefresco(almacen), 5) << "the rest is kept all the same";
}

}  // namespace
