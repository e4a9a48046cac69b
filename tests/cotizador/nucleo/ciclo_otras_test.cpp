// The refresh cycle with other quotes beside the main one: a page fetch scripted by
// address, the owner's thread played by the test, real files and the real store in a
// temporary user folder. What must hold: the other pages come after the main one and
// are recorded in their own folders; the main quote's files are byte for byte those of
// a run without them; a failing or silent other page neither holds up nor fails the
// main refresh; a name that would leave the data folder is never made into a path.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "dobles.h"
#include "entorno.h"
#include "hilo_dueno.h"
#include "pagina_prueba.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Aviso;
using cotizador::nucleo::CicloRefresco;
using cotizador::nucleo::DependenciasCiclo;
using cotizador::nucleo::Diario;
using cotizador::nucleo::EstadoCotizacion;
using cotizador::nucleo::GuardarOtrasCotizaciones;
using cotizador::nucleo::ObtencionPagina;
using cotizador::nucleo::OtraCotizacion;
using cotizador::nucleo::PedidoPagina;
using cotizador::nucleo::Precio;
using cotizador::nucleo::VistaCiclo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Pages by address: what each address answers now, a failure, or an answer held until
// the test lets it go (or the cycle gives the fetch up). Every request is kept in order.
class PaginasPorDireccion {
 public:
  struct Respuesta {
    std::u16string pagina;
    std::string fallo{};  // not empty: the fetch fails with it, as a lost connection
    bool retenida = false;
  };
  void Servir(const std::u16string& direccion, Respuesta r) {
    std::lock_guard<std::mutex> l(e_->m);
    respuestas_[direccion] = std::move(r);
  }
  void Soltar() {
    std::lock_guard<std::mutex> l(e_->m);
    e_->soltadas = true;
    e_->cv.notify_all();
  }
  std::vector<std::u16string> Pedidas() const {
    std::lock_guard<std::mutex> l(e_->m);
    return pedidas_;
  }

  cotizador::nucleo::FuncionObtener Funcion() {
    return [this](const PedidoPagina& p) {
      std::lock_guard<std::mutex> l(e_->m);
      pedidas_.push_back(p.direccion);
      return std::make_unique<Obtencion>(e_, respuestas_[p.direccion]);
    };
  }

 private:
  struct Estado {
    std::mutex m;
    std::condition_variable cv;
    bool soltadas = false;
  };
  class Obtencion : public ObtencionPagina {
   public:
    Obtencion(std::shared_ptr<Estado> e, Respuesta r) : e_(std::move(e)), r_(std::move(r)) {}
    std::u16string Obtener() override {
      if (r_.retenida) {
        std::unique_lock<std::mutex> l(e_->m);
        e_->cv.wait_for(l, 20s, [&] { return e_->soltadas || cancelada_; });
        if (cancelada_) throw plataforma::Error("ErrorCancelada: Fetch cancelled.");
      }
      if (!r_.fallo.empty())
        throw cotizador::nucleo::FalloObtencion({cotizador::nucleo::MotivoFallo::SinConexion},
                                                r_.fallo);
      return r_.pagina;
    }
    void Cancelar() override {
      std::lock_guard<std::mutex> l(e_->m);
      cancelada_ = true;
      e_->cv.notify_all();
    }

   private:
    std::shared_ptr<Estado> e_;
    Respuesta r_;
    bool cancelada_ = false;
  };

  std::shared_ptr<Estado> e_ = std::make_shared<Estado>();
  std::map<std::u16string, Respuesta> respuestas_;
  std::vector<std::u16string> pedidas_;
};

class VistaCotizaciones : public VistaCiclo {
 public:
  std::vector<EstadoCotizacion> cotizaciones;
  int vecesCotizaciones = 0;
  std::u16string estado, motivo, resumen;
  std::vector<std::string> errores;
  int terminadas = 0;

  void MostrarPrecio(Precio, int32_t) override {}
  void MostrarDiario(const Diario&) override {}
  void AgregarAlDiario(const Diario&, std::u16string_view) override {}
  void MostrarEstado(const std::u16string& t, const std::u16string& m) override {
    estado = t;
    motivo = m;
  }
  void MostrarProgreso(int, int) override {}
  void MostrarFrescura(const TextosFrescura& t) override { resumen = t.resumen; }
  void MostrarError(const std::u16string& m) override { errores.push_back(plataforma::Utf8(m)); }
  void MostrarPendientes(const std::u16string&) override {}
  void ActualizacionMostrada() override { ++terminadas; }
  void MostrarCotizaciones(const std::vector<EstadoCotizacion>& c) override {
    cotizaciones = c;
    ++vecesCotizaciones;
  }
};

