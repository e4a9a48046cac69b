// The refresh cycle without a window: a fixed clock, a page fetch the test scripts and
// the owner's thread played by the test, so that no case waits for real seconds.
#include "cotizador/nucleo/CicloRefresco.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using comun::CodigoDiagnostico;
using cotizador::nucleo::Aviso;
using cotizador::nucleo::CicloRefresco;
using cotizador::nucleo::DependenciasCiclo;
using cotizador::nucleo::Diario;
using cotizador::nucleo::DireccionCotizacion;
using cotizador::nucleo::EncolarEnDueno;
using cotizador::nucleo::Fallo;
using cotizador::nucleo::FuncionObtener;
using cotizador::nucleo::GuardarAjustesAviso;
using cotizador::nucleo::GuardarDireccion;
using cotizador::nucleo::GuardarMinutosRefresco;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorVenta;
using cotizador::nucleo::LeerMinutosRefresco;
using cotizador::nucleo::MotivoFallo;
using cotizador::nucleo::Notificador;
using cotizador::nucleo::ObtencionPagina;
using cotizador::nucleo::PedidoPagina;
using cotizador::nucleo::PosicionVentana;
using cotizador::nucleo::Precio;
using cotizador::nucleo::VistaCiclo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::u16string Pagina(const std::u16string& compra, const std::u16string& venta) {
  return u"<html>" + std::u16string(kMarcadorCompra) + compra + u"</div></div>" +
         std::u16string(kMarcadorVenta) + venta + u"</div></div></html>";
}

// The page fetch as the test scripts it: each refresh takes the next answer queued, or
// the standing one. A held answer keeps its fetch running until the test lets it go or
// the cycle cancels it.
class FuenteFalsa {
 public:
  struct Respuesta {
    std::u16string pagina;
    std::string fallo;  // not empty: the fetch fails with it
    bool retenida = false;
    std::optional<Fallo> motivo = std::nullopt;  // the kind the fetch tells, if any
  };

  void Encolar(Respuesta r) { cola_.push_back(std::move(r)); }
  void ServirSiempre(std::u16string pagina) { siempre_ = {std::move(pagina), "", false}; }
  void Soltar() {
    std::lock_guard<std::mutex> l(estado_->m);
    estado_->soltada = true;
    estado_->cv.notify_all();
  }

  FuncionObtener Funcion() {
    return [this](const PedidoPagina& pedido) {
      pedidos.push_back(pedido);
      Respuesta r = siempre_;
      if (!cola_.empty()) {
        r = std::move(cola_.front());
        cola_.pop_front();
      }
      return std::make_unique<Obtencion>(estado_, std::move(r));
    };
  }

  int Cancelaciones() const {
    std::lock_guard<std::mutex> l(estado_->m);
    return estado_->cancelaciones;
  }
  // The thread each fetch ran on, in order.
  std::vector<std::thread::id> Hilos() const {
    std::lock_guard<std::mutex> l(estado_->m);
    return estado_->hilos;
  }

  std::vector<PedidoPagina> pedidos;

 private:
  struct Estado {
    mutable std::mutex m;
    std::condition_variable cv;
    bool soltada = false;
    int cancelaciones = 0;
    std::vector<std::thread::id> hilos;
  };

  class Obtencion : public ObtencionPagina {
   public:
    Obtencion(std::shared_ptr<Estado> e, Respuesta r) : e_(std::move(e)), r_(std::move(r)) {}
    std::u16string Obtener() override {
      {
        std::lock_guard<std::mutex> l(e_->m);
        e_->hilos.push_back(std::this_thread::get_id());
      }
      if (r_.retenida) {
        std::unique_lock<std::mutex> l(e_->m);
        // Bounded, so that a cycle that never cancels fails the test instead of hanging it.
        e_->cv.wait_for(l, 20s, [&] { return e_->soltada || cancelada_; });
        if (cancelada_) throw plataforma::Error("ErrorCancelada: Fetch cancelled.");
      }
      if (!r_.fallo.empty() && r_.motivo)
        throw cotizador::nucleo::FalloObtencion(*r_.motivo, r_.fallo);
      if (!r_.fallo.empty()) throw plataforma::Error(r_.fallo);
      return r_.pagina;
    }
    void Cancelar() override {
      std::lock_guard<std::mutex> l(e_->m);
      cancelada_ = true;
      ++e_->cancelaciones;
      e_->cv.notify_all();
    }

   private:
    std::shared_ptr<Estado> e_;
    Respuesta r_;
    bool cancelada_ = false;  // under e_->m
  };

  std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
  std::deque<Respuesta> cola_;
  Respuesta siempre_;
};

// The owner's thread: what the worker hands over waits here until the test runs it.
class ColaDelDueno {
 public:
  EncolarEnDueno Funcion() {
    return [this](std::function<void()> f) {
      std::lock_guard<std::mutex> l(m_);
      cola_.push_back(std::move(f));
      cv_.notify_all();
    };
  }
  // Waits for the next piece of work (the fake fetch answers at once) and runs it.
  bool CorrerUna() {
    std::function<void()> f;
    {
      std::unique_lock<std::mutex> l(m_);
      if (!cv_.wait_for(l, 20s, [&] { return !cola_.empty(); })) return false;
      f = std::move(cola_.front());
      cola_.pop_front();
    }
    f();
    return true;
  }
  bool EsperarUna() {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, 20s, [&] { return !cola_.empty(); });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> cola_;
};

// Keeps what a window would show.
class VistaGrabadora : public VistaCiclo {
 public:
  std::string estado, motivo;
  std::vector<std::string> estados;  // every status text, in order
  int partes = -1, total = -1;
  std::string compra, venta;  // the price labels, as the window reads them
  TextosFrescura frescura;
  int frescuras = 0;  // times told
  std::vector<std::string> errores;
  int terminadas = 0;
  std::string pendientes;  // what the window says of the lines waiting

  void MostrarPrecio(Precio p, int32_t v) override {
    (p == Precio::Compra ? compra : venta) = plataforma::Utf8(cotizador::nucleo::TextoPrecio(v));
  }
  void MostrarDiario(const Diario&) override {}
  void AgregarAlDiario(const Diario&, std::u16string_view) override {}
  void MostrarEstado(const std::u16string& t, const std::u16string& m) override {
    estado = plataforma::Utf8(t);
    motivo = plataforma::Utf8(m);
    estados.push_back(estado);
  }
  void MostrarProgreso(int p, int t) override {
    partes = p;
    total = t;
  }
  void MostrarFrescura(const TextosFrescura& t) override {
    frescura = t;
    ++frescuras;
  }
  void MostrarError(const std::u16string& m) override {
    errores.push_back(plataforma::Utf8(m));
    if (alMostrarError) alMostrarError();
  }
  // Runs while an error box would wait for its answer, as a toolkit's box runs the loop.
  std::function<void()> alMostrarError;
  void MostrarPendientes(const std::u16string& a) override { pendientes = plataforma::Utf8(a); }
  void ActualizacionMostrada() override { ++terminadas; }
  void ReiniciarTic() override { ++reinicios; }
  int reinicios = 0;  // times the window's tick was started again
};

class NotificadorGrabador : public Notificador {
 public:
  std::vector<std::string> cuerpos;
  void Avisar(const Aviso& a) override { cuerpos.push_back(plataforma::Utf8(a.cuerpo)); }
};

struct Progreso {
  int partes, total;
  bool operator==(const Progreso&) const = default;
};

class Ciclo : public ::testing::Test {
 protected:
  Ciclo() {
    fs::create_directories(datos);
    fs::create_directories(aplicacion);
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    fuente.ServirSiempre(Pagina(u"1020", u"1060"));
  }

