// `cambiolo --estado` and `--estado=json` as a status bar runs them: the built program as
// a process with no display, no session bus and no toolkit platform set, against data
// folders made for each case; its output, errors and exit code read back, and the JSON
// parsed by Python's own parser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "entorno.h"
#include "omitir.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "servidor_prueba.h"
#include "version_cambiolo.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The JSON's fields as Python reads them: text, tooltip, class, compra, venta,
// confirmado, one a line (repr, so null is None and a text is quoted); "invalid" and
// Python's complaint when it is no single JSON object.
std::string CamposJson(const std::string& json) {
  const SalidaProceso s = CorrerProceso(
      {"python3", "-c",
       "import json, sys, datetime\n"
       "try:\n"
       "    d = json.loads(sys.argv[1])\n"
       "except ValueError as e:\n"
       "    print('invalid', e); sys.exit(0)\n"
       "assert isinstance(d, dict)\n"
       "if d['confirmado'] is not None:\n"
       "    assert datetime.datetime.fromisoformat(d['confirmado']).utcoffset() is not None\n"
       "for k in ('text', 'tooltip', 'class', 'compra', 'venta', 'confirmado'):\n"
       "    print(repr(d[k]))\n",
       json});
  EXPECT_EQ(s.codigo, 0) << s.error;
  return s.salida;
}

class Estado : public ::testing::Test {
 protected:
  Estado() { fs::create_directories(datos); }

  SalidaProceso Preguntar(const std::string& opcion) {
    return CorrerProceso({programa.string(), opcion},
                         {"XDG_DATA_HOME=" + entorno.Datos().string()});
  }
  // A confirmation left `segundos` ago, as the running program leaves it.
  void Confirmado(int segundos, int32_t compra = 1020, int32_t venta = 1075) {
    const auto hace = std::chrono::system_clock::now() - std::chrono::seconds(segundos);
    const std::time_t t = std::chrono::system_clock::to_time_t(hace);
    std::tm tm{};
    localtime_r(&t, &tm);
    const plataforma::FechaHora f{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                  tm.tm_hour,        tm.tm_min,     tm.tm_sec};
    ASSERT_TRUE(cotizador::nucleo::GrabarConfirmacion(
        plataforma::DesdeUtf8(datos.string()), {compra, venta, f, plataforma::DesfaseUtc(f), 60}));
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path programa = CarpetaBinarios() / "cambiolo";
};

TEST_F(Estado, ConPreciosUnaLineaYUnObjetoJsonSinPantallaNiEscrituras) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1075\r\n");
  // Today's first selling price came from yesterday's 1060: up 15 today, the last move +5.
  const auto ahora = plataforma::RelojSistema()->Ahora();
  char dia[8];
  std::snprintf(dia, sizeof dia, "%02d/%02d", ahora.dia, ahora.mes);
  EscribirTodo(datos / "memo.txt", std::string(dia) + " 00:00 VENTA 1060 -> 1070\r\n" + dia +
                                       " 00:00 VENTA 1070 -> 1075\r\n");
  Confirmado(5);
  const auto antes = FotoCarpeta(entorno.Raiz());

  const SalidaProceso texto = Preguntar("--estado");
  EXPECT_EQ(texto.codigo, 0) << texto.error;
  EXPECT_EQ(texto.error, "");
  EXPECT_EQ(texto.salida.rfind("COMPRA $1020 · VENTA $1075 ▲ +5 · hoy +15 (+1,4 %) · ", 0), 0u)
      << texto.salida;
  EXPECT_EQ(texto.salida.find('\n'), texto.salida.size() - 1) << "one line";

  const SalidaProceso json = Preguntar("--estado=json");
  EXPECT_EQ(json.codigo, 0) << json.error;
  EXPECT_EQ(json.error, "");
  EXPECT_EQ(json.salida.find('\n'), json.salida.size() - 1) << "one line";
  const std::string campos = CamposJson(json.salida);
  EXPECT_NE(campos.find("'COMPRA $1020 · VENTA $1075 ▲ +5 · hoy +15 (+1,4 %) · "),
            std::string::npos)
      << campos;
  EXPECT_NE(campos.find("\\nConfirmados a las "), std::string::npos) << campos;
  EXPECT_NE(campos.find("\n'sube'\n1020\n1075\n'"), std::string::npos) << campos;

  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), antes)
      << "nothing written, nothing made: no registry, no lock";
}