class Avisos : public cotizador::nucleo::Notificador {
 public:
  std::vector<Aviso> dados;
  void Avisar(const Aviso& a) override { dados.push_back(a); }
};

const std::u16string kPrincipal = u"https://principal.prueba/dolar";
const std::u16string kOficial = u"https://oficial.prueba/";
const std::u16string kMep = u"https://mep.prueba/";

class CicloConOtras : public ::testing::Test {
 protected:
  CicloConOtras() {
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    // The address the preferences hold, so that applying them keeps it.
    cotizador::nucleo::GuardarDireccion(almacen, kPrincipal);
    paginas.Servir(kPrincipal, {PaginaConPrecios(1020, 1060)});
    paginas.Servir(kOficial, {PaginaConPrecios(900, 950)});
    paginas.Servir(kMep, {PaginaConPrecios(980, 1000)});
  }

  std::unique_ptr<CicloRefresco> Crear(const fs::path& carpeta, plataforma::AlmacenRegistro& a) {
    fs::create_directories(carpeta);
    DependenciasCiclo dep;
    dep.carpetaDatos = plataforma::DesdeUtf8(carpeta.string());
    dep.carpetaAplicacion = plataforma::DesdeUtf8(entorno.Raiz().string());
    dep.reloj = reloj;
    dep.sonido = sonido;
    dep.almacen = &a;
    dep.avisos = avisos;
    dep.obtener = paginas.Funcion();
    dep.encolar = dueno.Funcion();
    dep.direccion = kPrincipal;
    auto c = std::make_unique<CicloRefresco>(std::move(dep), vista);
    c->Iniciar();
    return c;
  }
  std::unique_ptr<CicloRefresco> Crear() { return Crear(datos, almacen); }

  // A whole refresh, the main page and then every other one recorded.
  void Refrescar(CicloRefresco& c, size_t otras) {
    const size_t antes = paginas.Pedidas().size();
    ASSERT_TRUE(c.ActualizarAhora());
    ASSERT_TRUE(dueno.CorrerHasta([&] {
      return !c.Actualizando() && paginas.Pedidas().size() == antes + 1 + otras &&
             terminadasOtras(c);
    }));
  }
  // No round of the other quotes under way.
  static bool terminadasOtras(const CicloRefresco& c) { return !c.OtrasActualizando(); }