  std::unique_ptr<CicloRefresco> Crear() {
    DependenciasCiclo dep;
    dep.carpetaDatos = plataforma::DesdeUtf8(datos.string());
    dep.carpetaAplicacion = plataforma::DesdeUtf8(aplicacion.string());
    dep.reloj = reloj;
    dep.sonido = sonido;
    dep.almacen = &almacen;
    dep.avisos = avisos;
    dep.obtener = fuente.Funcion();
    dep.encolar = cola.Funcion();
    dep.direccion = direccion;
    auto c = std::make_unique<CicloRefresco>(std::move(dep), vista);
    c->Iniciar();
    return c;
  }

  // One tick, and the refresh it started, if any, to its end. True when one ran.
  bool Tic(CicloRefresco& c) {
    c.Tic();
    if (!c.Actualizando()) return false;
    EXPECT_TRUE(cola.CorrerUna()) << "the fetch never handed its result back";
    return true;
  }
  // Ticks until a refresh has run (at most a whole count).
  void Refrescar(CicloRefresco& c) {
    for (int i = 0; i < c.TicsEntreActualizaciones(); ++i)
      if (Tic(c)) return;
    ADD_FAILURE() << "no refresh within a whole count";
  }
  Progreso Barra() const { return {vista.partes, vista.total}; }

  void CapturaDiagnostica(const std::optional<std::u16string>& valor) {
    auto clave =
        plataforma::ClaveRegistro::Crear(plataforma::Colmena::UsuarioActual, u"\\Software\\korvex");
    if (valor) {
      clave.EscribirTexto(u"Status2", *valor);
    } else {
      plataforma::ValorRegistro numero;
      numero.tipo = plataforma::TipoValor::Dword;
      numero.numero = 1;
      clave.Escribir(u"Status2", numero);
    }
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path aplicacion = entorno.Raiz() / "programa";
  std::optional<std::u16string> direccion = u"https://cotizacion.prueba/dolar";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::shared_ptr<ReproductorGrabador> sonido = std::make_shared<ReproductorGrabador>();
  std::shared_ptr<NotificadorGrabador> avisos = std::make_shared<NotificadorGrabador>();
  plataforma::AlmacenRegistro almacen;
  FuenteFalsa fuente;
  VistaGrabadora vista;
  // Outlives every cycle: their workers hand their results to it.
  ColaDelDueno cola;
};

TEST_F(Ciclo, PrimeroAlPrimerTicYLuegoCadaSesentaContadosTrasElAnterior) {
  auto c = Crear();
  EXPECT_EQ(Barra(), (Progreso{0, 1}));
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(vista.compra, "") << "loading shows no price";

  c->Tic();
  ASSERT_TRUE(c->Actualizando()) << "the first tick refreshes";
  EXPECT_EQ(vista.estado, "Actualizando...");
  EXPECT_EQ(Barra(), (Progreso{1, 1})) << "a full bar while fetching";
  ASSERT_EQ(fuente.pedidos.size(), 1u);
  EXPECT_EQ(fuente.pedidos[0].direccion, u"https://cotizacion.prueba/dolar");
  EXPECT_EQ(fuente.pedidos[0].segundosLectura, 5);
  EXPECT_EQ(fuente.pedidos[0].segundosConexion, 5);
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_FALSE(c->Actualizando());
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(Barra(), (Progreso{0, 60}));
  EXPECT_EQ(vista.compra, "$1020");
  EXPECT_EQ(vista.venta, "$1060");
  EXPECT_EQ(vista.terminadas, 1);
  EXPECT_EQ(LeerTodo(datos / "memo.txt"),
            "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");

  for (int i = 1; i < 60; ++i) ASSERT_FALSE(Tic(*c)) << "tick " << i;
  EXPECT_EQ(Barra(), (Progreso{59, 60}));
  EXPECT_EQ(fuente.pedidos.size(), 1u);
  EXPECT_TRUE(Tic(*c));
  EXPECT_EQ(fuente.pedidos.size(), 2u);
  EXPECT_EQ(Barra(), (Progreso{0, 60}));
}

// The ticks that come while the fetch runs do not count: the bar stays full, and the
// next count starts only once the refresh has returned, however long it took.
TEST_F(Ciclo, MientrasObtieneLosTicsNoCuentanYLaBarraSigueLlena) {
  auto c = Crear();
  Refrescar(*c);
  fuente.Encolar({Pagina(u"1020", u"1070"), "", true});
  for (int i = 0; i < 60; ++i) c->Tic();
  ASSERT_TRUE(c->Actualizando());
  for (int i = 0; i < 300; ++i) c->Tic();
  EXPECT_FALSE(c->ActualizarAhora()) << "no second refresh while one runs";
  EXPECT_EQ(fuente.pedidos.size(), 2u);
  EXPECT_EQ(Barra(), (Progreso{60, 60}));
  EXPECT_EQ(vista.estado, "Actualizando...");
  fuente.Soltar();
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.venta, "$1070");
  EXPECT_EQ(Barra(), (Progreso{0, 60}));
  for (int i = 1; i < 60; ++i) ASSERT_FALSE(Tic(*c));
  EXPECT_TRUE(Tic(*c));
}

// "Actualizar ahora" refreshes at once, wherever the count was, and starts it again.
TEST_F(Ciclo, ActualizarAhoraRefrescaYReiniciaLaCuenta) {
  auto c = Crear();
  Refrescar(*c);
  for (int i = 0; i < 25; ++i) Tic(*c);
  ASSERT_EQ(Barra(), (Progreso{25, 60}));
  fuente.ServirSiempre(Pagina(u"1020", u"1070"));
  EXPECT_EQ(vista.reinicios, 0) << "the count's own refreshes keep the tick where it is";
  ASSERT_TRUE(c->ActualizarAhora());
  EXPECT_EQ(vista.reinicios, 1) << "the next tick a whole second after the refresh started";
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(fuente.pedidos.size(), 2u);
  EXPECT_EQ(c->Registro().Venta(), 1070);
  EXPECT_EQ(Barra(), (Progreso{0, 60}));
  for (int i = 0; i < 59; ++i) Tic(*c);
  EXPECT_EQ(fuente.pedidos.size(), 2u) << "the next refresh is a whole count later";
  Tic(*c);
  EXPECT_EQ(fuente.pedidos.size(), 3u);
}

