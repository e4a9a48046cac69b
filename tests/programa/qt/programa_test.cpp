// The built program, started as a user would start it, against a loopback HTTPS
// quote server and fresh user folders.
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "bus_sesion.h"
#include "compositor_wayland.h"
#include "entorno.h"
#include "escritorio_x.h"
#include "omitir.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "proceso.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The standard error of programs started while it lives goes to a file: a started
// program inherits this process's descriptor 2.
class ErroresAArchivo {
 public:
  explicit ErroresAArchivo(const fs::path& archivo) {
    const int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + archivo.string());
    previo_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~ErroresAArchivo() {
    ::dup2(previo_, 2);
    ::close(previo_);
  }
  ErroresAArchivo(const ErroresAArchivo&) = delete;
  ErroresAArchivo& operator=(const ErroresAArchivo&) = delete;

 private:
  int previo_ = -1;
};

// The lines of a text that begin with `prefijo`.
std::vector<std::string> LineasCon(const std::string& texto, const std::string& prefijo) {
  std::vector<std::string> r;
  std::istringstream entrada(texto);
  for (std::string linea; std::getline(entrada, linea);)
    if (linea.rfind(prefijo, 0) == 0) r.push_back(linea);
  return r;
}

// Runs `paso` in a child process that has become the user `uid`; true when it went well.
bool ComoUsuario(uid_t uid, const std::function<bool()>& paso) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::alarm(30);  // never outlives a stuck test
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
      ::_exit(2);
    ::_exit(paso() ? 0 : 1);
  }
  int estado = 0;
  return ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// The libraries an ELF file names to be loaded with it (DT_NEEDED), from its section
// headers as the linker wrote them.
std::vector<std::string> BibliotecasNecesarias(const fs::path& archivo) {
  const std::string b = LeerTodo(archivo);
  std::vector<std::string> r;
  if (b.size() < sizeof(Elf64_Ehdr) || b.compare(0, 4, ELFMAG) != 0 || b[EI_CLASS] != ELFCLASS64)
    return r;
  const auto* e = reinterpret_cast<const Elf64_Ehdr*>(b.data());
  const auto* secciones = reinterpret_cast<const Elf64_Shdr*>(b.data() + e->e_shoff);
  for (int i = 0; i < e->e_shnum; ++i) {
    if (secciones[i].sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr& cadenas = secciones[secciones[i].sh_link];
    const auto* d = reinterpret_cast<const Elf64_Dyn*>(b.data() + secciones[i].sh_offset);
    for (size_t k = 0; k < secciones[i].sh_size / sizeof(Elf64_Dyn) && d[k].d_tag != DT_NULL; ++k)
      if (d[k].d_tag == DT_NEEDED) r.emplace_back(b.data() + cadenas.sh_offset + d[k].d_un.d_val);
  }
  return r;
}

bool Nombra(const std::vector<std::string>& bibliotecas, const std::string& parte) {
  for (const auto& b : bibliotecas)
    if (b.find(parte) != std::string::npos) return true;
  return false;
}

class Programa : public ::testing::Test {
 protected:
  std::map<std::string, std::optional<std::string>> Entorno() const {
    return {{"CAMBIOLO_URL", servidor.Direccion()},
            {"SSL_CERT_FILE", servidor.ArchivoCA().string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"CANBERRA_DRIVER", "null"}};
  }
  bool DiarioContiene(const std::string& texto) const {
    return LeerTodo(datos / "memo.txt").find(texto) != std::string::npos;
  }

  EntornoTemporal entorno;
  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
  fs::path programa = CarpetaBinarios() / "cambiolo";
  fs::path datos = entorno.Datos() / "korvex";
};

TEST_F(Programa, RegistraLosPreciosYAlVolverAnotaElCambio) {
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  {
    ProcesoPrueba p(programa, Entorno());
    ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s))
        << LeerTodo(datos / "memo.txt");
    EXPECT_TRUE(DiarioContiene("COMPRA 0 -> 1020"));
    p.Terminar();
    EXPECT_EQ(p.Esperar(0ms), 0) << "an orderly end on SIGTERM";
  }
  const std::string ini = LeerTodo(datos / "Cambiolo.ini");
  EXPECT_NE(ini.find("COMPRA=1020"), std::string::npos) << ini;
  EXPECT_NE(ini.find("VENTA=1060"), std::string::npos) << ini;

  servidor.ServirSiempre(prueba::PaginaCotizacion(1030, 1060));
  ProcesoPrueba p(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("COMPRA 1020 -> 1030"); }, 30s))
      << LeerTodo(datos / "memo.txt");
  EXPECT_FALSE(DiarioContiene("VENTA 1060")) << "the selling price did not change";
}

