#include <gtest/gtest.h>

#include <filesystem>

#include "entorno.h"
#include "errores.h"
#include "registro.h"
#include "registro_formato.h"
#include "texto.h"
#include "valores_registro.h"

namespace fs = std::filesystem;
using plataforma::AlmacenRegistro;
using plataforma::ClaveRegistro;
using plataforma::Colmena;
using plataforma::ErrorRegistro;
using plataforma::TipoValor;
using plataforma::ValorRegistro;

namespace {

const std::string kCabecera = "Windows Registry Editor Version 5.00\n\n";

class Registro : public ::testing::Test {
 protected:
  fs::path Archivo() const { return entorno.Config() / "korvex/registry/HKEY_CURRENT_USER.reg"; }
  ClaveRegistro Crear(std::u16string_view ruta) {
    auto c = ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, true);
    if (!c) throw std::runtime_error("key not created");
    return *c;
  }
  std::optional<ClaveRegistro> AbrirExistente(std::u16string_view ruta) {
    return ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, false);
  }

  EntornoTemporal entorno;
};

TEST_F(Registro, RutaDeLaColmenaSigueLasReglasXdg) {
  const std::string config = entorno.Config().string();
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)),
            config + "/korvex/registry/HKEY_CURRENT_USER.reg");
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuariosPorDefecto)),
            config + "/korvex/registry/HKEY_USERS.DEFAULT.reg");

  const std::string enHome =
      entorno.Home().string() + "/.config/korvex/registry/HKEY_CURRENT_USER.reg";
  entorno.Fijar("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)), enHome);
  entorno.Fijar("XDG_CONFIG_HOME", "relativa/config");  // ignored, as the XDG rules say
  EXPECT_EQ(plataforma::Utf8(plataforma::RutaColmena(Colmena::UsuarioActual)), enHome);
}

TEST_F(Registro, CrearClaveLaDejaEnElArchivoAunqueEsteVacia) {
  EXPECT_FALSE(AbrirExistente(u"\\Software\\korvex"));
  EXPECT_FALSE(fs::exists(Archivo())) << "opening without creating must not write";

  // The folders korvex/registry do not exist yet.
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"\\Software\\korvex", true);
  ASSERT_TRUE(clave);
  EXPECT_EQ(LeerTodo(Archivo()), kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\n");

  EXPECT_TRUE(AbrirExistente(u"SOFTWARE\\KORVEX")) << "key paths ignore case";
  EXPECT_TRUE(AbrirExistente(u"Software")) << "a key's parents exist with it";
  EXPECT_FALSE(AbrirExistente(u"Software\\korv"));
  EXPECT_FALSE(AbrirExistente(u"Software\\\\korvex"));

  // Opening it again with `crear` leaves the file as it was: the first spelling stays.
  Crear(u"software\\KORVEX");
  EXPECT_EQ(LeerTodo(Archivo()), kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\n");
}

TEST_F(Registro, CadaTipoVuelveIgualDesdeElArchivo) {
  const auto casos = CasosDeCadaTipo();
  auto clave = Crear(u"Software\\korvex\\Tipos");
  for (const auto& [nombre, valor] : casos) clave.Escribir(nombre, valor);

  auto otra = AbrirExistente(u"Software\\korvex\\Tipos");
  ASSERT_TRUE(otra);
  for (const auto& [nombre, valor] : casos) {
    SCOPED_TRACE(plataforma::Utf8(nombre));
    EXPECT_EQ(otra->Leer(nombre), valor);
  }

  // Readable by hand, in the lines registry exports use.
  const std::string texto = LeerTodo(Archivo());
  EXPECT_NE(texto.find("\n\"Texto\"=\"comillas \\\" y barra \\\\ al final\\\\\"\n"),
            std::string::npos);
  EXPECT_NE(texto.find("\n\"Unicode\"=\"dólar € 😀\"\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"Dword\"=dword:ffffffff\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"Qword\"=hex(b):08,07,06,05,04,03,02,01\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"Expandible\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,6b,00,6f,"
                       "00,72,\\\n  00,76,00,65,00,78,00,00,00\n"),
            std::string::npos);
  EXPECT_NE(texto.find("\n\"Lista\"=hex(7):75,00,6e,00,6f,00,00,00,"), std::string::npos);
  EXPECT_NE(texto.find("\n@=\"valor por defecto\"\n"), std::string::npos);
  EXPECT_NE(texto.find("\n\"nombre \\\"raro\\\" \\\\ [x]\"=dword:0000001a\n"), std::string::npos);
  for (size_t ini = 0, fin; ini < texto.size(); ini = fin + 1) {
    fin = texto.find('\n', ini);
    EXPECT_LE(fin - ini, 80u) << "long hex data is wrapped: " << texto.substr(ini, fin - ini);
  }
}

TEST_F(Registro, UnArchivoEditadoAManoSeVeAlAbrirDeNuevo) {
  auto clave = Crear(u"Software\\korvex");
  clave.EscribirTexto(u"Primero", u"1");

  // An editor saves it with CRLF, a byte-order mark, a comment and a value that goes on
  // over several lines.
  std::string texto = LeerTodo(Archivo());
  texto +=
      "[HKEY_CURRENT_USER\\Software\\korvex]\n"
      "; added by hand\n"
      "\"Nuevo\"=\"a mano\"\n"
      "\"Largo\"=HEX:01,02,\\\n"
      "   03 , 4\n";
  std::string crlf = "\xEF\xBB\xBF";
  for (char c : texto) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EscribirTodo(Archivo(), crlf);

  auto otra = AbrirExistente(u"Software\\korvex");
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->LeerTexto(u"nuevo"), u"a mano");
  EXPECT_EQ(otra->LeerTexto(u"Primero"), u"1");
  EXPECT_EQ(otra->Leer(u"Largo"), Binario("\x01\x02\x03\x04"));
  EXPECT_EQ(clave.LeerTexto(u"Nuevo"), u"a mano") << "a key already open sees it too";
}