// What a refresh shows for each way a fetch or a page can go: a failure shows "Error"
// with its reason for the tooltip and keeps the prices; the next good refresh records
// and clears both. The fetch's own time limits (a silent server, a dripping answer)
// end in such failures, and are the page fetch's tests.
TEST_F(Ciclo, CadaFalloDaErrorConSuMotivoYElSiguienteBuenoLoBorra) {
  const struct {
    const char* caso;
    FuenteFalsa::Respuesta respuesta;
    const char* estado;
    const char16_t* motivo;
    bool gris = false;  // a page without the prices greys them at once
  } casos[] = {
      {"tiempo agotado",
       {u"", "ErrorTiempoAgotado: Read timed out.", false, Fallo{MotivoFallo::SinRespuesta}},
       "Error",
       u"cotizacion.prueba no respondió a tiempo."},
      {"conexión rechazada",
       {u"", "ErrorSocket: Cannot connect to 127.0.0.1:9: Connection refused.", false,
        Fallo{MotivoFallo::SinConexion}},
       "Error",
       u"No se pudo conectar con cotizacion.prueba: ¿hay conexión a Internet?"},
      {"un estado HTTP de error",
       {u"", "ErrorProtocoloHTTP: status 404.", false, Fallo{MotivoFallo::ErrorDelSitio, 404}},
       "Error",
       u"cotizacion.prueba respondió con el error 404."},
      {"un fallo sin clase conocida",
       {u"", "std::bad_alloc: memoria", false},
       "Error",
       u"La actualización falló; el detalle está en la salida de errores."},
      {"compra ilegible: la venta queda sin leer",
       {Pagina(u"1.020", u"1075"), "", false},
       "Error",
       u"La página de cotizacion.prueba trae un precio que no se puede leer."},
      {"página sin marcadores: no es un fallo, pero se dice por qué",
       {u"<html>mantenimiento</html>", "", false},
       "",
       u"La página de cotizacion.prueba llegó sin los precios.",
       true},
      {"página con un solo precio",
       {u"<html>" + std::u16string(kMarcadorVenta) + u"1060</div></div></html>", "", false},
       "",
       u"La página de cotizacion.prueba llegó sin el precio de compra.",
       true},
  };
  auto c = Crear();
  Refrescar(*c);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    fuente.Encolar(caso.respuesta);
    Refrescar(*c);
    EXPECT_EQ(vista.estado, caso.estado);
    EXPECT_EQ(vista.motivo, plataforma::Utf8(caso.motivo));
    // One state, one text: the prices' tooltip and the tray's say the same sentence.
    const std::u16string situacion =
        caso.gris ? u"Sin confirmar desde las 10:25" : u"Confirmados a las 10:25";
    EXPECT_EQ(vista.frescura.vencidos, caso.gris);
    EXPECT_EQ(vista.frescura.motivo, situacion + u". " + caso.motivo);
    EXPECT_EQ(vista.frescura.resumen,
              u"COMPRA $1020 · VENTA $1060 = (0 % hoy)\n" +
                  (caso.gris ? situacion : u"Confirmados hace menos de un minuto") + u"\n" +
                  caso.motivo)
        << plataforma::Utf8(vista.frescura.resumen);
    EXPECT_EQ(vista.venta, "$1060");
    EXPECT_EQ(c->Registro().Compra(), 1020);
    // A refresh that starts keeps the last reason until it ends.
    c->ActualizarAhora();
    EXPECT_EQ(vista.estado, "Actualizando...");
    EXPECT_EQ(vista.motivo, plataforma::Utf8(caso.motivo));
    ASSERT_TRUE(cola.CorrerUna());
    EXPECT_EQ(vista.estado, "");
    EXPECT_EQ(vista.motivo, "");
    EXPECT_EQ(vista.frescura.motivo, u"");
    EXPECT_EQ(vista.frescura.resumen,
              u"COMPRA $1020 · VENTA $1060 = (0 % hoy)\nConfirmados hace menos de un minuto");
  }
  EXPECT_TRUE(vista.errores.empty()) << "a refresh's failure is no error box";
  EXPECT_EQ(sonido->reproducidos.size(), 1u) << "only the first refresh changed the price";
}

// The reason shown is always the last refresh's: a server gone down after a page
// without prices is not "without prices" any more, and a state greyed by the page is not
// told as confirmed at the same time.
TEST_F(Ciclo, ElMotivoEsSiempreElDeLaUltimaActualizacion) {
  auto c = Crear();
  Refrescar(*c);
  reloj->segundos += 61;
  fuente.Encolar({u"<html>mantenimiento</html>", "", false});
  Refrescar(*c);
  EXPECT_TRUE(vista.frescura.vencidos);
  EXPECT_EQ(vista.frescura.resumen,
            u"COMPRA $1020 · VENTA $1060 = (0 % hoy)\nSin confirmar desde las 10:25\n"
            u"La página de cotizacion.prueba llegó sin los precios.");

  reloj->segundos += 61;
  fuente.Encolar({u"", "ErrorSocket: Cannot connect", false, Fallo{MotivoFallo::SinConexion}});
  Refrescar(*c);
  const std::u16string sinConexion =
      u"No se pudo conectar con cotizacion.prueba: ¿hay conexión a Internet?";
  EXPECT_EQ(vista.motivo, plataforma::Utf8(sinConexion));
  EXPECT_EQ(vista.frescura.motivo, u"Sin confirmar desde las 10:25. " + sinConexion);
  EXPECT_EQ(
      vista.frescura.resumen,
      u"COMPRA $1020 · VENTA $1060 = (0 % hoy)\nSin confirmar desde las 10:25\n" + sinConexion);
}

// A page that answers without a price once may be the site's passing glitch; without the
// same price at the next refresh it has changed, and is told so, never as a failure to
// wait out. A page with both prices, or one that did not answer, starts the count again.
TEST_F(Ciclo, UnaPaginaQueSigueSinUnPrecioSeDiceCambiada) {
  const std::string una = "La página de cotizacion.prueba llegó sin el precio de venta.";
  const std::string cambiada =
      "cotizacion.prueba: la página ya no muestra el precio de venta; «Probar» en "
      "Preferencias… dice qué marca falta.";
  auto c = Crear();
  const auto refrescar = [&](FuenteFalsa::Respuesta o) {
    reloj->segundos += 61;
    fuente.Encolar(std::move(o));
    Refrescar(*c);
  };
  const FuenteFalsa::Respuesta sinVenta{
      u"<html>" + std::u16string(kMarcadorCompra) + u"1020</div></div></html>", "", false};
  refrescar(sinVenta);
  EXPECT_EQ(vista.motivo, una);
  EXPECT_EQ(vista.estado, "") << "a page that answered is no Error";
  refrescar(sinVenta);
  EXPECT_EQ(vista.motivo, cambiada);
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(plataforma::Utf8(vista.frescura.motivoBreve),
            "la página ya no muestra el precio de venta");
  refrescar(sinVenta);
  EXPECT_EQ(vista.motivo, cambiada) << "it stays so while the page does";

  refrescar({Pagina(u"1020", u"1060"), "", false});
  EXPECT_EQ(vista.motivo, "");
  refrescar(sinVenta);
  EXPECT_EQ(vista.motivo, una) << "a good page in between starts again";

  refrescar({u"", "ErrorSocket: Cannot connect", false, Fallo{MotivoFallo::SinConexion}});
  refrescar(sinVenta);
  EXPECT_EQ(vista.motivo, una) << "a refresh that got no page starts again too";
  refrescar({u"<html>" + std::u16string(kMarcadorVenta) + u"1060</div></div></html>", "", false});
  EXPECT_EQ(vista.motivo, "La página de cotizacion.prueba llegó sin el precio de compra.")
      << "another price missing is another count";
}

// A first start without a network: the empty price boxes and the tray say why at once,
// without waiting for the prices to count as old.
TEST_F(Ciclo, UnPrimerInicioSinRedDiceElMotivoEnSeguida) {
  fuente.ServirSiempre(u"");
  fuente.Encolar({u"", "ErrorSocket: Cannot resolve", false, Fallo{MotivoFallo::SinConexion}});
  auto c = Crear();
  Refrescar(*c);
  EXPECT_EQ(vista.compra, "");
  EXPECT_FALSE(vista.frescura.vencidos);
  EXPECT_EQ(vista.frescura.motivo,
            u"Sin confirmar desde el inicio. No se pudo conectar con "
            u"cotizacion.prueba: ¿hay conexión a Internet?");
  EXPECT_EQ(vista.frescura.resumen,
            u"Cambiolo: todavía sin precios\nNo se pudo conectar con "
            u"cotizacion.prueba: ¿hay conexión a Internet?");
}

TEST_F(Ciclo, CopiaCrudaSoloConLaCapturaActiva) {
  const fs::path copia = aplicacion / "rta.raw";
  CapturaDiagnostica(CodigoDiagnostico());
  fuente.ServirSiempre(u"<html>sin precios</html>");
  auto c = Crear();
  Refrescar(*c);
  EXPECT_EQ(LeerTodo(copia), "<html>sin precios</html>") << "also without prices in it";

  fuente.ServirSiempre(Pagina(u"1020", u"1060"));
  Refrescar(*c);
  EXPECT_EQ(LeerTodo(copia), plataforma::Utf8(Pagina(u"1020", u"1060")));

  // Switched off without a restart: the copy stays as the last capture left it.
  CapturaDiagnostica(u"");
  fuente.ServirSiempre(Pagina(u"1030", u"1060"));
  Refrescar(*c);
  EXPECT_EQ(vista.compra, "$1030");
  EXPECT_EQ(LeerTodo(copia), plataforma::Utf8(Pagina(u"1020", u"1060")));

  // A switch that cannot be read is the refresh's failure.
  CapturaDiagnostica(std::nullopt);
  fuente.ServirSiempre(Pagina(u"1040", u"1060"));
  Refrescar(*c);
  EXPECT_EQ(vista.estado, "Error");
  EXPECT_EQ(vista.compra, "$1030");
}