// The TLS libraries come with the first refresh, in the fetch module beside the
// program, and not with every start: the program itself does not name them.
TEST_F(Programa, LasBibliotecasTlsLleganConLaPrimeraActualizacion) {
  const auto delPrograma = BibliotecasNecesarias(programa);
  ASSERT_TRUE(Nombra(delPrograma, "libQt6Widgets")) << "no dynamic section read";
  EXPECT_FALSE(Nombra(delPrograma, "libssl")) << "the program binds libssl at start";
  EXPECT_FALSE(Nombra(delPrograma, "libcrypto")) << "the program binds libcrypto at start";
  const fs::path modulo = CarpetaBinarios().parent_path() / CAMBIOLO_MODULO_OBTENCION;
  const auto delModulo = BibliotecasNecesarias(modulo);
  EXPECT_TRUE(Nombra(delModulo, "libssl.so")) << modulo;

  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  ProcesoPrueba p(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s))
      << LeerTodo(datos / "memo.txt");
  const std::string mapas = LeerTodo("/proc/" + std::to_string(p.Pid()) + "/maps");
  EXPECT_NE(mapas.find(modulo.string()), std::string::npos) << "loaded from beside the program";
  EXPECT_NE(mapas.find("libssl.so"), std::string::npos);
}

// Where no tray is there, its icon is never drawn, though the price changed: the
// digits' condensed face, which only the icon uses, is not even loaded.
TEST_F(Programa, SinBandejaSuIconoNoSeDibuja) {
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  ProcesoPrueba p(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s));
  const std::string mapas = LeerTodo("/proc/" + std::to_string(p.Pid()) + "/maps");
  ASSERT_NE(mapas.find(".ttf"), std::string::npos) << "the window's own fonts are mapped";
  EXPECT_EQ(mapas.find("Condensed"), std::string::npos) << mapas;
}

// The fetch runs off the window's thread and is given up on SIGTERM: the program ends
// in order at once, not when the server's silence runs into the 5 s read time-out.
TEST_F(Programa, SigtermDuranteUnaObtencionSilenciosaTerminaEnOrdenEnSeguida) {
  servidor.Encolar(prueba::Silencio());
  ProcesoPrueba p(programa, Entorno());
  ASSERT_TRUE(EsperarQue(
      [&] {
        const auto c = servidor.Conexiones();
        return !c.empty() && !c[0].peticion.empty();
      },
      30s))
      << "the first refresh never asked for the page";
  ASSERT_EQ(::kill(p.Pid(), SIGTERM), 0);
  EXPECT_EQ(p.Esperar(2500ms), 0) << "an orderly end, well before the read time-out";
}

// The same test run from a desktop terminal: a display of the user's, the user's own
// session bus with a notification service on it, a Wayland socket and a proxy. The
// program under test sees none of them: its alert reaches the private bus it was given,
// never the user's desktop, and it ends in order on SIGTERM with nothing of the
// display's bus library left behind.
TEST_F(Programa, NoVeLaSesionNiElProxyDelUsuario) {
  EscritorioX pantallaDelUsuario;
  OMITIR_SI_FALTA(pantallaDelUsuario.PorQueNo());
  BusSesion busDelUsuario;
  ASSERT_EQ(busDelUsuario.PorQueNo(), "");
  ServicioNotificaciones avisosDelUsuario(busDelUsuario);
  ASSERT_TRUE(avisosDelUsuario.Registrado());
  const std::map<std::string, std::string> delUsuario = {
      {"DISPLAY", pantallaDelUsuario.Pantalla()},
      {"DBUS_SESSION_BUS_ADDRESS", busDelUsuario.Direccion()},
      {"WAYLAND_DISPLAY", "wayland-del-usuario"},
      {"https_proxy", "http://127.0.0.1:9"},
      {"HTTPS_PROXY", "http://127.0.0.1:9"}};
  for (const auto& [nombre, valor] : delUsuario) entorno.Fijar(nombre, valor);
  BusSesion busPropio;
  ASSERT_EQ(busPropio.PorQueNo(), "");
  ServicioNotificaciones avisosPropios(busPropio);
  ASSERT_TRUE(avisosPropios.Registrado());

  // Prices known from before: the first refresh is a change worth an alert.
  fs::create_directories(datos);
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  auto ent = Entorno();
  ent["DBUS_SESSION_BUS_ADDRESS"] = busPropio.Direccion();
  ProcesoPrueba p(programa, ent);
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 1050 -> 1060"); }, 30s))
      << "the page was not read past the user's proxy: " << LeerTodo(datos / "memo.txt");
  const std::string variables = LeerTodo("/proc/" + std::to_string(p.Pid()) + "/environ");
  for (const auto& [nombre, valor] : delUsuario)
    EXPECT_EQ(variables.find(nombre + "=" + valor), std::string::npos) << nombre;
  // The change's one alert went to the bus it was given, so none can still be on its
  // way to the user's.
  EXPECT_TRUE(avisosPropios.EsperarCantidad(1, 30s)) << "no alert for the change";
  EXPECT_TRUE(avisosDelUsuario.Recibidas().empty())
      << "an alert reached the user's own desktop: "
      << avisosDelUsuario.Recibidas().front().cuerpo.toStdString();
  p.Terminar();
  EXPECT_EQ(p.Esperar(0ms), 0) << "an orderly end on SIGTERM";
}