TEST_F(Registro, UnaEscrituraConservaLoEscritoDesdeQueSeAbrioLaClave) {
  auto primera = Crear(u"Software\\korvex");
  auto segunda = Crear(u"Software\\korvex");
  segunda.EscribirTexto(u"DeLaSegunda", u"2");
  EscribirTodo(Archivo(), LeerTodo(Archivo()) + "[HKEY_CURRENT_USER\\Otra]\n\"Mano\"=dword:7\n");
  primera.EscribirTexto(u"DeLaPrimera", u"1");

  auto clave = AbrirExistente(u"Software\\korvex");
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"DeLaSegunda"), u"2");
  EXPECT_EQ(clave->LeerTexto(u"DeLaPrimera"), u"1");
  auto otra = AbrirExistente(u"Otra");
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->Leer(u"Mano"), Numero(TipoValor::Dword, 7));
}

TEST_F(Registro, NombresSinCasoConservanLaPrimeraGrafia) {
  auto clave = Crear(u"Software\\korvex");
  clave.EscribirTexto(u"Valor", u"1");
  clave.EscribirTexto(u"VALOR", u"2");
  EXPECT_EQ(clave.LeerTexto(u"valor"), u"2");
  EXPECT_EQ(LeerTodo(Archivo()),
            kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Valor\"=\"2\"\n\n");

  EXPECT_TRUE(clave.Borrar(u"vAlOr"));
  EXPECT_FALSE(clave.Borrar(u"Valor")) << "already gone";
  EXPECT_EQ(clave.Leer(u"Valor"), std::nullopt);
}

TEST_F(Registro, SinCarpetaPosibleNoHayClave) {
  // Root ignores permission bits, so a file stands where a folder must be created.
  EscribirTodo(entorno.Config() / "korvex", "not a folder");
  EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"\\Software\\korvex", true));
  EXPECT_FALSE(AbrirExistente(u"\\Software\\korvex"));

  // The hive's root always exists, but writing to it must fail loudly.
  auto raiz = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"", true);
  ASSERT_TRUE(raiz);
  EXPECT_THROW(raiz->EscribirTexto(u"x", u"y"), ErrorRegistro);
  EXPECT_FALSE(raiz->Borrar(u"x"));

  AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  EXPECT_THROW(almacen.EscribirEntero(u"Main", u"Left", 10), ErrorRegistro);
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Left", -1), -1);
}