// The program's folder may be writable by others: a link planted as the copy's name
// is never written through, and the refresh goes on as with any copy that cannot be
// written.
TEST_F(Ciclo, LaCopiaCrudaNoSigueUnEnlacePlantado) {
  const fs::path ajeno = entorno.Raiz() / "ajeno";
  EscribirTodo(ajeno, "del usuario");
  std::error_code ec;
  fs::create_symlink(ajeno, aplicacion / "rta.raw", ec);
  if (ec || !fs::is_symlink(aplicacion / "rta.raw"))
    GTEST_SKIP() << "this system made no symbolic link";
  CapturaDiagnostica(CodigoDiagnostico());
  fuente.ServirSiempre(Pagina(u"1020", u"1060"));
  auto c = Crear();
  Refrescar(*c);
  EXPECT_EQ(LeerTodo(ajeno), "del usuario");
  EXPECT_TRUE(fs::is_symlink(aplicacion / "rta.raw"));
  EXPECT_EQ(vista.compra, "$1020");
  EXPECT_EQ(vista.estado, "");
}

// Closing gives up the fetch under way at once: nothing recorded, no "Error", the
// window's place kept; the fetch's late result only ends the refresh's bookkeeping.
TEST_F(Ciclo, CerrarAbandonaLaObtencionYGuardaElLugar) {
  auto c = Crear();
  EXPECT_EQ(c->PosicionGuardada(), std::nullopt) << "the system places a first window";
  fuente.Encolar({Pagina(u"1020", u"1060"), "", true});
  c->Tic();
  ASSERT_TRUE(c->Actualizando());
  const auto inicio = std::chrono::steady_clock::now();
  c->Cerrar({123, 77});
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s) << "closing waited for the fetch";
  EXPECT_EQ(fuente.Cancelaciones(), 1);
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_FALSE(c->Actualizando());
  EXPECT_NE(vista.estado, "Error");
  EXPECT_EQ(vista.compra, "");
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
  EXPECT_EQ(c->PosicionGuardada(), (PosicionVentana{123, 77}));
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Left", -1), 123);
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Top", -1), 77);
  c->Cerrar({1, 1});
  EXPECT_EQ(c->PosicionGuardada(), (PosicionVentana{123, 77})) << "closing happens once";
  EXPECT_TRUE(vista.errores.empty());
}

// Every fetch of a cycle runs on one thread of its own, made at the first refresh and
// kept: a failed refresh, a cancelled one and the refreshes after them all use it.
TEST_F(Ciclo, TodasLasObtencionesCorrenEnUnSoloHiloPropio) {
  auto c = Crear();
  Refrescar(*c);
  fuente.Encolar({u"", "ErrorSocket: Connection refused.", false, Fallo{MotivoFallo::SinConexion}});
  ASSERT_TRUE(c->ActualizarAhora());
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.estado, "Error");
  // A held fetch of the old address, given up for a new one, which follows it.
  fuente.Encolar({Pagina(u"1020", u"1060"), "", true});
  ASSERT_TRUE(c->ActualizarAhora());
  GuardarDireccion(almacen, u"https://otra.prueba/dolar");
  c->AplicarPreferencias();
  ASSERT_TRUE(cola.CorrerUna()) << "the given-up fetch never handed back";
  ASSERT_TRUE(cola.CorrerUna()) << "the new address was never fetched";
  EXPECT_EQ(fuente.pedidos.back().direccion, u"https://otra.prueba/dolar");
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(vista.venta, "$1060");

  const auto hilos = fuente.Hilos();
  ASSERT_EQ(hilos.size(), 4u);
  for (const auto& h : hilos) EXPECT_EQ(h, hilos[0]);
  EXPECT_NE(hilos[0], std::this_thread::get_id()) << "a fetch ran on the owner's thread";
}

// A cycle destroyed while its fetch waits on a silent server gives the fetch up and
// ends its thread at once, without waiting for the server.
TEST_F(Ciclo, DestruirloMientrasObtieneTerminaEnSeguida) {
  auto c = Crear();
  fuente.Encolar({Pagina(u"1020", u"1060"), "", true});
  c->Tic();
  ASSERT_TRUE(c->Actualizando());
  const auto inicio = std::chrono::steady_clock::now();
  c.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s) << "the end waited for the fetch";
  EXPECT_EQ(fuente.Cancelaciones(), 1);
  EXPECT_EQ(fuente.Hilos().size(), 1u);
  // What the given-up fetch handed over finds the cycle gone.
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.compra, "");
}

// A result handed over after the cycle is gone finds nothing to touch.
TEST_F(Ciclo, UnResultadoQueLlegaTrasElCicloNoHaceNada) {
  auto c = Crear();
  c->Tic();
  ASSERT_TRUE(cola.EsperarUna());
  c.reset();
  const int terminadas = vista.terminadas;
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.terminadas, terminadas);
  EXPECT_EQ(vista.compra, "");
}

TEST_F(Ciclo, LaDireccionVieneDelEntornoDelAlmacenODeLaConstruccion) {
  direccion.reset();
  auto c = Crear();
  EXPECT_EQ(plataforma::Utf8(c->Direccion()), CAMBIOLO_URL_PRUEBAS) << "nothing stored";

  GuardarDireccion(almacen, u"https://guardada.prueba/dolar");
  EXPECT_EQ(plataforma::Utf8(c->Direccion()), CAMBIOLO_URL_PRUEBAS) << "until applied";
  c->AplicarPreferencias();
  Refrescar(*c);
  ASSERT_EQ(fuente.pedidos.size(), 1u);
  EXPECT_EQ(fuente.pedidos.back().direccion, u"https://guardada.prueba/dolar");

  entorno.Fijar("CAMBIOLO_URL", "https://entorno.prueba/dolar");
  c->AplicarPreferencias();
  c->ActualizarAhora();
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(fuente.pedidos.back().direccion, u"https://entorno.prueba/dolar");
  EXPECT_EQ(DireccionCotizacion(nullptr), u"https://entorno.prueba/dolar");

  entorno.Fijar("CAMBIOLO_URL", std::nullopt);
  GuardarDireccion(almacen, u"");
  c->AplicarPreferencias();
  EXPECT_EQ(plataforma::Utf8(c->Direccion()), CAMBIOLO_URL_PRUEBAS) << "emptied: the build's";
  EXPECT_EQ(DireccionCotizacion(&almacen), DireccionCotizacion(nullptr));
}

// A first start with no page set (no variable, nothing stored, the build's stand-in
// address): nothing is fetched however long it runs, the status and the line under the
// prices say how to set one, and the window is asked once to open the preferences. The
// first address saved there is fetched at once.
TEST_F(Ciclo, SinPaginaNadaSeTraeHastaQueSeGuardaUna) {
  direccion.reset();
  auto c = Crear();
  EXPECT_TRUE(c->SinPagina());
  EXPECT_EQ(vista.estado, "Sin página");
  EXPECT_NE(vista.motivo.find("escriba su dirección en Preferencias… (clic derecho en la ventana)"),
            std::string::npos)
      << vista.motivo;
  EXPECT_EQ(plataforma::Utf8(vista.frescura.confirmado),
            "Sin página de la cotización: escríbala en Preferencias…");
  EXPECT_NE(plataforma::Utf8(vista.frescura.resumen).find(vista.motivo), std::string::npos)
      << "the tray says it too";
  EXPECT_TRUE(c->PedirPaginaUnaVez());
  EXPECT_FALSE(c->PedirPaginaUnaVez()) << "once";

  for (int i = 0; i < 3 * 60; ++i) ASSERT_FALSE(Tic(*c)) << "tick " << i;
  EXPECT_FALSE(c->ActualizarAhora());
  EXPECT_FALSE(c->Actualizando());
  EXPECT_TRUE(fuente.pedidos.empty());
  EXPECT_EQ(Barra(), (Progreso{0, 1})) << "nothing to count towards";
  EXPECT_EQ(vista.estado, "Sin página");

  // Other preferences saved, still no page: still nothing.
  GuardarMinutosRefresco(almacen, 5);
  EXPECT_FALSE(c->AplicarPreferencias());
  EXPECT_TRUE(fuente.pedidos.empty());

  GuardarDireccion(almacen, u"https://guardada.prueba/dolar");
  EXPECT_TRUE(c->AplicarPreferencias());
  EXPECT_FALSE(c->SinPagina());
  ASSERT_EQ(fuente.pedidos.size(), 1u);
  EXPECT_EQ(fuente.pedidos[0].direccion, u"https://guardada.prueba/dolar");
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(vista.motivo, "");
  EXPECT_EQ(plataforma::Utf8(vista.frescura.confirmado), "Confirmados a las 10:25");
  EXPECT_EQ(Barra(), (Progreso{0, 5 * 60}));
  EXPECT_FALSE(c->PedirPaginaUnaVez());
}