// The built program on a Wayland desktop (a private weston, headless): it shows its
// window, records the prices, survives the compositor's configure and ends in order.
TEST_F(Programa, BajoWaylandRegistraYTerminaEnOrden) {
  CompositorWayland compositor;
  if (!compositor.PorQueNo().empty())
    OMITIR_SI_FALTA("no Wayland compositor can be started here: " + compositor.PorQueNo());
  BusSesion bus;
  ASSERT_EQ(bus.PorQueNo(), "");
  auto ent = Entorno();
  ent["QT_QPA_PLATFORM"] = "wayland";
  ent["WAYLAND_DISPLAY"] = compositor.Socket();
  ent["DBUS_SESSION_BUS_ADDRESS"] = bus.Direccion();
  // The client library's log of every request and event, on standard error.
  ent["WAYLAND_DEBUG"] = "client";
  const fs::path protocolo = entorno.Raiz() / "wayland.log";
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  std::unique_ptr<ProcesoPrueba> proceso;
  {
    ErroresAArchivo redirigidos(protocolo);
    proceso = std::make_unique<ProcesoPrueba>(programa, ent);
  }
  ProcesoPrueba& p = *proceso;
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s))
      << "exit code " << p.Esperar(0ms).value_or(-99) << "; the compositor said:\n"
      << compositor.Registro();
  // The compositor has taken a frame committed after the prices were shown: the window
  // redraws at every tick, and the compositor answers requests in order, so a done
  // event after a commit means that commit was accepted, not cut off with an error.
  const size_t desde = LeerTodo(protocolo).size();
  EXPECT_TRUE(EsperarQue(
      [&] {
        const std::string t = LeerTodo(protocolo);
        const size_t commit = t.find(".commit()", desde);
        return commit != std::string::npos && t.find(".done(", commit) != std::string::npos;
      },
      20s))
      << "no frame taken after the prices; exit code " << p.Esperar(0ms).value_or(-99)
      << "; the compositor said:\n"
      << compositor.Registro();
  EXPECT_FALSE(p.Esperar(0ms)) << "the program ended under the compositor:\n"
                               << compositor.Registro();
  p.Terminar();
  EXPECT_EQ(p.Esperar(0ms), 0) << "an orderly end on SIGTERM";
}

