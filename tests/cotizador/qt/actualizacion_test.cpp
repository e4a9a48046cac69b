// The refresh cycle against a real HTTPS server on loopback.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTextDocument>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/qt/PanelProgreso.h"
#include "espacio_privado.h"
#include "plataforma/registro.h"
#include "proceso.h"
#include "red/HTTP.h"
#include "servidor_prueba.h"
#include "ventana_prueba.h"

using comun::CodigoDiagnostico;
using cotizador::http::ObtenerPorHttp;
using cotizador::nucleo::Diario;
using cotizador::nucleo::ObtencionPagina;
using cotizador::nucleo::PedidoPagina;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Estado {
  std::string status;
  int partes = -1;
  int total = -1;
  bool operator==(const Estado&) const = default;
};

class Actualizacion : public VentanaPrueba {
 protected:
  Actualizacion() : servidor(prueba::OpcionesServidor{.tls = true}) {
    entorno.Fijar("SSL_CERT_FILE", servidor.ArchivoCA().string());
    direccion = plataforma::DesdeUtf8(servidor.Direccion());
  }

  static Estado Leer(TMain& w) {
    return {w.lbStatus->text().toStdString(), w.pb->PartsComplete(), w.pb->TotalParts()};
  }

  // One tick; also gives what the window showed while it was fetching, if it fetched.
  std::optional<Estado> Tic(TMain& w) {
    w.Timer1Timer();
    if (!w.Actualizando()) return std::nullopt;
    const Estado durante = Leer(w);
    EsperarActualizacion(w);
    return durante;
  }

  void CapturaDiagnostica(bool activa) {
    auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                  u"\\Software\\korvex", true);
    ASSERT_TRUE(clave);
    clave->EscribirTexto(u"Status2", activa ? CodigoDiagnostico() : u"");
  }

  // Ticks until a refresh has run (at most a full count).
  void Refrescar(TMain& w) {
    for (int i = 0; i < 60; ++i)
      if (Tic(w)) return;
    ADD_FAILURE() << "no refresh within 60 ticks";
  }

  prueba::ServidorPrueba servidor;
};

// The peak of this process's resident memory since the last reset, in KiB.
long PicoMemoriaKB() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmHWM:", 0) == 0) return std::stol(linea.substr(6));
  return -1;
}

// Starts a new peak from the current resident memory.
bool ReiniciarPicoMemoria() {
  std::ofstream("/proc/self/clear_refs") << "5";
  std::ifstream estado("/proc/self/status");
  return estado.good();
}

TEST_F(Actualizacion, PrimeraAlPrimerTicYLuegoCadaSesenta) {
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 1}));
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  EXPECT_TRUE(w->lbVenta->text().isEmpty());

  const auto durante = Tic(*w);
  ASSERT_TRUE(durante) << "the first tick must refresh";
  EXPECT_EQ(*durante, (Estado{"Actualizando...", 1, 1}))
      << "status and a full bar before the fetch";
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 60}));
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(servidor.Conexiones().size(), 1u);

  for (int i = 1; i < 60; ++i) ASSERT_FALSE(Tic(*w)) << "tick " << i;
  EXPECT_EQ(Leer(*w), (Estado{"", 59, 60}));
  EXPECT_EQ(servidor.Conexiones().size(), 1u);
  EXPECT_TRUE(Tic(*w));
  EXPECT_EQ(servidor.Conexiones().size(), 2u);
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 60}));
}

TEST_F(Actualizacion, UnFalloMuestraErrorHastaLaSiguienteBuena) {
  servidor.Encolar("esto no es HTTP\r\n\r\n");
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  for (int i = 0; i < 60; ++i) Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbCompra->text(), "$1020");
}

TEST_F(Actualizacion, CompraMalaDejaLaVentaSinLeer) {
  servidor.ServirSiempre(PaginaUtf8("1.020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbVenta->text().isEmpty());
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 0);
}

TEST_F(Actualizacion, PaginaSinMarcadoresNoEsFallo) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
  servidor.ServirSiempre("<html>mantenimiento</html>");
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1050);
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
}