// What counts as a page set: the variable, a stored address, or a build given a real one.
TEST_F(Ciclo, UnaPaginaFijadaPorElEntornoElAlmacenOLaConstruccion) {
  EXPECT_TRUE(cotizador::nucleo::PaginaSinFijar(&almacen));
  EXPECT_TRUE(cotizador::nucleo::PaginaSinFijar(nullptr));
  entorno.Fijar("CAMBIOLO_URL", "https://entorno.prueba/dolar");
  EXPECT_FALSE(cotizador::nucleo::PaginaSinFijar(&almacen));
  entorno.Fijar("CAMBIOLO_URL", "");
  EXPECT_TRUE(cotizador::nucleo::PaginaSinFijar(&almacen)) << "set but empty: not set";
  GuardarDireccion(almacen, u"https://guardada.prueba/dolar");
  EXPECT_FALSE(cotizador::nucleo::PaginaSinFijar(&almacen));

  // Whether the build's own address is one: only a stand-in of the reserved domain is not.
  struct Caso {
    const char16_t* direccion;
    bool deMuestra;
  };
  for (const Caso& k :
       {Caso{u"https://cotizacion.invalid/dolar", true},
        Caso{u"https://COTIZACION.INVALID./dolar", true}, Caso{u"http://invalid/", true},
        Caso{u"", true}, Caso{u"  ", true}, Caso{u"https://www.ejemplo.com/dolar", false},
        Caso{u"https://invalid.ejemplo.com/dolar", false},
        Caso{u"https://ejemplo.invalido/", false},
        Caso{u"https://usuario@sitio.invalid:8443/x", true}})
    EXPECT_EQ(cotizador::nucleo::DireccionDeMuestra(k.direccion), k.deMuestra)
        << plataforma::Utf8(k.direccion);

  // Handed in, an address is always one to fetch, whatever the store holds.
  GuardarDireccion(almacen, u"");
  entorno.Fijar("CAMBIOLO_URL", std::nullopt);
  auto c = Crear();
  EXPECT_FALSE(c->SinPagina());
  EXPECT_TRUE(Tic(*c));
}

// A new address from "Preferencias…" is tried at once, not at the end of the count;
// a fetch of the old one under way is given up and the new one follows it.
TEST_F(Ciclo, OtraDireccionGuardadaSeActualizaEnSeguida) {
  GuardarDireccion(almacen, *direccion);
  auto c = Crear();
  Refrescar(*c);
  for (int i = 0; i < 14; ++i) ASSERT_FALSE(Tic(*c));
  EXPECT_EQ(Barra(), (Progreso{14, 60}));

  GuardarAjustesAviso(almacen, {false, 0, {}});
  EXPECT_FALSE(c->AplicarPreferencias()) << "the same address: the count goes on";
  EXPECT_FALSE(c->Actualizando());

  GuardarDireccion(almacen, u"https://nueva.prueba/dolar");
  const int reinicios = vista.reinicios;
  EXPECT_TRUE(c->AplicarPreferencias());
  EXPECT_EQ(vista.reinicios, reinicios + 1) << "a new address starts the tick again too";
  ASSERT_TRUE(c->Actualizando());
  EXPECT_EQ(fuente.pedidos.back().direccion, u"https://nueva.prueba/dolar");
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(vista.estado, "");
  EXPECT_EQ(Barra(), (Progreso{0, 60})) << "the count starts again after it";

  // While the old address is being fetched: that fetch is dropped, the new one follows.
  fuente.Encolar({Pagina(u"9999", u"9999"), "", true});
  ASSERT_TRUE(c->ActualizarAhora());
  GuardarDireccion(almacen, u"https://otra.prueba/dolar");
  EXPECT_FALSE(c->AplicarPreferencias()) << "one refresh at a time";
  EXPECT_EQ(fuente.Cancelaciones(), 1);
  ASSERT_TRUE(cola.CorrerUna());  // the given-up fetch ends, and the new one starts
  ASSERT_TRUE(c->Actualizando());
  EXPECT_EQ(fuente.pedidos.back().direccion, u"https://otra.prueba/dolar");
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_FALSE(c->Actualizando());
  EXPECT_EQ(c->Registro().Compra(), 1020) << "the given-up page is not recorded";
}

// One notification per page worth it, by the settings stored when last applied.
TEST_F(Ciclo, AvisaSegunLosAjustesAplicados) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1000\r\nVENTA=1060\r\n");
  GuardarAjustesAviso(almacen, {true, 20, {}});
  GuardarDireccion(almacen, *direccion);  // applying the alerts fetches nothing
  auto c = Crear();
  fuente.ServirSiempre(Pagina(u"1010", u"1075"));  // +1.0 % and +1.4 %
  Refrescar(*c);
  EXPECT_TRUE(avisos->cuerpos.empty());
  fuente.ServirSiempre(Pagina(u"1040", u"1075"));  // +3.0 %
  Refrescar(*c);
  ASSERT_EQ(avisos->cuerpos.size(), 1u);
  // From the price in force when the day began, the settings file's: +4 %.
  EXPECT_EQ(avisos->cuerpos[0],
            "COMPRA $1010 → $1040 (+3,0 %) · +4,0 % desde el inicio del día\n"
            "VENTA $1075 (sin cambio)");

  GuardarAjustesAviso(almacen, {false, 0, {}});
  c->AplicarPreferencias();
  fuente.ServirSiempre(Pagina(u"1100", u"1200"));
  Refrescar(*c);
  EXPECT_EQ(avisos->cuerpos.size(), 1u);
  EXPECT_EQ(vista.venta, "$1200") << "recorded all the same";
}