  const EstadoCotizacion& Estado(const std::u16string& nombre) {
    for (const auto& e : vista.cotizaciones)
      if (e.nombre == nombre) return e;
    throw std::runtime_error("no such quote on show");
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::shared_ptr<ReproductorGrabador> sonido = std::make_shared<ReproductorGrabador>();
  std::shared_ptr<Avisos> avisos = std::make_shared<Avisos>();
  plataforma::AlmacenRegistro almacen;
  PaginasPorDireccion paginas;
  VistaCotizaciones vista;
  HiloDueno dueno;  // outlives every cycle: their workers hand results to it
};

TEST_F(CicloConOtras, CadaOtraSeRegistraEnSuCarpetaDespuesDeLaPrincipal) {
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", kOficial, false}, {u"MEP", kMep, true}});
  auto c = Crear();
  ASSERT_EQ(vista.cotizaciones.size(), 3u) << "the main quote and both others, before any page";
  EXPECT_TRUE(vista.errores.empty());
  EXPECT_FALSE(fs::exists(datos / "Oficial")) << "no folder before its first page";
  Refrescar(*c, 2);
  EXPECT_EQ(paginas.Pedidas(), (std::vector<std::u16string>{kPrincipal, kOficial, kMep}));

  EXPECT_EQ(LeerTodo(datos / "memo.txt"),
            "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "memo.txt"),
            "14/03 10:25 COMPRA 0 -> 900\r\n14/03 10:25 VENTA 0 -> 950\r\n");
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "Cambiolo.ini"),
            "[CONFIG]\r\nCOMPRA=900\r\nVENTA=950\r\n");
  EXPECT_EQ(LeerTodo(datos / "MEP" / "memo.txt"),
            "14/03 10:25 COMPRA 0 -> 980\r\n14/03 10:25 VENTA 0 -> 1000\r\n");
  EXPECT_NE(LeerTodo(datos / "MEP" / "Cambiolo.estado").find("VENTA=1000"), std::string::npos);
  EXPECT_EQ(sonido->reproducidos.size(), 1u) << "only the main quote's change is heard";

  ASSERT_EQ(vista.cotizaciones.size(), 3u);
  EXPECT_EQ(vista.cotizaciones[0].nombre, u"");
  EXPECT_EQ(vista.cotizaciones[0].venta, 1060);
  EXPECT_EQ(Estado(u"Oficial").venta, 950);
  EXPECT_EQ(Estado(u"Oficial").brecha, 116);
  EXPECT_EQ(Estado(u"MEP").brecha, 60);
  EXPECT_EQ(Estado(u"MEP").confirmado, u"Confirmados a las 10:25");
  EXPECT_FALSE(Estado(u"MEP").vencidos);
  EXPECT_NE(vista.resumen.find(u"\nOficial: COMPRA $900 · VENTA $950 · brecha +11,6 %\nMEP: "),
            std::u16string::npos)
      << plataforma::Utf8(vista.resumen);

  // A move of each: only MEP, whose "Avisar" is on, is told apart, with its name.
  avisos->dados.clear();
  paginas.Servir(kPrincipal, {PaginaConPrecios(1020, 1070)});
  paginas.Servir(kOficial, {PaginaConPrecios(900, 960)});
  paginas.Servir(kMep, {PaginaConPrecios(980, 1010)});
  Refrescar(*c, 2);
  ASSERT_EQ(avisos->dados.size(), 2u);
  EXPECT_EQ(avisos->dados[0].titulo, u"Cambió la cotización del dólar");
  EXPECT_EQ(avisos->dados[1].titulo, u"MEP: Cambió la cotización del dólar");
  EXPECT_NE(avisos->dados[1].cuerpo.find(u"VENTA $1010"), std::u16string::npos);
  EXPECT_EQ(Estado(u"MEP").movimiento, u"▲ +10 (+1,0 % hoy)");
  EXPECT_EQ(Estado(u"MEP").sentido, cotizador::nucleo::Sentido::Sube);
}

// Another quote's alerts count their threshold as the main quote's do: from the day's
// first price until one is sent, from that one's price after it, so that its climb in
// small steps alerts once.
TEST_F(CicloConOtras, LaSubidaEnPasosChicosDeOtraAvisaAlCruzarElUmbral) {
  GuardarOtrasCotizaciones(almacen, {{u"MEP", kMep, true}});
  cotizador::nucleo::GuardarAjustesAviso(almacen, {true, 15, {}});
  auto c = Crear();
  paginas.Servir(kMep, {PaginaConPrecios(980, 1102)});
  Refrescar(*c, 1);  // the first prices: no alert
  std::vector<std::u16string> deMep;
  for (const int venta : {1110, 1118, 1126, 1134, 1144}) {
    paginas.Servir(kMep, {PaginaConPrecios(980, venta)});
    Refrescar(*c, 1);
    for (const Aviso& a : avisos->dados)
      if (a.titulo.starts_with(u"MEP: ")) deMep.push_back(a.cuerpo);
    avisos->dados.clear();
  }
  ASSERT_EQ(deMep.size(), 2u);
  EXPECT_NE(deMep[0].find(u"VENTA $1126"), std::u16string::npos) << plataforma::Utf8(deMep[0]);
  EXPECT_TRUE(deMep[0].ends_with(u"+2,2 % desde el inicio del día")) << plataforma::Utf8(deMep[0]);
  EXPECT_NE(deMep[1].find(u"VENTA $1144"), std::u16string::npos) << plataforma::Utf8(deMep[1]);
  EXPECT_TRUE(deMep[1].ends_with(u"+1,6 % desde el último aviso")) << plataforma::Utf8(deMep[1]);
}