// With other quotes in the store, each from its own folder after the main line, and in
// the JSON a list "otras" that Python's parser reads; nothing written, the store included.
TEST_F(Estado, ConOtrasCotizacionesCadaUnaConSuBrecha) {
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  cotizador::nucleo::GuardarOtrasCotizaciones(
      almacen,
      {{u"Oficial", u"https://oficial.prueba/", false}, {u"MEP", u"https://mep.prueba/", true}});
  Confirmado(5, 1020, 1060);
  const fs::path principal = datos;
  datos = principal / "Oficial";
  fs::create_directories(datos);
  Confirmado(5, 900, 950);
  datos = principal;
  const auto antes = FotoCarpeta(entorno.Raiz());

  const SalidaProceso texto = Preguntar("--estado");
  EXPECT_EQ(texto.codigo, 0) << texto.error;
  EXPECT_NE(texto.salida.find(" · Oficial $950 (brecha +11,6 %) · MEP —\n"), std::string::npos)
      << texto.salida;
  const SalidaProceso json = Preguntar("--estado=json");
  EXPECT_EQ(json.codigo, 0) << json.error;
  const SalidaProceso leido = CorrerProceso(
      {"python3", "-c",
       "import json, sys\n"
       "d = json.loads(sys.argv[1])\n"
       "for o in d['otras']:\n"
       "    print(o['nombre'], o['compra'], o['venta'], o['brecha'], o['class'],\n"
       "          o['confirmado'] is not None)\n"
       "print(d['text'].endswith('Oficial $950 (brecha +11,6 %) \u00b7 MEP \u2014'))\n",
       json.salida});
  EXPECT_EQ(leido.codigo, 0) << leido.error;
  EXPECT_EQ(leido.salida, "Oficial 900 950 11.6 igual True\nMEP None None None viejo False\nTrue\n")
      << json.salida;
  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), antes) << "nothing written";
}

// Stale prices (a program that stopped), and no prices at all: a missing folder is not
// made, and the bar gets something it can show or hide by the exit code.
TEST_F(Estado, ViejosOSinPrecios) {
  Confirmado(3 * 60);
  SalidaProceso s = Preguntar("--estado=json");
  EXPECT_EQ(s.codigo, 0);
  EXPECT_NE(CamposJson(s.salida).find("\n'viejo'\n1020\n1075\n"), std::string::npos) << s.salida;
  EXPECT_NE(Preguntar("--estado").salida.find(" · sin confirmar desde "), std::string::npos);

  fs::remove(datos / "Cambiolo.estado");
  s = Preguntar("--estado");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.salida, "Cambiolo: todavía sin precios\n");
  EXPECT_EQ(s.error, "");

  // The JSON answer always gives its object, and 0: a bar such as waybar hides a module
  // whose command fails, and the user would never see that there are no prices yet.
  fs::remove_all(datos);
  s = Preguntar("--estado=json");
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(CamposJson(s.salida),
            "'Cambiolo: todavía sin precios'\n'Cambiolo: todavía sin precios'\n'viejo'\n"
            "None\nNone\nNone\n");
  EXPECT_FALSE(fs::exists(datos)) << "the data folder is not made";

  s = Preguntar("--estado=xml");
  EXPECT_EQ(s.codigo, 2);
  EXPECT_EQ(s.salida, "");
  EXPECT_EQ(s.error, "Cambiolo: use --estado o --estado=json\n");
}