// A climb in small steps alerts once it has crossed the threshold: counted from the
// day's first price (the journal's, read at the start) until an alert is sent, from
// that alert's price after it, and from the first price of each new day.
TEST_F(Ciclo, UnaSubidaEnPasosChicosAvisaAlCruzarElUmbral) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1110\r\n");
  EscribirTodo(datos / "memo.txt",
               "13/03 16:00 VENTA 1090 -> 1102\r\n14/03 09:00 VENTA 1102 -> 1110\r\n");
  GuardarAjustesAviso(almacen, {true, 15, {}});
  auto c = Crear();
  for (const char16_t* venta : {u"1118", u"1126", u"1134", u"1142"}) {
    fuente.ServirSiempre(Pagina(u"1020", venta));
    Refrescar(*c);
  }
  ASSERT_EQ(avisos->cuerpos.size(), 1u) << "one alert, at 1126: 2.2 % above 1102";
  EXPECT_EQ(avisos->cuerpos[0],
            "COMPRA $1020 (sin cambio)\n"
            "VENTA $1126 ▲ +8 · hoy +24 (+2,2 %) · +2,2 % desde el inicio del día");

  fuente.ServirSiempre(Pagina(u"1020", u"1144"));  // +1.6 % from 1126
  Refrescar(*c);
  ASSERT_EQ(avisos->cuerpos.size(), 2u);
  EXPECT_EQ(avisos->cuerpos[1],
            "COMPRA $1020 (sin cambio)\n"
            "VENTA $1144 ▲ +2 · hoy +42 (+3,8 %) · +1,6 % desde el último aviso");

  // A new day counts from its first price, whatever was told the day before.
  reloj->momento = {2025, 3, 15, 0, 1, 0};
  fuente.ServirSiempre(Pagina(u"1020", u"1160"));  // +1.4 % from 1144
  Refrescar(*c);
  EXPECT_EQ(avisos->cuerpos.size(), 2u);
  fuente.ServirSiempre(Pagina(u"1020", u"1163"));
  Refrescar(*c);
  ASSERT_EQ(avisos->cuerpos.size(), 3u);
  EXPECT_EQ(avisos->cuerpos[2],
            "COMPRA $1020 (sin cambio)\n"
            "VENTA $1163 ▲ +3 · hoy +19 (+1,7 %) · +1,7 % desde el inicio del día");
}

// The selling price's move: read from the journal at the start, followed change by
// change and at midnight, and told under the prices, in the tray and in the alert.
TEST_F(Ciclo, ElMovimientoDelDiaSigueAlDiarioYAlCambioDeDia) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1000\r\nVENTA=1070\r\n");
  EscribirTodo(datos / "memo.txt",
               "13/03 16:00 VENTA 1050 -> 1060\r\n14/03 09:00 VENTA 1060 -> 1070\r\n");
  auto c = Crear();
  EXPECT_EQ(plataforma::Utf8(vista.frescura.movimiento), "▲ +10 (+0,9 % hoy)")
      << "the journal's move beside its last price, shown grey from the start";
  EXPECT_EQ(vista.frescura.venta, 1070);
  EXPECT_TRUE(vista.frescura.vencidos);

  fuente.ServirSiempre(Pagina(u"1000", u"1075"));
  Refrescar(*c);
  const std::string masCinco = "▲ +5 · hoy +15 (+1,4 %)";
  EXPECT_EQ(plataforma::Utf8(vista.frescura.movimiento), masCinco);
  EXPECT_EQ(vista.frescura.venta, 1075);
  EXPECT_EQ(vista.frescura.sentido, cotizador::nucleo::Sentido::Sube);
  EXPECT_EQ(plataforma::Utf8(vista.frescura.resumen),
            "COMPRA $1000 · VENTA $1075 " + masCinco + "\nConfirmados hace menos de un minuto");
  ASSERT_EQ(avisos->cuerpos.size(), 1u);
  EXPECT_EQ(avisos->cuerpos[0], "COMPRA $1000 (sin cambio)\nVENTA $1075 " + masCinco);

  reloj->momento = {2025, 3, 15, 0, 1, 0};
  ASSERT_FALSE(Tic(*c));
  EXPECT_EQ(plataforma::Utf8(vista.frescura.movimiento), "= (0 % hoy)") << "a new day";
  EXPECT_EQ(vista.frescura.sentido, cotizador::nucleo::Sentido::Igual);

  fuente.ServirSiempre(Pagina(u"1000", u"1050"));
  Refrescar(*c);
  EXPECT_EQ(plataforma::Utf8(vista.frescura.movimiento), "▼ −25 (−2,3 % hoy)");
  EXPECT_EQ(vista.frescura.sentido, cotizador::nucleo::Sentido::Baja);
  ASSERT_EQ(avisos->cuerpos.size(), 2u);
  EXPECT_EQ(avisos->cuerpos[1], "COMPRA $1000 (sin cambio)\nVENTA $1050 ▼ −25 (−2,3 % hoy)");
  // What was followed is what the journal on disk tells.
  EXPECT_EQ(vista.frescura.movimiento,
            cotizador::nucleo::TextoMovimiento(cotizador::nucleo::MovimientoDeVenta(
                LeerTodo(datos / "memo.txt"), reloj->momento)));
}

// Failed refreshes confirm nothing: two periods of them grey the prices and say since
// when, in the window and in the tray; the next good one restores them.
TEST_F(Ciclo, LasActualizacionesFallidasNoConfirman) {
  auto c = Crear();
  EXPECT_EQ(vista.frescura.confirmado, u"");
  EXPECT_EQ(vista.frescura.resumen, u"Cambiolo: todavía sin precios");
  Refrescar(*c);
  EXPECT_EQ(vista.frescura.confirmado, u"Confirmados a las 10:25");
  EXPECT_FALSE(vista.frescura.vencidos);
  EXPECT_EQ(vista.frescura.motivo, u"");

  fuente.ServirSiempre(u"");
  for (int i = 0; i < 2; ++i)
    fuente.Encolar(
        {u"", "ErrorTiempoAgotado: Read timed out.", false, Fallo{MotivoFallo::SinRespuesta}});
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    reloj->segundos += 61;
    Refrescar(*c);
    EXPECT_EQ(vista.estado, "Error");
  }
  EXPECT_TRUE(vista.frescura.vencidos) << "reviewed at every tick";
  EXPECT_EQ(vista.frescura.confirmado, u"Sin confirmar desde 10:25")
      << "grey prices are not told as confirmed under them";
  EXPECT_EQ(vista.frescura.motivo,
            u"Sin confirmar desde las 10:25. cotizacion.prueba no respondió a tiempo.");
  EXPECT_EQ(vista.frescura.resumen,
            u"COMPRA $1020 · VENTA $1060 = (0 % hoy)\nSin confirmar desde las 10:25\n"
            u"cotizacion.prueba no respondió a tiempo.");

  fuente.ServirSiempre(Pagina(u"1020", u"1060"));
  reloj->momento.minuto = 28;
  Refrescar(*c);
  EXPECT_FALSE(vista.frescura.vencidos);
  EXPECT_EQ(vista.frescura.confirmado, u"Confirmados a las 10:28");
}

// Each refresh that gives both prices leaves its time for `cambiolo --estado`, with the
// period in force; one that gives only one price, or fails, leaves the last one as it was.
TEST_F(Ciclo, SoloLaActualizacionCompletaDejaSuConfirmacion) {
  const fs::path archivo = datos / "Cambiolo.estado";
  auto c = Crear();
  EXPECT_FALSE(fs::exists(archivo)) << "nothing confirmed yet";
  Refrescar(*c);
  const cotizador::nucleo::Confirmacion primera{1020, 1060, reloj->momento,
                                                plataforma::DesfaseUtc(reloj->momento), 60};
  EXPECT_EQ(cotizador::nucleo::LeerConfirmacion(LeerTodo(archivo)), primera);

  reloj->momento.minuto = 26;
  fuente.Encolar(
      {u"<html>" + std::u16string(kMarcadorCompra) + u"1030</div></div></html>", "", false});
  c->ActualizarAhora();
  ASSERT_TRUE(cola.CorrerUna());
  fuente.Encolar({u"", "ErrorSocket: Cannot connect", false, Fallo{MotivoFallo::SinConexion}});
  c->ActualizarAhora();
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(cotizador::nucleo::LeerConfirmacion(LeerTodo(archivo)), primera);

  reloj->momento.minuto = 27;
  c->ActualizarAhora();
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(cotizador::nucleo::LeerConfirmacion(LeerTodo(archivo)),
            (cotizador::nucleo::Confirmacion{1020, 1060, reloj->momento,
                                             plataforma::DesfaseUtc(reloj->momento), 60}));
}