// Two runs of the same pages, one beside other quotes: the main quote's files are the
// same bytes, and the data folder holds nothing else of it.
TEST_F(CicloConOtras, LosArchivosPrincipalesSonLosDeSiempre) {
  plataforma::AlmacenRegistro sinOtras;
  sinOtras.FijarRaiz(u"Software\\korvex\\CambioloSolo");
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", kOficial, true}, {u"MEP", kMep, false}});
  const fs::path solo = entorno.Datos() / "solo";
  auto conOtras = Crear(datos, almacen);
  auto sinNada = Crear(solo, sinOtras);
  const int ventas[] = {1060, 1060, 1075, 1070};
  for (int v : ventas) {
    paginas.Servir(kPrincipal, {PaginaConPrecios(1020, v)});
    paginas.Servir(kOficial, {PaginaConPrecios(900, v - 100)});
    Refrescar(*conOtras, 2);
    Refrescar(*sinNada, 0);
  }
  conOtras->Cerrar({10, 20});
  sinNada->Cerrar({10, 20});
  for (const char* archivo : {"memo.txt", "Cambiolo.ini", "Cambiolo.estado"}) {
    SCOPED_TRACE(archivo);
    EXPECT_FALSE(LeerTodo(solo / archivo).empty());
    EXPECT_EQ(LeerTodo(datos / archivo), LeerTodo(solo / archivo));
  }
  std::set<std::string> conjunto, esperado;
  for (const auto& e : fs::directory_iterator(solo)) esperado.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(datos)) conjunto.insert(e.path().filename().string());
  esperado.insert("Oficial");
  esperado.insert("MEP");
  EXPECT_EQ(conjunto, esperado);
  EXPECT_EQ(sonido->reproducidos.size(), 6u) << "each run heard the selling price move thrice";
}

