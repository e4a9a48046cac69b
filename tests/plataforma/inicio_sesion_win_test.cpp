// The Run key value on the real registry (Wine's, in the build's own prefix): the path
// quoted, read back as there, and gone when turned off. A name of the test's own, so
// that a real "cambiolo" value is never touched.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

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

// Windows' start-up list: an odd first byte of the program's binary value is the user's
// "off", whatever the Run value says; any other record, or none, is no "off".
TEST(InicioSesionWin, ApagadoEnLaListaDeInicioDelSistema) {
  const plataforma::ProgramaInicio p{u"cambiolo-prueba", u"Cambiolo", u"", u"C:\\cambiolo.exe"};
  const wchar_t* clave =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
  const wchar_t* nombre = L"cambiolo-prueba";
  const struct {
    const char* caso;
    DWORD tipo;
    std::string datos;
    bool apagado;
  } casos[] = {
      {"02: on", REG_BINARY, std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12), false},
      {"03: off", REG_BINARY, std::string("\x03\0\0\0\x11\x22\x33\x44\0\0\0\0", 12), true},
      {"06: on", REG_BINARY, std::string("\x06\0\0\0", 4), false},
      {"07: off", REG_BINARY, std::string("\x07", 1), true},
      {"empty", REG_BINARY, std::string(), false},
      {"a number", REG_DWORD, std::string("\x03\0\0\0", 4), false},
  };
  EXPECT_FALSE(plataforma::InicioApagadoEnElSistema(p)) << "no record";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, clave, nombre, c.tipo, c.datos.data(),
                              static_cast<DWORD>(c.datos.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(plataforma::InicioApagadoEnElSistema(p), c.apagado);
    // The bytes' rule alone: a record of another type is no record Explorer wrote.
    if (c.tipo == REG_BINARY) {
      EXPECT_EQ(plataforma::AprobacionApagada(c.datos), c.apagado);
    }
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, clave, nombre);
}

}  // namespace