// Reviewed at every tick, told to the window only when a text changes: an idle window
// is not woken to set the same texts again.
TEST_F(Ciclo, LaFrescuraSoloSeDiceCuandoCambia) {
  auto c = Crear();
  Refrescar(*c);
  const int tras = vista.frescuras;
  ASSERT_EQ(vista.frescura.confirmado, u"Confirmados a las 10:25");
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(Tic(*c));
  EXPECT_EQ(vista.frescuras, tras) << "the same texts told again";

  // A minute on, the tray's summary says so.
  reloj->segundos += 60;
  Tic(*c);
  EXPECT_EQ(vista.frescuras, tras + 1);
  EXPECT_NE(vista.frescura.resumen.find(u"hace 1 min"), std::u16string::npos)
      << plataforma::Utf8(vista.frescura.resumen);
  Tic(*c);
  EXPECT_EQ(vista.frescuras, tras + 1);
}

// Journal lines that cannot be written wait; at closing, those still unwritten are
// named in an error box with the file, and written to standard error.
TEST_F(Ciclo, AlCerrarNombraLasLineasQueNoSeEscribieron) {
  fs::create_directories(datos / "memo.txt");  // no file can be written there
  auto c = Crear();
  ASSERT_EQ(vista.errores.size(), 1u) << "loading says the journal cannot be read";
  EXPECT_EQ(vista.pendientes, "");
  Refrescar(*c);
  EXPECT_EQ(vista.venta, "$1060");
  EXPECT_EQ(vista.pendientes, "2 líneas sin escribir en el diario");
  ::testing::internal::CaptureStderr();
  c->Cerrar({0, 0});
  const std::string salida = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(vista.errores.size(), 2u);
  const std::string archivo = plataforma::Utf8(c->Registro().ArchivoDiario());
  const std::string lineas = "14/03 10:25 COMPRA 0 -> 1020\n14/03 10:25 VENTA 0 -> 1060";
  // Named, kept beside the journal for the next start, and listed in the box.
  EXPECT_EQ(vista.errores[1], "No se pudieron escribir 2 líneas del diario en \"" + archivo +
                                  "\"; se guardan en \"" + (datos / "memo.pendiente.txt").string() +
                                  "\" y se agregan al diario en el próximo inicio:\n" + lineas);
  EXPECT_NE(salida.find(lineas + "\n"), std::string::npos) << salida;
  EXPECT_EQ(LeerTodo(datos / "memo.pendiente.txt"),
            "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
}

}  // namespace

// The period kept in the store: only the ones the dialog offers are taken, anything else
// (a hand-edited value, another type) is the minute of always.
TEST_F(Ciclo, ElPeriodoGuardadoSeLeeYSoloUnoOfrecido) {
  struct Caso {
    const char* nombre;
    std::optional<plataforma::ValorRegistro> valor;  // none: nothing stored
    int minutos;
  };
  auto dword = [](uint32_t n) {
    plataforma::ValorRegistro v;
    v.tipo = plataforma::TipoValor::Dword;
    v.numero = n;
    return v;
  };
  plataforma::ValorRegistro texto;
  texto.tipo = plataforma::TipoValor::Texto;
  texto.texto = u"5";
  const Caso casos[] = {
      {"nada guardado", std::nullopt, 1},
      {"cinco", dword(5), 5},
      {"sesenta", dword(60), 60},
      {"siete no se ofrece", dword(7), 1},
      {"cero", dword(0), 1},
      {"negativo", dword(0xFFFFFFFBu), 1},
      {"ciento veinte", dword(120), 1},
      {"un texto, no un número", texto, 1},
  };
  auto clave = plataforma::ClaveRegistro::Crear(plataforma::Colmena::UsuarioActual,
                                                u"\\Software\\korvex\\Cambiolo");
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    clave.Borrar(u"MinutosRefresco");
    if (caso.valor) clave.Escribir(u"MinutosRefresco", *caso.valor);
    EXPECT_EQ(LeerMinutosRefresco(almacen), caso.minutos);
    auto c = Crear();
    EXPECT_EQ(c->MinutosRefresco(), caso.minutos);
    EXPECT_EQ(c->TicsEntreActualizaciones(), caso.minutos * 60);
  }
  for (int m : cotizador::nucleo::kMinutosRefresco) {
    GuardarMinutosRefresco(almacen, m);
    EXPECT_EQ(LeerMinutosRefresco(almacen), m);
  }
  EXPECT_THROW(GuardarMinutosRefresco(almacen, 3), std::invalid_argument);
  EXPECT_EQ(LeerMinutosRefresco(almacen), 60) << "a refused period leaves the kept one";
}

// At five minutes the first refresh still comes at the first tick; the next one 300
// ticks after it returned, the bar counting them; the prices go stale after two periods.
TEST_F(Ciclo, CincoMinutosProgramanLaSiguienteYElVencimiento) {
  GuardarMinutosRefresco(almacen, 5);
  auto c = Crear();
  EXPECT_EQ(Barra(), (Progreso{0, 1}));
  ASSERT_TRUE(Tic(*c)) << "the first tick refreshes, whatever the period";
  EXPECT_EQ(Barra(), (Progreso{0, 300}));
  for (int i = 1; i < 300; ++i) ASSERT_FALSE(Tic(*c)) << "tick " << i;
  EXPECT_EQ(Barra(), (Progreso{299, 300}));
  EXPECT_EQ(fuente.pedidos.size(), 1u);
  ASSERT_TRUE(Tic(*c)) << "the 300th tick refreshes";
  EXPECT_EQ(fuente.pedidos.size(), 2u);

  // Confirmed now; two periods of silence are ten minutes, not two.
  reloj->segundos += 300;
  c->RevisarFrescura();
  EXPECT_FALSE(vista.frescura.vencidos) << "one period";
  reloj->segundos += 300;
  c->RevisarFrescura();
  EXPECT_FALSE(vista.frescura.vencidos) << "two periods exactly";
  reloj->segundos += 1;
  c->RevisarFrescura();
  EXPECT_TRUE(vista.frescura.vencidos) << "past two periods";

  // Back to one minute: the same age is stale by that rule too.
  GuardarMinutosRefresco(almacen, 1);
  c->AplicarPreferencias();
  EXPECT_TRUE(vista.frescura.vencidos);
}

// A period saved while counting applies at once: the ticks already counted since the
// last refresh count towards it, and a refresh it makes overdue runs now.
TEST_F(Ciclo, OtroPeriodoGuardadoSeAplicaEnSeguida) {
  GuardarDireccion(almacen, *direccion);
  auto c = Crear();
  GuardarMinutosRefresco(almacen, 5);
  EXPECT_FALSE(c->AplicarPreferencias()) << "before the first refresh: the first tick";
  EXPECT_EQ(Barra(), (Progreso{0, 1}));
  ASSERT_TRUE(Tic(*c));
  EXPECT_EQ(Barra(), (Progreso{0, 300}));
  for (int i = 0; i < 90; ++i) ASSERT_FALSE(Tic(*c));

  GuardarMinutosRefresco(almacen, 2);
  EXPECT_FALSE(c->AplicarPreferencias());
  EXPECT_EQ(Barra(), (Progreso{90, 120}));
  EXPECT_EQ(c->MinutosRefresco(), 2);
  for (int i = 0; i < 29; ++i) ASSERT_FALSE(Tic(*c));
  ASSERT_TRUE(Tic(*c)) << "120 ticks after the last refresh";
  EXPECT_EQ(Barra(), (Progreso{0, 120}));

  for (int i = 0; i < 70; ++i) ASSERT_FALSE(Tic(*c));
  GuardarMinutosRefresco(almacen, 1);
  EXPECT_TRUE(c->AplicarPreferencias()) << "70 ticks counted: a minute is overdue";
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(fuente.pedidos.size(), 3u);
  EXPECT_EQ(Barra(), (Progreso{0, 60}));

  // Saved while a refresh fetches: the count after it is the new one.
  fuente.Encolar({Pagina(u"1020", u"1060"), "", true});
  ASSERT_TRUE(c->ActualizarAhora());
  GuardarMinutosRefresco(almacen, 10);
  EXPECT_FALSE(c->AplicarPreferencias());
  EXPECT_EQ(fuente.Cancelaciones(), 0) << "the same address: the fetch goes on";
  fuente.Soltar();
  ASSERT_TRUE(cola.CorrerUna());
  EXPECT_EQ(Barra(), (Progreso{0, 600}));
}