// A data folder the user may not read, or a file in it: one Spanish line on standard
// error naming it, nothing on standard output, exit code 1. Root reads through file
// modes, so there it asks as uid 65534.
TEST_F(Estado, CarpetaIlegibleLoDiceEnUnaLinea) {
  const bool comoRoot = ::geteuid() == 0;
  if (comoRoot && ::access("/usr/bin/setpriv", X_OK) != 0)
    OMITIR_SI_FALTA("setpriv(1) is not installed: as root the modes would not bind");
  Confirmado(5);
  auto preguntar = [&] {
    std::vector<std::string> orden{programa.string(), "--estado=json"};
    if (comoRoot)
      orden.insert(orden.begin(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return CorrerProceso(orden, {"XDG_DATA_HOME=" + entorno.Datos().string()});
  };
  if (comoRoot) {
    // uid 65534 must reach the folder (the test's root is private to root); the ASan
    // build writes nothing there.
    for (const fs::path& p : {entorno.Raiz(), entorno.Datos(), datos})
      fs::permissions(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(preguntar().codigo, 0) << "readable to that user before the modes change";
  }

  struct Caso {
    const char* nombre;
    fs::path ruta;
    fs::perms modo;
  };
  const Caso casos[] = {
      {"laCarpeta", datos, fs::perms::none},
      {"laCarpetaSinPaso", datos, fs::perms::owner_read | fs::perms::others_read},
      {"elRegistroDeConfirmacion", datos / "Cambiolo.estado", fs::perms::none},
  };
  for (const Caso& c : casos) {
    const auto previos = fs::status(c.ruta).permissions();
    fs::permissions(c.ruta, c.modo);
    const SalidaProceso s = preguntar();
    fs::permissions(c.ruta, previos);
    EXPECT_EQ(s.codigo, 1) << c.nombre;
    EXPECT_EQ(s.salida, "") << c.nombre;
    EXPECT_EQ(s.error.rfind("Cambiolo: no se puede leer la carpeta de datos: ", 0), 0u)
        << c.nombre << ": " << s.error;
    EXPECT_EQ(s.error.find('\n'), s.error.size() - 1) << c.nombre << ": one line";
  }
}

// While the program runs it holds its instance markers and writes the record at each
// refresh that gives both prices; the question neither waits for them nor disturbs it.
TEST_F(Estado, MientrasElProgramaCorreConSusMarcas) {
  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  const std::map<std::string, std::optional<std::string>> variables{
      {"CAMBIOLO_URL", servidor.Direccion()},
      {"SSL_CERT_FILE", servidor.ArchivoCA().string()},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"CANBERRA_DRIVER", "null"}};
  ProcesoPrueba corriendo(programa, variables);
  ASSERT_TRUE(EsperarQue([&] { return fs::exists(datos / "Cambiolo.estado"); }, 30s))
      << "the running program left no record; exit code " << corriendo.Esperar(0ms).value_or(-99);
  // Really held: a second plain start is refused at once.
  ProcesoPrueba segundo(programa, variables);
  EXPECT_EQ(segundo.Esperar(20s), 0);

  const SalidaProceso s = Preguntar("--estado=json");
  EXPECT_EQ(s.codigo, 0) << s.error;
  const std::string campos = CamposJson(s.salida);
  EXPECT_NE(campos.find("'COMPRA $1020 · VENTA $1060 = (0 % hoy) · "), std::string::npos) << campos;
  EXPECT_NE(campos.find("\n'igual'\n1020\n1060\n"), std::string::npos) << campos;
  EXPECT_FALSE(corriendo.Esperar(0ms)) << "the running program goes on";
  corriendo.Terminar();
  EXPECT_EQ(corriendo.Esperar(0ms), 0);
}

// The other questions of the command line, each answered without a display (none is
// given), before the set-up, the data folder or the instance marker: nothing appears in
// the user's folders. The first of --help, --version and --estado decides; an option
// that is neither ours nor the toolkit's (whose values may start with a dash) refuses
// the whole line.
TEST_F(Estado, AyudaVersionYOpcionesDesconocidas) {
  fs::remove_all(datos);
  const auto antes = FotoCarpeta(entorno.Raiz());
  const std::string ayuda = "Uso: cambiolo [OPCIÓN]\n";
  const std::string version = "cambiolo " CAMBIOLO_VERSION "\n";
  auto desconocida = [](const std::string& opcion) {
    return "cambiolo: opción desconocida: " + opcion + " (pruebe «cambiolo --help»)\n";
  };
  struct Caso {
    std::vector<std::string> argumentos;
    int codigo;
    std::string salida;  // its beginning for the help, else all of it
    std::string error;
  };
  const std::vector<Caso> casos{
      {{"--help"}, 0, ayuda, ""},
      {{"-h"}, 0, ayuda, ""},
      {{"--version"}, 0, version, ""},
      {{"--version", "--help"}, 0, version, ""},
      {{"--help", "--estado"}, 0, ayuda, ""},
      {{"-platform", "offscreen", "--version"}, 0, version, ""},
      {{"--style=fusion", "-reverse", "--help"}, 0, ayuda, ""},
      {{"-qwindowtitle", "-x", "--version"}, 0, version, ""},
      {{"palabra", "-", "--version"}, 0, version, ""},
      {{"--x"}, 2, "", desconocida("--x")},
      {{"-v"}, 2, "", desconocida("-v")},
      {{"--estadox"}, 2, "", desconocida("--estadox")},
      {{"--help", "--versión"}, 2, "", desconocida("--versión")},
      {{"--version", "-platform"}, 0, version, ""},
      {{"--estado=xml", "--nada"}, 2, "", desconocida("--nada")},
      {{"-a\n\x1b[2J"}, 2, "", desconocida("-a??[2J")},
  };
  for (const Caso& c : casos) {
    std::string nombre;
    for (const std::string& a : c.argumentos) nombre += a + " ";
    SCOPED_TRACE(nombre);
    std::vector<std::string> orden{programa.string()};
    orden.insert(orden.end(), c.argumentos.begin(), c.argumentos.end());
    const SalidaProceso s = CorrerProceso(orden, {"XDG_DATA_HOME=" + entorno.Datos().string()});
    EXPECT_EQ(s.codigo, c.codigo) << s.error;
    EXPECT_EQ(s.error, c.error);
    if (c.salida == ayuda) {
      EXPECT_EQ(s.salida.rfind(ayuda, 0), 0u) << s.salida;
      for (const char* parte :
           {"--estado ", "--estado=json", "--help", "--version", "man cambiolo"})
        EXPECT_NE(s.salida.find(parte), std::string::npos) << parte;
    } else {
      EXPECT_EQ(s.salida, c.salida);
    }
  }
  EXPECT_FALSE(fs::exists(datos)) << "the data folder is not made";
  EXPECT_EQ(FotoCarpeta(entorno.Raiz()), antes) << "no registry, no lock, nothing made";

  // An answer that cannot be written is no success.
  const SalidaProceso lleno =
      CorrerProceso({"sh", "-c", "exec \"$0\" --version >/dev/full", programa.string()});
  EXPECT_EQ(lleno.codigo, 1);
}

}  // namespace
