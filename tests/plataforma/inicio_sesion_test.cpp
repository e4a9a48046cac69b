// The autostart entry on a real file system: written where the freedesktop rules look,
// valid by desktop-file-validate, started by a real launcher (gio) at a path that needs
// every kind of quoting, and gone when turned off.
#include "plataforma/inicio_sesion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "entorno.h"
#include "omitir.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"
#include "proceso.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plataforma::DesdeUtf8;
using plataforma::FijarInicioConSesion;
using plataforma::IniciaConSesion;
using plataforma::ProgramaInicio;
using plataforma::UbicacionInicioSesion;

namespace {

struct Salida {
  std::optional<int> codigo;
  std::string texto;
};

// Runs a program with its arguments as given (no shell reads them), its output kept.
Salida Ejecutar(const EntornoTemporal& entorno, const std::vector<std::string>& orden,
                const std::map<std::string, std::optional<std::string>>& variables = {}) {
  const fs::path salida = entorno.Raiz() / "salida.txt";
  std::vector<std::string> args{"-c", "\"$@\" > \"$0\" 2>&1", salida.string()};
  args.insert(args.end(), orden.begin(), orden.end());
  ProcesoPrueba p("/bin/sh", variables, args);
  Salida s;
  s.codigo = p.Esperar(30s);
  s.texto = LeerTodo(salida);
  return s;
}

ProgramaInicio Programa(const fs::path& ruta) {
  return {u"cambiolo", u"Cambiolo", u"Cotización del dólar: compra y venta",
          DesdeUtf8(ruta.string())};
}

TEST(InicioSesion, EntradaValidaQueArrancaElProgramaYSeQuitaAlDesmarcar) {
  EntornoTemporal entorno;
  // Each character here breaks an Exec line that does not quote the path: a space, both
  // quotes, what a shell expands and a backslash. ('%' is in the next test: GLib looks
  // the program up before it reads "%%" as '%', so gio cannot start such a path.)
  const fs::path carpeta =
      entorno.Raiz() / "mis programas" / "con \"comillas\" y 'otras'" / "$HOME `id` \\ cien";
  fs::create_directories(carpeta);
  const fs::path programa = carpeta / "cambiolo";
  const fs::path marca = entorno.Raiz() / "marca.txt";
  EscribirTodo(programa, "#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > \"$MARCA\"\n");
  ::chmod(programa.c_str(), 0755);
  const ProgramaInicio p = Programa(programa);
  const fs::path entrada = entorno.Config() / "autostart" / "cambiolo.desktop";

  EXPECT_TRUE(plataforma::InicioSesionDisponible());
  EXPECT_FALSE(IniciaConSesion(p));
  EXPECT_EQ(UbicacionInicioSesion(p), DesdeUtf8(entrada.string()));
  FijarInicioConSesion(p, true);
  EXPECT_TRUE(IniciaConSesion(p));
  ASSERT_TRUE(fs::is_regular_file(entrada));

  const Salida validacion = Ejecutar(entorno, {"desktop-file-validate", entrada.string()});
  EXPECT_EQ(validacion.codigo, 0) << validacion.texto;
  EXPECT_EQ(validacion.texto, "") << "no warning or hint either\n" << LeerTodo(entrada);

  // A launcher that reads the Exec line as the rules say starts exactly that program,
  // with no argument made of a piece of its path.
  const Salida lanzado =
      Ejecutar(entorno, {"gio", "launch", entrada.string()}, {{"MARCA", marca.string()}});
  EXPECT_EQ(lanzado.codigo, 0) << lanzado.texto;
  EXPECT_TRUE(EsperarQue([&] { return fs::exists(marca) && !LeerTodo(marca).empty(); }, 20s))
      << "the program never ran: " << LeerTodo(entrada);
  EXPECT_EQ(LeerTodo(marca), programa.string() + "|0");

  FijarInicioConSesion(p, true);  // again: the entry replaced, still one
  EXPECT_TRUE(IniciaConSesion(p));
  FijarInicioConSesion(p, false);
  EXPECT_FALSE(fs::exists(entrada));
  EXPECT_FALSE(IniciaConSesion(p));
  EXPECT_NO_THROW(FijarInicioConSesion(p, false)) << "already off";
}

// The entry names the program it starts in TryExec: a session starts it while it is
// there and skips the entry once it is gone (the package removed), rather than try a
// file that no longer exists. Asked of a real autostart runner, openbox's, which follows
// the rules: what it would start, and what it starts.
TEST(InicioSesion, UnProgramaQuitadoSeSaltaAlIniciarLaSesion) {
  EntornoTemporal entorno;
  const fs::path runner = "/usr/lib/x86_64-linux-gnu/openbox-xdg-autostart";
  OMITIR_SI_FALTA(fs::exists(runner) ? "" : "openbox-xdg-autostart is not installed");
  // A space in the path (the runner reads the entry's own escapes as plain text: the
  // quoting of the test above would not reach it as written).
  const fs::path carpeta = entorno.Raiz() / "mis programas";
  fs::create_directories(carpeta);
  const fs::path programa = carpeta / "cambiolo";
  const fs::path marca = entorno.Raiz() / "marca.txt";
  EscribirTodo(programa, "#!/bin/sh\nprintf arranco > \"$MARCA\"\n");
  ::chmod(programa.c_str(), 0755);
  FijarInicioConSesion(Programa(programa), true);
  const std::string texto = LeerTodo(entorno.Config() / "autostart" / "cambiolo.desktop");
  EXPECT_NE(texto.find("\nTryExec=" + programa.string() + "\n"), std::string::npos) << texto;

  // The user's entries only: none of the system's own folder of them.
  const fs::path sistema = entorno.Raiz() / "xdg-sistema";
  fs::create_directories(sistema);
  const std::map<std::string, std::optional<std::string>> sesion{
      {"XDG_CONFIG_HOME", entorno.Config().string()},
      {"XDG_CONFIG_DIRS", sistema.string()},
      {"MARCA", marca.string()}};
  Salida lista = Ejecutar(entorno, {runner.string(), "--list"}, sesion);
  EXPECT_EQ(lista.codigo, 0) << lista.texto;
  EXPECT_NE(lista.texto.find("[*] Cambiolo"), std::string::npos) << lista.texto;
  const Salida arranque = Ejecutar(entorno, {runner.string()}, sesion);
  EXPECT_EQ(arranque.codigo, 0) << arranque.texto;
  EXPECT_TRUE(EsperarQue([&] { return fs::exists(marca) && !LeerTodo(marca).empty(); }, 20s))
      << "the session never started the program: " << texto;

  fs::remove(programa);
  lista = Ejecutar(entorno, {runner.string(), "--list"}, sesion);
  EXPECT_EQ(lista.codigo, 0) << lista.texto;
  EXPECT_NE(lista.texto.find("[ ] Cambiolo"), std::string::npos) << lista.texto;
  EXPECT_NE(lista.texto.find("Excluded by: TryExec"), std::string::npos) << lista.texto;
}

// The Exec line as the rules write each kind of path, every entry valid.
TEST(InicioSesion, LaLineaExecCitaYEscapaLaRuta) {
  struct Caso {
    const char* ruta;
    const char* exec;  // the line in the file
  };
  const Caso casos[] = {
      {"/usr/bin/cambiolo", "Exec=\"/usr/bin/cambiolo\""},
      {"/opt/mis programas/cambiolo", "Exec=\"/opt/mis programas/cambiolo\""},
      {"/opt/\"x\"/cambiolo", "Exec=\"/opt/\\\\\"x\\\\\"/cambiolo\""},
      {"/opt/$HOME/`id`/cambiolo", "Exec=\"/opt/\\\\$HOME/\\\\`id\\\\`/cambiolo\""},
      {"/opt/a\\b/cambiolo", "Exec=\"/opt/a\\\\\\\\b/cambiolo\""},
      {"/opt/100%f/cambiolo", "Exec=\"/opt/100%%f/cambiolo\""},
      {"/opt/it's/cambiolo", "Exec=\"/opt/it's/cambiolo\""},
      {"/opt/año/cambiolo", "Exec=\"/opt/año/cambiolo\""},
  };
  EntornoTemporal entorno;
  const fs::path entrada = entorno.Config() / "autostart" / "cambiolo.desktop";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    FijarInicioConSesion(Programa(c.ruta), true);
    const std::string texto = LeerTodo(entrada);
    EXPECT_NE(texto.find(std::string("\n") + c.exec + "\n"), std::string::npos) << texto;
    const Salida validacion = Ejecutar(entorno, {"desktop-file-validate", entrada.string()});
    EXPECT_EQ(validacion.codigo, 0) << validacion.texto;
    EXPECT_EQ(validacion.texto, "") << texto;
  }
}