// An end asked while the start's error box waits for an answer (the journal cannot be
// read, and the refresh goes on recording behind the box) is the orderly end all the
// same: the box is answered, the lines recorded meanwhile are kept beside the journal
// and listed on standard error, and the program ends with 0. SIGHUP (the terminal it
// was started from closed) ends it as SIGTERM and SIGINT do.
TEST_F(Programa, UnFinPedidoConLaCajaDelInicioAbiertaGuardaLasLineas) {
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  for (const int senal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(::strsignal(senal));
    fs::remove_all(datos);
    fs::create_directories(datos);
    EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
    // A socket's name: a journal that cannot be read, even by root.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::snprintf(dir.sun_path, sizeof dir.sun_path, "%s", (datos / "memo.txt").c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ::close(s);
    const fs::path errores = entorno.Raiz() / "errores.txt";
    std::optional<int> codigo;
    {
      ErroresAArchivo aArchivo(errores);
      ProcesoPrueba p(programa, Entorno());
      ASSERT_TRUE(EsperarQue(
          [&] { return LeerTodo(datos / "Cambiolo.ini").find("COMPRA=1020") != std::string::npos; },
          30s))
          << "the refresh recorded nothing behind the box";
      ASSERT_EQ(::kill(p.Pid(), senal), 0);
      codigo = p.Esperar(20s);
    }
    EXPECT_EQ(codigo, 0) << "an orderly end";
    EXPECT_NE(LeerTodo(datos / "memo.pendiente.txt").find("COMPRA 1010 -> 1020\r\n"),
              std::string::npos)
        << "the line recorded behind the box was not kept";
    const std::string salida = LeerTodo(errores);
    EXPECT_NE(salida.find("memo.pendiente.txt"), std::string::npos) << salida;
    EXPECT_NE(salida.find("COMPRA 1010 -> 1020\n"), std::string::npos) << salida;
  }
}

TEST_F(Programa, UnaSolaInstanciaPorSesion) {
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  auto primero = std::make_unique<ProcesoPrueba>(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s));

  ProcesoPrueba segundo(programa, Entorno());
  EXPECT_EQ(segundo.Esperar(10s), 0) << "a second start ends at once, silently";
  EXPECT_FALSE(primero->Esperar(0ms)) << "the running instance goes on";

  primero->Terminar();
  EXPECT_EQ(primero->Esperar(0ms), 0);
  primero.reset();
  // Its place was saved by the orderly end.
  auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                u"Software\\korvex\\Cambiolo\\Main", false);
  EXPECT_TRUE(clave) << "window position saved at the end";

  const size_t conexiones = servidor.Conexiones().size();
  ProcesoPrueba tercero(programa, Entorno());
  EXPECT_TRUE(EsperarQue([&] { return servidor.Conexiones().size() > conexiones; }, 30s))
      << "once the first has ended, a start is accepted and refreshes";
  EXPECT_FALSE(tercero.Esperar(0ms));
}

TEST_F(Programa, SinMarcaPosibleNoArrancaPeroHaceLaPreparacion) {
  // A runtime folder that cannot exist: a plain file stands where its parent must be.
  EscribirTodo(entorno.Raiz() / "archivo", "");
  auto ent = Entorno();
  ent["XDG_RUNTIME_DIR"] = (entorno.Raiz() / "archivo" / "run").string();
  ProcesoPrueba p(programa, ent);
  EXPECT_EQ(p.Esperar(10s), 0);
  EXPECT_TRUE(fs::is_directory(datos)) << "the data folder is made before the instance check";
  EXPECT_TRUE(servidor.Conexiones().empty());
}

// Unticked in the preferences, the next start leaves the user's regional settings and the
// system's as they were; ticked (or never chosen), it writes them. A start refused for
// want of a marker runs the whole set-up and ends at once.
TEST_F(Programa, SinAjustarLaConfiguracionRegionalLaDejaComoLaTeniaElUsuario) {
  using plataforma::ClaveRegistro;
  using plataforma::Colmena;
  EscribirTodo(entorno.Raiz() / "archivo", "");
  auto ent = Entorno();
  ent["XDG_RUNTIME_DIR"] = (entorno.Raiz() / "archivo" / "run").string();
  ClaveRegistro::Crear(Colmena::UsuarioActual, u"Control Panel\\International")
      .EscribirTexto(u"sDecimal", u",");
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
  almacen.EscribirEntero(u"", u"AjustarRegional", 0);
  const fs::path usuario = entorno.Config() / "korvex/registry/HKEY_CURRENT_USER.reg";
  const std::string antes = LeerTodo(usuario);
  {
    ProcesoPrueba p(programa, ent);
    EXPECT_EQ(p.Esperar(10s), 0);
  }
  EXPECT_TRUE(fs::is_directory(datos));
  EXPECT_EQ(LeerTodo(usuario), antes);
  EXPECT_FALSE(fs::exists(entorno.Config() / "korvex/registry/HKEY_USERS.DEFAULT.reg"));

  almacen.EscribirEntero(u"", u"AjustarRegional", 1);
  {
    ProcesoPrueba p(programa, ent);
    EXPECT_EQ(p.Esperar(10s), 0);
  }
  const auto clave =
      ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Control Panel\\International", false);
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"sDecimal"), u".");
}