TEST_F(Actualizacion, CopiaCrudaSoloConLaCapturaActiva) {
  const fs::path copia = aplicacion / "rta.raw";
  CapturaDiagnostica(true);
  servidor.ServirSiempre("<html>sin precios</html>");
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(LeerTodo(copia), "<html>sin precios</html>");

  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  for (int i = 0; i < 60; ++i) Tic(*w);
  EXPECT_EQ(LeerTodo(copia), PaginaUtf8("1020", "1060"));

  // Switched off without a restart: the copy stays as the last capture left it.
  CapturaDiagnostica(false);
  servidor.ServirSiempre(PaginaUtf8("1030", "1060"));
  for (int i = 0; i < 60; ++i) Tic(*w);
  EXPECT_EQ(w->lbCompra->text(), "$1030");
  EXPECT_EQ(LeerTodo(copia), PaginaUtf8("1020", "1060"));
}

TEST_F(Actualizacion, CapturaConValorNoTextoHaceFallarLaActualizacion) {
  auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                u"\\Software\\korvex", true);
  ASSERT_TRUE(clave);
  plataforma::ValorRegistro numero;
  numero.tipo = plataforma::TipoValor::Dword;
  numero.numero = 1;
  clave->Escribir(u"Status2", numero);
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
}

// Servers that misbehave: every such refresh ends with "Error", the prices stay, and
// the next good refresh records and clears the status as usual.
TEST_F(Actualizacion, RespuestasRotasDanErrorYLaVentanaSigue) {
  const std::string pagina = PaginaUtf8("1020", "1060");
  std::string binario;
  for (int i = 0; i < 1024; ++i) binario += static_cast<char>(i * 37);
  const struct {
    const char* caso;
    std::string bytes;
  } casos[] = {
      {"basura binaria", binario},
      {"línea de estado rota", "HTTP/1.1 2OO OK\r\nContent-Length: 0\r\n\r\n"},
      {"cuerpo cortado antes de su Content-Length",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pagina.size() + 100) + "\r\n\r\n" +
           pagina},
      {"trozos cortados", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + pagina},
      {"cabecera sin fin", "HTTP/1.1 200 OK\r\nX-Relleno: " + std::string(100 * 1024, 'x')},
      {"Content-Length de 50 MB",
       "HTTP/1.1 200 OK\r\nContent-Length: 52428800\r\n\r\n" + std::string(1024 * 1024, 'x')},
  };
  auto w = Crear();
  int compra = 1000;
  servidor.ServirSiempre(PaginaUtf8(std::to_string(compra).c_str(), "1060"));
  Refrescar(*w);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    servidor.Encolar(c.bytes);
    Refrescar(*w);
    EXPECT_EQ(w->lbStatus->text(), "Error");
    EXPECT_EQ(w->Ciclo().Registro().Compra(), compra);
    EXPECT_EQ(w->lbCompra->text().toStdString(), "$" + std::to_string(compra));

    compra += 10;
    servidor.ServirSiempre(PaginaUtf8(std::to_string(compra).c_str(), "1060"));
    Refrescar(*w);
    EXPECT_EQ(w->lbStatus->text(), "");
    EXPECT_EQ(w->Ciclo().Registro().Compra(), compra);
  }
  EXPECT_EQ(sonido->reproducidos.size(), 1u) << "the selling price changed only once";
}

// While the fetch waits (for a silent or dripping server, up to its time limits), the
// window's event loop keeps running: a timer of the test keeps firing. The refresh then
// ends in "Error" with its reason in the tooltip, and the next good refresh records.
// The fetch is held by the test here; the limits themselves are the page fetch's tests.
TEST_F(Actualizacion, LaVentanaSigueVivaMientrasLaObtencionEspera) {
  struct Paso {
    std::mutex m;
    std::condition_variable cv;
    bool soltar = false;
  };
  class Retenida : public ObtencionPagina {
   public:
    explicit Retenida(std::shared_ptr<Paso> p) : p_(std::move(p)) {}
    std::u16string Obtener() override {
      std::unique_lock<std::mutex> l(p_->m);
      p_->cv.wait_for(l, 20s, [&] { return p_->soltar; });
      throw cotizador::nucleo::FalloObtencion({cotizador::nucleo::MotivoFallo::SinRespuesta},
                                              "ErrorTiempoAgotado: Read timed out.");
    }
    void Cancelar() override {}

   private:
    std::shared_ptr<Paso> p_;
  };
  auto paso = std::make_shared<Paso>();
  bool retener = true;
  auto http = ObtenerPorHttp();
  obtener = [&](const PedidoPagina& pedido) -> std::unique_ptr<ObtencionPagina> {
    if (retener) return std::make_unique<Retenida>(paso);
    return http(pedido);
  };
  servidor.ServirSiempre(PaginaUtf8("1030", "1060"));
  auto w = Crear();
  w->Timer1Timer();
  ASSERT_TRUE(w->Actualizando());
  int pulsos = 0;
  QTimer pulso;
  pulso.setInterval(0);
  QObject::connect(&pulso, &QTimer::timeout, [&] {
    pulsos += w->Actualizando();
    // A refresh that held the window's thread would let no timer fire meanwhile.
    if (pulsos == 20) {
      std::lock_guard<std::mutex> l(paso->m);
      paso->soltar = true;
      paso->cv.notify_all();
    }
  });
  pulso.start();
  EsperarActualizacion(*w);
  pulso.stop();
  EXPECT_GE(pulsos, 20);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbStatus->toolTip().endsWith(QStringLiteral(" no respondió a tiempo.")))
      << w->lbStatus->toolTip().toStdString();

  retener = false;
  w->ActualizarAhora();
  EsperarActualizacion(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_TRUE(w->lbStatus->toolTip().isEmpty());
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1030);
}