TEST(InicioSesion, LaCarpetaSegunLasVariablesXdg) {
  struct Caso {
    const char* nombre;
    std::optional<std::string> xdg;  // XDG_CONFIG_HOME; none: unset
    const char* debajo;              // where the entry goes, below the test's root
  };
  EntornoTemporal entorno;
  const std::string raiz = entorno.Raiz().string();
  const Caso casos[] = {
      {"XDG_CONFIG_HOME", raiz + "/config", "config/autostart/cambiolo.desktop"},
      {"con barra final", raiz + "/otra/", "otra/autostart/cambiolo.desktop"},
      {"sin la variable", std::nullopt, "home/.config/autostart/cambiolo.desktop"},
      {"vacía", std::string(), "home/.config/autostart/cambiolo.desktop"},
      {"relativa, que no vale", std::string("config"), "home/.config/autostart/cambiolo.desktop"},
  };
  const ProgramaInicio p = Programa("/usr/bin/cambiolo");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    entorno.Fijar("XDG_CONFIG_HOME", c.xdg);
    const fs::path esperada = entorno.Raiz() / c.debajo;
    EXPECT_EQ(UbicacionInicioSesion(p), DesdeUtf8(esperada.string()));
    FijarInicioConSesion(p, true);
    EXPECT_TRUE(fs::is_regular_file(esperada));
    EXPECT_TRUE(IniciaConSesion(p));
    FijarInicioConSesion(p, false);
    EXPECT_FALSE(fs::exists(esperada));
  }
}

// A line break in the path would end the Exec line and start a line of its own: such a
// path is refused, and no entry is left that would start something else.
TEST(InicioSesion, UnaRutaConSaltoDeLineaSeRechaza) {
  EntornoTemporal entorno;
  const ProgramaInicio p = Programa(entorno.Raiz() / "a\nExec=/bin/false" / "cambiolo");
  EXPECT_THROW(FijarInicioConSesion(p, true), plataforma::Error);
  EXPECT_FALSE(IniciaConSesion(p));
  EXPECT_FALSE(fs::exists(entorno.Config() / "autostart" / "cambiolo.desktop"));
}

}  // namespace
