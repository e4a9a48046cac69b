// The command line's questions as both entries read and answer them.
#include "programa/nucleo/Opciones.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entorno.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"
#include "version_cambiolo.h"

namespace pn = programa::nucleo;

namespace {

pn::LineaDeOrdenes Leer(std::vector<std::string> palabras, pn::Sistema sistema) {
  palabras.insert(palabras.begin(), "cambiolo");
  std::vector<const char*> argv;
  for (const std::string& p : palabras) argv.push_back(p.c_str());
  return pn::LeerLineaDeOrdenes(static_cast<int>(argv.size()), argv.data(), sistema);
}

TEST(LineaDeOrdenes, LaPrimeraPreguntaDecideYUnaOpcionAjenaLaHaceDesconocida) {
  using pn::Orden;
  using pn::Sistema;
  const struct {
    std::vector<std::string> palabras;
    Sistema sistema;
    Orden orden;
    const char* desconocida;
  } casos[] = {
      {{}, Sistema::Linux, Orden::Programa, ""},
      {{"palabra", "-"}, Sistema::Linux, Orden::Programa, ""},
      {{"--help"}, Sistema::Windows, Orden::Ayuda, ""},
      {{"-h", "--version"}, Sistema::Linux, Orden::Ayuda, ""},
      {{"--version", "--help"}, Sistema::Windows, Orden::Version, ""},
      {{"--estado=json"}, Sistema::Windows, Orden::Estado, ""},
      {{"--help", "--nada"}, Sistema::Linux, Orden::Desconocida, "--nada"},
      {{"--", "--nada"}, Sistema::Linux, Orden::Programa, ""},
      // The toolkit's options, with their values, on Linux only: Windows has no toolkit.
      {{"-platform", "offscreen", "--version"}, Sistema::Linux, Orden::Version, ""},
      {{"--style=fusion"}, Sistema::Linux, Orden::Programa, ""},
      {{"-platform", "offscreen"}, Sistema::Windows, Orden::Desconocida, "-platform"},
      {{"-sync"}, Sistema::Windows, Orden::Desconocida, "-sync"},
  };
  for (const auto& c : casos) {
    std::string nombre;
    for (const auto& p : c.palabras) nombre += p + " ";
    SCOPED_TRACE(nombre + (c.sistema == Sistema::Linux ? "(Linux)" : "(Windows)"));
    const pn::LineaDeOrdenes l = Leer(c.palabras, c.sistema);
    EXPECT_EQ(l.orden, c.orden);
    EXPECT_EQ(l.desconocida, c.desconocida);
  }
}

// --probar with or without its address, which is taken as typed; only "=" gives it one.
TEST(LineaDeOrdenes, ProbarConOSinDireccion) {
  using pn::Orden;
  const struct {
    std::vector<std::string> palabras;
    Orden orden;
    std::optional<std::string> direccion;
  } casos[] = {
      {{"--probar"}, Orden::Probar, std::nullopt},
      {{"--probar=https://a.com/x?b=1"}, Orden::Probar, "https://a.com/x?b=1"},
      {{"--probar="}, Orden::Probar, ""},
      {{"--probar", "https://a.com/"}, Orden::Probar, std::nullopt},  // a plain word
      {{"--probar=https://a.com/", "--probar=https://b.com/"}, Orden::Probar, "https://a.com/"},
      {{"--version", "--probar=https://a.com/"}, Orden::Version, std::nullopt},
      {{"--probarla"}, Orden::Desconocida, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.palabras.front());
    for (pn::Sistema s : {pn::Sistema::Linux, pn::Sistema::Windows}) {
      const pn::LineaDeOrdenes l = Leer(c.palabras, s);
      EXPECT_EQ(l.orden, c.orden);
      EXPECT_EQ(l.direccion, c.direccion);
    }
  }
}

TEST(LineaDeOrdenes, CadaRespuestaConSuTextoYSuCodigo) {
  EntornoTemporal entorno;
  const auto reloj = plataforma::RelojSistema();
  const std::u16string carpeta = plataforma::DesdeUtf8((entorno.Datos() / "korvex").string());
  auto responder = [&](std::vector<std::string> p, pn::Sistema s) {
    return pn::Responder(Leer(std::move(p), s), s, carpeta, *reloj);
  };
  const pn::Respuesta version = responder({"--version"}, pn::Sistema::Windows);
  EXPECT_EQ(version.salida, "cambiolo " CAMBIOLO_VERSION "\n");
  EXPECT_EQ(version.codigo, 0);

  // An argument as typed, kept to one line: controls show as "?".
  const pn::Respuesta rara = responder({"-a\n\x1b[2J"}, pn::Sistema::Linux);
  EXPECT_EQ(rara.salida, "");
  EXPECT_EQ(rara.error, "cambiolo: opción desconocida: -a??[2J (pruebe «cambiolo --help»)\n");
  EXPECT_EQ(rara.codigo, 2);

  // Each system's help names its own data folder; only Linux's the toolkit and the manual.
  const pn::Respuesta linux = responder({"--help"}, pn::Sistema::Linux);
  const pn::Respuesta windows = responder({"--help"}, pn::Sistema::Windows);
  EXPECT_EQ(linux.salida.rfind("Uso: cambiolo [OPCIÓN]\n", 0), 0u);
  EXPECT_EQ(windows.salida.rfind("Uso: cambiolo [OPCIÓN]\n", 0), 0u);
  for (const char* parte : {"--estado ", "--estado=json", "--help", "--version"}) {
    EXPECT_NE(linux.salida.find(parte), std::string::npos) << parte;
    EXPECT_NE(windows.salida.find(parte), std::string::npos) << parte;
  }
  EXPECT_NE(linux.salida.find("~/.local/share/korvex"), std::string::npos);
  EXPECT_NE(linux.salida.find("man cambiolo"), std::string::npos);
  EXPECT_NE(windows.salida.find("%LOCALAPPDATA%\\korvex"), std::string::npos);
  EXPECT_EQ(windows.salida.find("man cambiolo"), std::string::npos);
  EXPECT_EQ(windows.salida.find("Qt"), std::string::npos);
  EXPECT_EQ(windows.salida.back(), '\n');

  // No prices there yet: the status bar's plain answer says so, with its exit code; the
  // JSON one, which a bar would hide on a failure, gives its object and 0, on both
  // systems. A data folder that cannot be read is a failure for both.
  for (const pn::Sistema s : {pn::Sistema::Linux, pn::Sistema::Windows}) {
    const pn::Respuesta estado = responder({"--estado"}, s);
    EXPECT_EQ(estado.codigo, 1);
    EXPECT_EQ(estado.salida, "Cambiolo: todavía sin precios\n");
    const pn::Respuesta json = responder({"--estado=json"}, s);
    EXPECT_EQ(json.codigo, 0);
    EXPECT_EQ(json.error, "");
    EXPECT_EQ(json.salida,
              "{\"text\":\"Cambiolo: todav\\u00eda sin precios\",\"tooltip\":\"Cambiolo: "
              "todav\\u00eda sin precios\",\"class\":\"viejo\",\"compra\":null,\"venta\":null,"
              "\"confirmado\":null}\n");
    for (const char* forma : {"--estado", "--estado=json"}) {
      SCOPED_TRACE(forma);
      const pn::Respuesta ilegible = pn::Responder(Leer({forma}, s), s, u"", *reloj);
      EXPECT_EQ(ilegible.codigo, 1);
      EXPECT_EQ(ilegible.salida, "");
      EXPECT_NE(ilegible.error.find("no se puede leer la carpeta de datos"), std::string::npos);
    }
  }
}

}  // namespace