// Closing the window gives up the fetch under way at once: no "Error", nothing
// recorded, and the window is free to go.
TEST_F(Actualizacion, CerrarLaVentanaAbandonaLaObtencion) {
  servidor.Encolar(prueba::Silencio());
  auto w = Crear();
  w->show();
  w->Timer1Timer();
  ASSERT_TRUE(w->Actualizando());
  ASSERT_TRUE(EsperarQue(
      [&] {
        QApplication::processEvents();
        const auto c = servidor.Conexiones();
        return !c.empty() && !c[0].peticion.empty();
      },
      10s));
  const auto inicio = std::chrono::steady_clock::now();
  w->close();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s) << "close waited for the server";
  QApplication::processEvents();
  EXPECT_FALSE(w->Actualizando());
  EXPECT_NE(w->lbStatus->text(), "Error");
  EXPECT_FALSE(std::filesystem::exists(datos / "memo.txt"));
}

// A body of 50 MB with no length given: the fetch stops at its 16 MiB limit, so the
// memory it takes stays far below the body's size.
TEST_F(Actualizacion, CuerpoDeCincuentaMegasFallaSinLlenarLaMemoria) {
  if (!espacio::Dentro()) {
    // AddressSanitizer keeps freed blocks resident in its quarantine, which would count
    // as memory the fetch holds; the child runs without it (other builds ignore this).
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string opciones = (asan && *asan ? std::string(asan) + ":" : "") +
                                 "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    EXPECT_EQ(espacio::RepetirEnHijo({{"ASAN_OPTIONS", opciones}}, 120s), 0)
        << "the run in a child process failed";
    return;
  }
  prueba::Respuesta enorme;
  enorme.trozos.push_back("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
  for (int i = 0; i < 50; ++i) enorme.trozos.push_back(std::string(1024 * 1024, 'x'));
  servidor.Encolar(std::move(enorme));
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();

  ASSERT_TRUE(ReiniciarPicoMemoria());
  const long antes = PicoMemoriaKB();
  ASSERT_GT(antes, 0);
  ASSERT_TRUE(Tic(*w));
  const long crecio = PicoMemoriaKB() - antes;
  std::cout << "peak resident memory grew by " << crecio / 1024 << " MiB during the refresh\n";
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  // The limit and what reading up to it takes; a body read whole would be 50 MB.
  EXPECT_LT(crecio, 32 * 1024) << "KiB";

  Refrescar(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbCompra->text(), "$1020");
}

// The raw copy cannot be written to a read-only application folder: no copy, no
// failure, the prices recorded. Root writes through permissions, so there the folder
// is made read-only by a bind mount in a private mount namespace.
TEST_F(Actualizacion, CarpetaDeAplicacionDeSoloLectura) {
  aplicacion = entorno.Raiz() / "programa";
  fs::create_directories(aplicacion);
  std::optional<espacio::Montaje> montaje;
  if (::geteuid() == 0) {
    EN_ESPACIO_PRIVADO(120s);
    ASSERT_EQ(::mount(aplicacion.c_str(), aplicacion.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    montaje.emplace(aplicacion);
    ASSERT_EQ(
        ::mount(nullptr, aplicacion.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  } else {
    fs::permissions(aplicacion, fs::perms::owner_read | fs::perms::owner_exec);
  }
  ASSERT_NE(::access(aplicacion.c_str(), W_OK), 0) << "the folder is still writable";

  CapturaDiagnostica(true);
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(Diario(), "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
  EXPECT_FALSE(fs::exists(aplicacion / "rta.raw"));
  EXPECT_TRUE(fs::is_empty(aplicacion));
  EXPECT_TRUE(errores.empty());
  if (::geteuid() != 0) fs::permissions(aplicacion, fs::perms::owner_all);
}

// Texts from outside (a page's number text, a server's or a proxy's answer quoted in a
// failure) reach the status tooltip and standard error as plain text: no markup is
// drawn, no control byte gets through, and a huge text is cut.
TEST_F(Actualizacion, LosTextosDeFueraSeMuestranComoTextoLlanoYCortos) {
  class Fija : public ObtencionPagina {
   public:
    Fija(std::u16string pagina, std::string fallo)
        : pagina_(std::move(pagina)), fallo_(std::move(fallo)) {}
    std::u16string Obtener() override {
      if (!fallo_.empty()) throw plataforma::Error(fallo_);
      return pagina_;
    }
    void Cancelar() override {}

   private:
    std::u16string pagina_;
    std::string fallo_;
  };
  struct Caso {
    const char* nombre;
    std::string texto;
  };
  const Caso casos[] = {
      {"markup", "<font size=6 color=red><b>VENTA $9999</b></font>"},
      {"control bytes", "\x1b]0;hola\x07\x1b[2J\x1b[31mrojo\r\notra\x7f\xc2\x9b"},
      {"2 MB", std::string(2 * 1024 * 1024, 'x')},
  };
  std::u16string pagina;
  std::string fallo;
  obtener = [&](const PedidoPagina&) -> std::unique_ptr<ObtencionPagina> {
    return std::make_unique<Fija>(pagina, fallo);
  };
  auto w = Crear();
  for (const Caso& c : casos) {
    // As a page's number text, and as a failure that quotes what a server said.
    for (bool comoPagina : {true, false}) {
      SCOPED_TRACE(std::string(c.nombre) + (comoPagina ? " in the page" : " in a failure"));
      pagina = comoPagina ? Pagina(plataforma::DesdeUtf8(c.texto), u"1060") : u"";
      fallo = comoPagina ? "" : "ErrorProxy: Proxy refused the tunnel: " + c.texto;
      ::testing::internal::CaptureStderr();
      w->ActualizarAhora();
      EsperarActualizacion(*w);
      const std::string salida = ::testing::internal::GetCapturedStderr();
      ASSERT_EQ(w->lbStatus->text(), "Error");

      // What the tooltip shows: the text itself, whether Qt takes it for markup or not.
      const QString tooltip = w->lbStatus->toolTip();
      QString mostrado = tooltip;
      if (Qt::mightBeRichText(tooltip)) {
        QTextDocument documento;
        documento.setHtml(tooltip);
        mostrado = documento.toPlainText();
      }
      EXPECT_LT(mostrado.size(), 400) << c.nombre;
      // The tooltip says why in the program's own words; what came from outside stays
      // on standard error.
      EXPECT_TRUE(mostrado.startsWith(comoPagina ? QStringLiteral("La página de ")
                                                 : QStringLiteral("La actualización falló")))
          << mostrado.toStdString();
      EXPECT_EQ(mostrado.indexOf(QStringLiteral("9999")), -1) << mostrado.toStdString();
      for (QChar ch : mostrado)
        EXPECT_FALSE(ch.unicode() < 0x20 || (ch.unicode() >= 0x7f && ch.unicode() <= 0x9f))
            << "control character " << int(ch.unicode()) << " in " << mostrado.toStdString();

      // Standard error: one short line, no control byte but its line feed.
      EXPECT_LT(salida.size(), 1200u);
      ASSERT_FALSE(salida.empty());
      EXPECT_EQ(salida.find('\n'), salida.size() - 1) << salida;
      for (unsigned char b : salida.substr(0, salida.size() - 1))
        EXPECT_FALSE(b < 0x20 || b == 0x7f) << "byte " << int(b) << " in " << salida;
      EXPECT_EQ(salida.find("\xc2\x9b"), std::string::npos) << "a C1 control went out";
    }
  }
}

}  // namespace