// The first other page fails, the second never answers: the main refresh ends at once,
// recorded, with a clear status, and the next one comes while the silent page still
// hangs. The failing quote keeps its reason for its row.
TEST_F(CicloConOtras, UnaOtraQueFallaOCallaNoDetieneLaPrincipal) {
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", kOficial, false}, {u"MEP", kMep, false}});
  paginas.Servir(kOficial, {u"", "Connection refused"});
  paginas.Servir(kMep, {u"", "", true});
  auto c = Crear();
  ASSERT_TRUE(c->ActualizarAhora());
  ASSERT_TRUE(dueno.CorrerHasta([&] { return !c->Actualizando(); }));
  EXPECT_EQ(vista.estado, u"");
  EXPECT_EQ(vista.motivo, u"");
  EXPECT_EQ(LeerTodo(datos / "memo.txt"),
            "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
  // The failure of Oficial comes; MEP's fetch hangs behind it.
  ASSERT_TRUE(dueno.CorrerHasta([&] { return !Estado(u"Oficial").motivo.empty(); }));
  EXPECT_EQ(Estado(u"Oficial").motivo,
            u"Sin confirmar desde el inicio. No se pudo conectar con oficial.prueba: ¿hay "
            u"conexión a Internet?");
  EXPECT_TRUE(c->OtrasActualizando());

  // The next main refresh runs and is recorded while MEP still hangs.
  paginas.Servir(kPrincipal, {PaginaConPrecios(1020, 1065)});
  ASSERT_TRUE(c->ActualizarAhora());
  ASSERT_TRUE(dueno.CorrerHasta([&] { return !c->Actualizando(); }));
  EXPECT_EQ(vista.estado, u"");
  EXPECT_NE(LeerTodo(datos / "memo.txt").find("VENTA 1060 -> 1065"), std::string::npos);
  EXPECT_TRUE(c->OtrasActualizando()) << "the silent page is still being waited for";
  EXPECT_FALSE(fs::exists(datos / "Oficial" / "memo.txt"));

  // Two periods on, the main page still confirmed at each refresh: the failed quote
  // goes grey, saying why.
  reloj->segundos += 121;
  ASSERT_TRUE(c->ActualizarAhora());
  ASSERT_TRUE(dueno.CorrerHasta([&] { return !c->Actualizando(); }));
  EXPECT_TRUE(Estado(u"Oficial").vencidos);
  EXPECT_NE(Estado(u"Oficial").motivo.find(u"No se pudo conectar"), std::u16string::npos);
  EXPECT_FALSE(Estado(u"").vencidos);
  // Closing gives the silent fetch up at once.
  c->Cerrar({0, 0});
  EXPECT_FALSE(c->OtrasActualizando());
}

// Keys named by hand to reach outside the data folder, or with a control character, are
// skipped and said once (not again when the preferences are applied); only the quote
// of a good name is fetched, and no path is made of the others.
TEST_F(CicloConOtras, NombresQueSalenDeLaCarpetaNuncaSeUsan) {
  for (const std::u16string nombre : {u"..", u"../../fuera", u"a/b", u"x\ty", u"CON"}) {
    auto clave = plataforma::ClaveRegistro::Crear(
        plataforma::Colmena::UsuarioActual, u"Software\\korvex\\Cambiolo\\Cotizaciones\\" + nombre);
    clave.EscribirTexto(u"URL", kMep);
  }
  auto clave = plataforma::ClaveRegistro::Crear(
      plataforma::Colmena::UsuarioActual, u"Software\\korvex\\Cambiolo\\Cotizaciones\\Oficial");
  clave.EscribirTexto(u"URL", kOficial);
  auto c = Crear();
  ASSERT_EQ(vista.errores.size(), 1u) << "said once, in one box";
  for (const char* dicho :
       {"\"..\"", "\"../../fuera\"", "\"a/b\"", "\"x\xEF\xBF\xBDy\"", "\"CON\""})
    EXPECT_NE(vista.errores[0].find(dicho), std::string::npos) << vista.errores[0];
  Refrescar(*c, 1);
  EXPECT_EQ(paginas.Pedidas(), (std::vector<std::u16string>{kPrincipal, kOficial}));
  std::set<std::string> hay;
  for (const auto& e : fs::recursive_directory_iterator(entorno.Datos()))
    hay.insert(fs::relative(e.path(), entorno.Datos()).generic_string());
  EXPECT_EQ(hay, (std::set<std::string>{"korvex", "korvex/Cambiolo.estado", "korvex/Cambiolo.ini",
                                        "korvex/memo.txt", "korvex/Oficial",
                                        "korvex/Oficial/Cambiolo.estado",
                                        "korvex/Oficial/Cambiolo.ini", "korvex/Oficial/memo.txt"}));
  c->AplicarPreferencias();
  EXPECT_EQ(vista.errores.size(), 1u) << "not said again";
}

// A quote added in the preferences is fetched at once; one removed stops being fetched
// (its files stay).
TEST_F(CicloConOtras, UnaCotizacionAgregadaSeObtieneEnseguida) {
  auto c = Crear();
  EXPECT_EQ(vista.vecesCotizaciones, 0) << "a user who follows no other quote is told nothing";
  Refrescar(*c, 0);
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", kOficial, false}});
  EXPECT_FALSE(c->AplicarPreferencias()) << "the main page is not fetched again for it";
  ASSERT_TRUE(dueno.CorrerHasta([&] { return !c->OtrasActualizando(); }));
  EXPECT_EQ(paginas.Pedidas().back(), kOficial);
  EXPECT_EQ(Estado(u"Oficial").venta, 950);
  GuardarOtrasCotizaciones(almacen, {});
  c->AplicarPreferencias();
  EXPECT_TRUE(vista.cotizaciones.empty()) << "back to the main quote alone";
  EXPECT_EQ(vista.resumen.find(u"Oficial"), std::u16string::npos);
  Refrescar(*c, 0);
  EXPECT_TRUE(fs::exists(datos / "Oficial" / "memo.txt"));
}

// Lines of another quote that cannot reach its journal (something else stands at its
// place) are kept beside it at closing and listed in the closing's box.
TEST_F(CicloConOtras, LasLineasDeOtraQueNoSeEscribenSeGuardanAlCerrar) {
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", kOficial, false}});
  fs::create_directories(datos / "Oficial" / "memo.txt");
  auto c = Crear();
  ASSERT_EQ(vista.errores.size(), 1u);
  EXPECT_NE(vista.errores[0].find("Cotización \"Oficial\""), std::string::npos) << vista.errores[0];
  Refrescar(*c, 1);
  EXPECT_EQ(Estado(u"Oficial").pendientes, 2u);
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "Cambiolo.ini"),
            "[CONFIG]\r\nCOMPRA=900\r\nVENTA=950\r\n");
  c->Cerrar({0, 0});
  ASSERT_EQ(vista.errores.size(), 2u);
  EXPECT_NE(vista.errores[1].find("No se pudieron escribir 2 líneas del diario en"),
            std::string::npos)
      << vista.errores[1];
  EXPECT_NE(vista.errores[1].find("memo.pendiente.txt"), std::string::npos);
  EXPECT_EQ(vista.errores[1].find(plataforma::Utf8(plataforma::DesdeUtf8(datos.string())) +
                                  plataforma::Utf8(std::u16string(1, plataforma::kSeparador)) +
                                  "memo.txt"),
            std::string::npos)
      << "the main journal had nothing waiting";
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "memo.pendiente.txt"),
            "14/03 10:25 COMPRA 0 -> 900\r\n14/03 10:25 VENTA 0 -> 950\r\n");
}

}  // namespace