TEST_F(Registro, UnaColmenaIlegibleNuncaSeSobrescribe) {
  auto previa = Crear(u"Software\\korvex");
  const std::vector<std::string> ilegibles = {
      "just some notes\n",
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\korvex]\n",
      kCabecera + "\"Suelto\"=\"before any key\"\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Raro\"=hex(5):01,00,00,00\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Corto\"=hex:01,\\\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Mal\"=dword:123456789\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Abierto\"=\"no end\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"Latin1\"=\"d\xF3lar\"\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex\n",
      // A lone CR stays inside a line, but no name the file writes can hold one.
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex\\a\rb]\n",
      kCabecera + "[HKEY_CURRENT_USER\\Software\\korvex]\n\"a\rb\"=\"1\"\n",
  };
  for (const auto& contenido : ilegibles) {
    SCOPED_TRACE(contenido);
    EscribirTodo(Archivo(), contenido);
    EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true));
    EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\Nueva", true));
    EXPECT_THROW(previa.EscribirTexto(u"x", u"y"), ErrorRegistro);
    EXPECT_FALSE(previa.Borrar(u"Raro"));
    EXPECT_THROW(previa.Leer(u"x"), ErrorRegistro);
    EXPECT_EQ(LeerTodo(Archivo()), contenido);
  }

  fs::remove(Archivo());
  fs::create_directory(Archivo());
  EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", true));
  EXPECT_TRUE(fs::is_directory(Archivo()));
}

TEST(FormatoColmena, LeeLasTresCodificacionesDelMismoModo) {
  const std::u16string texto =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Control Panel\\International]\r\n"
      u"\"sDecimal\"=\".\"\r\n"
      u"@=\"dólar\"\r\n\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : texto) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string utf8 = plataforma::Utf8(texto);
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, utf16}) {
    auto c = plataforma::AnalizarColmena(bytes);
    ASSERT_EQ(c.secciones.size(), 1u);
    EXPECT_EQ(c.secciones[0].ruta, u"HKEY_CURRENT_USER\\Control Panel\\International");
    ASSERT_EQ(c.secciones[0].valores.size(), 2u);
    EXPECT_EQ(c.secciones[0].valores[0].valor, Texto(u"."));
    EXPECT_EQ(c.secciones[0].valores[1].nombre, u"");
    EXPECT_EQ(c.secciones[0].valores[1].valor, Texto(u"dólar"));
  }
  EXPECT_TRUE(plataforma::AnalizarColmena("").secciones.empty());
  EXPECT_THROW(plataforma::AnalizarColmena("\xFF\xFE\x41"), ErrorRegistro);
}

TEST(FormatoColmena, EscribirLoLeidoNoCambiaNada) {
  // Sections repeated, names that differ in case, sections that only name a parent.
  const std::string entrada =
      kCabecera +
      "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\n"
      "[HKEY_CURRENT_USER\\B\\C]\n\"y\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\n"
      "[hkey_current_user\\a]\n\"X\"=\"2\"\n\"z\"=hex(1):0a,00,00,00\n\n";
  auto leido = plataforma::AnalizarColmena(entrada);
  ASSERT_EQ(leido.secciones.size(), 2u);
  ASSERT_EQ(leido.secciones[0].valores.size(), 2u);
  EXPECT_EQ(leido.secciones[0].valores[0].nombre, u"x");
  EXPECT_EQ(leido.secciones[0].valores[0].valor, Texto(u"2"));
  EXPECT_EQ(leido.secciones[0].valores[1].valor, Texto(u"\n"));
  EXPECT_EQ(leido.secciones[1].valores[0].valor, Lista({u"a", u"b"}));
  EXPECT_TRUE(leido.Existe(u"HKEY_CURRENT_USER\\b"));
  EXPECT_FALSE(leido.Existe(u"HKEY_CURRENT_USER\\B\\"));

  const std::string escrito = plataforma::SerializarColmena(leido);
  EXPECT_EQ(plataforma::SerializarColmena(plataforma::AnalizarColmena(escrito)), escrito);
}

}  // namespace
