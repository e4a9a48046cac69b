// The Run key value on the real registry (Wine's, in the build's own prefix): the path
// quoted, read back as there, and gone when turned off. A name of the test's own, so
// that a real "cambiolo" value is never touched.
#include <gtest/gtest.h>

#include "plataforma/inicio_sesion.h"
#include "plataforma/registro.h"

namespace {

TEST(InicioSesionWin, ElValorDeRunCitaLaRutaYSeQuita) {
  const plataforma::ProgramaInicio p{u"cambiolo-prueba", u"Cambiolo", u"",
                                     u"C:\\Program Files\\Cambiolo\\cambiolo.exe"};
  plataforma::FijarInicioConSesion(p, false);
  EXPECT_TRUE(plataforma::InicioSesionDisponible());
  EXPECT_FALSE(plataforma::IniciaConSesion(p));
  EXPECT_EQ(plataforma::UbicacionInicioSesion(p),
            u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\"
            u"cambiolo-prueba");

  plataforma::FijarInicioConSesion(p, true);
  EXPECT_TRUE(plataforma::IniciaConSesion(p));
  const auto clave =
      plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                       u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", false);
  ASSERT_TRUE(clave.has_value());
  EXPECT_EQ(clave->LeerTexto(u"cambiolo-prueba"), u"\"C:\\Program Files\\Cambiolo\\cambiolo.exe\"");

  plataforma::FijarInicioConSesion(p, false);
  EXPECT_FALSE(plataforma::IniciaConSesion(p));
  EXPECT_FALSE(clave->Leer(u"cambiolo-prueba").has_value());
  EXPECT_NO_THROW(plataforma::FijarInicioConSesion(p, false)) << "already off";
}

}  // namespace