TEST_F(Programa, UnaSolaInstanciaPorCarpetaDeDatos) {
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  ProcesoPrueba primero(programa, Entorno());
  ASSERT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s));

  // Another login, or a cron job, has another runtime folder (or none) but the same
  // data folder: both instances would rewrite the same journal.
  const fs::path otroRuntime = entorno.Raiz() / "runtime2";
  fs::create_directory(otroRuntime);
  fs::permissions(otroRuntime, fs::perms::owner_all, fs::perm_options::replace);
  auto ent = Entorno();
  ent["XDG_RUNTIME_DIR"] = otroRuntime.string();
  ProcesoPrueba segundo(programa, ent);
  EXPECT_EQ(segundo.Esperar(10s), 0) << "refused silently, as in the same session";
  EXPECT_FALSE(primero.Esperar(0ms)) << "the running instance goes on";

  // Other folders for both are another world: accepted.
  for (const char* carpeta : {"data3", "runtime3"}) {
    fs::create_directory(entorno.Raiz() / carpeta);
    fs::permissions(entorno.Raiz() / carpeta, fs::perms::owner_all, fs::perm_options::replace);
  }
  ent["XDG_DATA_HOME"] = (entorno.Raiz() / "data3").string();
  ent["XDG_RUNTIME_DIR"] = (entorno.Raiz() / "runtime3").string();
  const size_t conexiones = servidor.Conexiones().size();
  ProcesoPrueba tercero(programa, ent);
  EXPECT_TRUE(EsperarQue([&] { return servidor.Conexiones().size() > conexiones; }, 30s))
      << "a start over other folders is accepted and refreshes";
  EXPECT_FALSE(tercero.Esperar(0ms));
}

// The program as the ordinary user kUsuario, in this test's folders, made that user's,
// with that user's own copy of the test authority. The toolkit may make itself a
// runtime folder in /tmp for a user without a good one, named after the user's name,
// which this id lacks: whatever it makes goes with the test.
class ProgramaComoUsuario : public Programa {
 protected:
  static constexpr uid_t kUsuario = 65533, kOtro = 65534;
  void SetUp() override {
    if (::geteuid() != 0) OMITIR_SI_FALTA("acting as two other users needs root");
    for (const auto& r : deQt) habia.push_back(fs::exists(r));
  }
  void TearDown() override {
    for (size_t i = 0; i < habia.size(); ++i)
      if (!habia[i]) fs::remove_all(deQt[i]);
  }
  // The environment for it, the folders handed to the user.
  std::map<std::string, std::optional<std::string>> EntornoDelUsuario() {
    auto ent = Entorno();
    fs::copy_file(servidor.ArchivoCA(), entorno.Raiz() / "ca.pem");
    ent["SSL_CERT_FILE"] = (entorno.Raiz() / "ca.pem").string();
    for (const auto& e : fs::recursive_directory_iterator(entorno.Raiz()))
      EXPECT_EQ(::lchown(e.path().c_str(), kUsuario, kUsuario), 0) << e.path();
    EXPECT_EQ(::chown(entorno.Raiz().c_str(), kUsuario, kUsuario), 0);
    return ent;
  }
  // Starts the program as the user; the first start must go on and record, a second one
  // of the same user must still be refused by the data folder's marker.
  void UnaSolaInstanciaQueArranca(const std::map<std::string, std::optional<std::string>>& ent) {
    const std::vector<std::string> comoUsuario = {"--reuid=" + std::to_string(kUsuario),
                                                  "--regid=" + std::to_string(kUsuario),
                                                  "--clear-groups", programa.string()};
    ProcesoPrueba primero("/usr/bin/setpriv", ent, comoUsuario);
    EXPECT_TRUE(EsperarQue([&] { return DiarioContiene("VENTA 0 -> 1060"); }, 30s))
        << "the start goes on; exit code " << primero.Esperar(0ms).value_or(-2);
    ProcesoPrueba segundo("/usr/bin/setpriv", ent, comoUsuario);
    EXPECT_EQ(segundo.Esperar(10s), 0) << "a second start of this user is still refused";
    EXPECT_FALSE(primero.Esperar(0ms));
  }

  const std::vector<fs::path> deQt = {"/tmp/runtime-" + std::to_string(kUsuario), "/tmp/runtime-"};
  std::vector<bool> habia;
};