// Prices known from an earlier run are shown from the start, grey, with since when they
// are unconfirmed: the record of the last confirmation when it is of these prices, else
// the journal's last line, else no time at all. Showing them records nothing; the first
// refresh then confirms them, or records the change, as always.
TEST_F(Ciclo, LosPreciosConocidosSeVenEnGrisDesdeElInicioSinRegistrarNada) {
  const std::string diario =
      "13/03 17:00 COMPRA 7700 -> 7740\r\n14/03 10:05 VENTA 7950 -> 7970\r\n";
  const std::string registro =
      "[ESTADO]\nPERIODO=60\nCOMPRA=7740\nVENTA=7970\nCONFIRMADO=2025-03-14T10:13:00" +
      plataforma::Utf8(
          cotizador::nucleo::FechaIso(reloj->momento, plataforma::DesfaseUtc(reloj->momento)))
          .substr(19) +
      "\n";
  const struct {
    const char* caso;
    std::optional<std::string> diario, registro;
    const char16_t* linea;
    const char16_t* tooltip;
  } casos[] = {
      {"the record of their last confirmation", diario, registro, u"Sin confirmar desde 10:13",
       u"Sin confirmar desde las 10:13. La última actualización correcta fue hace 12 min."},
      {"no record: the journal's last line", diario, std::nullopt, u"Sin confirmar desde 10:05",
       u"Sin confirmar desde las 10:05. La última actualización correcta fue hace 20 min."},
      {"a record of other prices: the journal's last line", diario,
       "[ESTADO]\nPERIODO=60\nCOMPRA=1\nVENTA=2\nCONFIRMADO=2025-03-14T10:24:00Z\n",
       u"Sin confirmar desde 10:05",
       u"Sin confirmar desde las 10:05. La última actualización correcta fue hace 20 min."},
      {"no journal, no record: since when is not known", std::nullopt, std::nullopt,
       u"Sin confirmar",
       u"Sin confirmar. Son los últimos precios guardados; ninguna actualización los "
       u"confirmó todavía."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    fs::remove_all(datos);
    fs::create_directories(datos);
    const std::string ini = "[CONFIG]\r\nCOMPRA=7740\r\nVENTA=7970\r\n";
    EscribirTodo(datos / "Cambiolo.ini", ini);
    if (caso.diario) EscribirTodo(datos / "memo.txt", *caso.diario);
    if (caso.registro) EscribirTodo(datos / "Cambiolo.estado", *caso.registro);
    fuente.Encolar({u"", "ErrorSocket: Cannot resolve", false, Fallo{MotivoFallo::SinConexion}});
    vista = VistaGrabadora();
    sonido->reproducidos.clear();
    auto c = Crear();
    EXPECT_EQ(vista.compra, "$7740");
    EXPECT_EQ(vista.venta, "$7970");
    EXPECT_TRUE(vista.frescura.vencidos) << "known, not confirmed: grey";
    EXPECT_EQ(vista.frescura.confirmado, caso.linea);
    EXPECT_EQ(vista.frescura.motivo, caso.tooltip);
    EXPECT_EQ(vista.frescura.venta, 7970) << "the tray's icon shows it too";
    EXPECT_EQ(vista.frescura.resumen.substr(0, 26), u"COMPRA $7740 · VENTA $7970")
        << plataforma::Utf8(vista.frescura.resumen);
    EXPECT_EQ(LeerTodo(datos / "Cambiolo.ini"), ini) << "loading recorded something";
    EXPECT_EQ(fs::exists(datos / "memo.txt"), caso.diario.has_value());
    EXPECT_EQ(LeerTodo(datos / "memo.txt"), caso.diario.value_or(""));
    EXPECT_EQ(fs::exists(datos / "Cambiolo.estado"), caso.registro.has_value());
    EXPECT_TRUE(sonido->reproducidos.empty());

    // A failed first refresh keeps them grey and says why.
    Refrescar(*c);
    EXPECT_EQ(vista.estado, "Error");
    EXPECT_TRUE(vista.frescura.vencidos);
    EXPECT_EQ(vista.venta, "$7970");
    EXPECT_NE(vista.frescura.motivo.find(u"No se pudo conectar"), std::u16string::npos);

    // A good one confirms them, and records only what changed.
    fuente.ServirSiempre(Pagina(u"7740", u"7980"));
    c->ActualizarAhora();
    ASSERT_TRUE(cola.CorrerUna());
    EXPECT_FALSE(vista.frescura.vencidos);
    EXPECT_EQ(vista.frescura.confirmado.substr(0, 23), u"Confirmados a las 10:25");
    EXPECT_EQ(LeerTodo(datos / "memo.txt"),
              caso.diario.value_or("") + "14/03 10:25 VENTA 7970 -> 7980\r\n");
    fuente.ServirSiempre(Pagina(u"1020", u"1060"));
  }
}

// With a period longer than a minute, a failed refresh is tried again after 1, 2, 4, 8…
// minutes, never later than the period; a good one goes back to the period. One minute
// stays one minute.
TEST_F(Ciclo, UnFalloSeReintentaCadaVezMasTardeSinPasarDelPeriodo) {
  const struct {
    int minutos;
    std::vector<int> esperas;  // the minutes counted after each of a run of failures
  } casos[] = {
      {1, {1, 1, 1, 1}},
      {5, {1, 2, 4, 5, 5}},
      {60, {1, 2, 4, 8, 16, 32, 60, 60}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.minutos);
    GuardarMinutosRefresco(almacen, caso.minutos);
    fuente.ServirSiempre(u"");
    for (size_t i = 0; i < caso.esperas.size(); ++i)
      fuente.Encolar({u"", "ErrorSocket: Cannot connect", false, Fallo{MotivoFallo::SinConexion}});
    auto c = Crear();
    for (const int espera : caso.esperas) {
      Refrescar(*c);
      EXPECT_EQ(vista.estado, "Error");
      EXPECT_EQ(Barra(), (Progreso{0, espera * 60}));
    }
    fuente.ServirSiempre(Pagina(u"1020", u"1060"));
    Refrescar(*c);
    EXPECT_EQ(vista.estado, "");
    EXPECT_EQ(Barra(), (Progreso{0, caso.minutos * 60})) << "a good refresh: the period again";
  }
}

// A box the loading shows waits for its answer in a loop of its own, where the ticks go on
// and the first refresh comes: the prices it gave stay, current, once the box is answered,
// rather than the settings file's put back over them.
TEST_F(Ciclo, LaPrimeraActualizacionDuranteLaCajaDeLaCargaNoQuedaTapada) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1065\r\n");
  fs::create_directories(datos / "memo.txt");  // a journal that cannot be read: a box
  fuente.ServirSiempre(Pagina(u"1030", u"1075"));
  DependenciasCiclo dep;
  dep.carpetaDatos = plataforma::DesdeUtf8(datos.string());
  dep.carpetaAplicacion = plataforma::DesdeUtf8(aplicacion.string());
  dep.reloj = reloj;
  dep.almacen = &almacen;
  dep.obtener = fuente.Funcion();
  dep.encolar = cola.Funcion();
  dep.direccion = direccion;
  CicloRefresco c(std::move(dep), vista);
  vista.alMostrarError = [&] {
    vista.alMostrarError = nullptr;
    c.Tic();
    ASSERT_TRUE(c.Actualizando());
    ASSERT_TRUE(cola.CorrerUna());
  };
  c.Iniciar();
  ASSERT_EQ(vista.errores.size(), 1u);
  EXPECT_EQ(vista.compra, "$1030");
  EXPECT_EQ(vista.venta, "$1075");
  EXPECT_FALSE(vista.frescura.vencidos);
  EXPECT_EQ(vista.frescura.confirmado, u"Confirmados a las 10:25");
}