TEST_F(ProgramaComoUsuario, UnaMarcaEnTmpDeOtroUsuarioNoImpideArrancar) {
  // Two ordinary users of one machine, neither with a runtime folder: the second has
  // created the first one's lock file in /tmp before the first one ever started.
  const fs::path enTmp = "/tmp/Cambiolo-" + std::to_string(kUsuario) + ".lock";
  fs::remove(enTmp);
  struct Limpieza {
    fs::path archivo;
    ~Limpieza() { fs::remove(archivo); }
  } limpieza{enTmp};
  ASSERT_TRUE(ComoUsuario(kOtro, [&] {
    const int fd = ::open(enTmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && ::close(fd) == 0;
  }));

  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  auto ent = EntornoDelUsuario();
  ent["XDG_RUNTIME_DIR"] = std::nullopt;
  UnaSolaInstanciaQueArranca(ent);

  struct stat st {};
  ASSERT_EQ(::lstat(enTmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtro) << "the other user's file is left alone";
}

// `su` leaves XDG_RUNTIME_DIR naming root's runtime folder, which this user cannot even
// look into: no marker can be made there, and that is no other instance.
TEST_F(ProgramaComoUsuario, UnaCarpetaDeEjecucionAjenaNoImpideArrancar) {
  const fs::path deRoot = entorno.Raiz() / "run-root";
  fs::create_directory(deRoot);
  servidor.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
  auto ent = EntornoDelUsuario();
  ASSERT_EQ(::chown(deRoot.c_str(), 0, 0), 0);
  fs::permissions(deRoot, fs::perms::owner_all, fs::perm_options::replace);
  ent["XDG_RUNTIME_DIR"] = deRoot.string();
  UnaSolaInstanciaQueArranca(ent);
}

TEST_F(Programa, UnArranqueFallidoLoDiceEnUnaLineaDeErroresYNombraLoIlegible) {
  const fs::path registro = entorno.Config() / "korvex/registry";
  const fs::path usuario = registro / "HKEY_CURRENT_USER.reg";
  const fs::path sistema = registro / "HKEY_USERS.DEFAULT.reg";
  const std::string editada =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\korvex]\n"
      "\"Status2\"=\"abc\n";
  struct Caso {
    const char* que;
    std::function<void()> preparar;
    std::string linea;  // what the one line must say; empty: any text
  };
  const Caso casos[] = {
      {"a value without its closing quote, after a hand edit",
       [&] {
         fs::create_directories(registro);
         EscribirTodo(usuario, editada);
       },
       "Cambiolo: No pudo establecerse el separador decimal para el usuario actual = '.' — "
       "No se puede leer " +
           usuario.string() + ", línea 4: \"Status2\"=\"abc"},
      {"the system default's hive is a folder", [&] { fs::create_directories(sistema); },
       "Cambiolo: No pudo establecerse el punto decimal del sistema = '.' — No se puede leer " +
           sistema.string()},
      {"the data folder is a file", [&] { EscribirTodo(datos, "no soy una carpeta"); }, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove_all(entorno.Config());
    fs::remove_all(entorno.Datos());
    fs::create_directories(entorno.Config());
    fs::create_directories(entorno.Datos());
    c.preparar();
    const fs::path errores = entorno.Raiz() / "errores.txt";
    std::unique_ptr<ProcesoPrueba> p;
    {
      ErroresAArchivo redirigidos(errores);
      p = std::make_unique<ProcesoPrueba>(programa, Entorno());
    }
    // The message box waits for a click that never comes here (no display to click
    // on), so the line must be there before it.
    EXPECT_TRUE(
        EsperarQue([&] { return !LineasCon(LeerTodo(errores), "Cambiolo: ").empty(); }, 30s));
    const auto codigo = p->Esperar(0ms);
    EXPECT_TRUE(!codigo || *codigo == 2) << "the box is showing, or the start has ended with 2";
    const auto lineas = LineasCon(LeerTodo(errores), "Cambiolo: ");
    ASSERT_EQ(lineas.size(), 1u) << LeerTodo(errores);
    if (!c.linea.empty()) {
      EXPECT_EQ(lineas[0], c.linea);
    }
    if (fs::exists(usuario)) {
      EXPECT_EQ(LeerTodo(usuario), editada) << "an unreadable hive is never overwritten";
    }
    p->Terminar();
  }
}

}  // namespace
