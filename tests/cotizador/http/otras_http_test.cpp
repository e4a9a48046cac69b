// The refresh cycle with another quote against two real HTTPS servers on loopback, each
// with other prices: both pages fetched with the same request, each recorded in its own
// files; a second page that fails leaves the main one recorded and its status clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cotizador/http/ObtencionHttp.h"
#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "entorno.h"
#include "hilo_dueno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"
#include "servidor_prueba.h"

namespace fs = std::filesystem;
using cotizador::nucleo::CicloRefresco;
using cotizador::nucleo::EstadoCotizacion;

namespace {

// Keeps the last state the cycle showed, so the tests read how a refresh ended and not the steps
// before it. No lock is needed: the cycle hands its results to `dueno`, whose work runs on the
// test's own thread.
class VistaDeEstado : public cotizador::nucleo::VistaCiclo {
 public:
  std::u16string estado, motivo;
  std::vector<EstadoCotizacion> cotizaciones;
  std::vector<std::u16string> errores;
  void MostrarPrecio(cotizador::nucleo::Precio, int32_t) override {}
  void MostrarDiario(const cotizador::nucleo::Diario&) override {}
  void AgregarAlDiario(const cotizador::nucleo::Diario&, std::u16string_view) override {}
  void MostrarEstado(const std::u16string& t, const std::u16string& m) override {
    estado = t;
    motivo = m;
  }
  void MostrarProgreso(int, int) override {}
  void MostrarFrescura(const TextosFrescura&) override {}
  void MostrarError(const std::u16string& m) override { errores.push_back(m); }
  void MostrarPendientes(const std::u16string&) override {}
  void MostrarCotizaciones(const std::vector<EstadoCotizacion>& c) override { cotizaciones = c; }
};

// The request line and headers without the Host line, which names each server's port.
std::string SinHost(std::string peticion) {
  // The erase begins at the line break before Host and stops at the one after it, so the
  // neighbouring headers stay separated. The search restarts at host + 2 to step over that first
  // break; from host it would find it again and erase nothing.
  const size_t host = peticion.find("\r\nHost: ");
  if (host != std::string::npos) peticion.erase(host, peticion.find("\r\n", host + 2) - host);
  return peticion;
}

// The main quote and one other, "Oficial", each with its own TLS server, and the store and folders
// the cycle works on. Everything is set up before Crear(), as the cycle loads its settings from
// the store.
class OtrasPorHttp : public ::testing::Test {
 protected:
  OtrasPorHttp() {
    for (const char* v : kVariablesDelUsuario) entorno.Fijar(v, std::nullopt);
    entorno.Fijar("CAMBIOLO_URL", std::nullopt);
    // Each server made its own test CA: the program trusts both, as a bundle.
    EscribirTodo(entorno.Raiz() / "ca.pem",
                 LeerTodo(principal.ArchivoCA()) + LeerTodo(otra.ArchivoCA()));
    // OpenSSL takes its trusted certificates from this variable, so without it both handshakes
    // would fail on an unknown CA.
    entorno.Fijar("SSL_CERT_FILE", (entorno.Raiz() / "ca.pem").string());
    // The root comes first: the two saves below write under it.
    almacen.FijarRaiz(u"Software\\korvex\\Cambiolo");
    cotizador::nucleo::GuardarDireccion(almacen, plataforma::DesdeUtf8(principal.Direccion()));
    cotizador::nucleo::GuardarOtrasCotizaciones(
        almacen, {{u"Oficial", plataforma::DesdeUtf8(otra.Direccion("/oficial")), false}});
    // Only the main folder is made here. "Oficial" is left to the cycle, which the second test
    // relies on.
    fs::create_directories(datos);
    principal.ServirSiempre(prueba::PaginaCotizacion(1020, 1060));
    otra.ServirSiempre(prueba::PaginaCotizacion(900, 950));
  }

  // The cycle keeps a pointer to `almacen` and a reference to `vista`, so it must end before the
  // fixture does; as a local of the test body it does.
  std::unique_ptr<CicloRefresco> Crear() {
    cotizador::nucleo::DependenciasCiclo d;
    d.carpetaDatos = plataforma::DesdeUtf8(datos.string());
    d.carpetaAplicacion = plataforma::DesdeUtf8(entorno.Raiz().string());
    d.almacen = &almacen;
    d.obtener = cotizador::http::ObtenerPorHttp();
    d.encolar = dueno.Funcion();
    auto c = std::make_unique<CicloRefresco>(std::move(d), vista);
    c->Iniciar();
    return c;
  }
  // A refresh now, to the end of the other quote's page.
  void Refrescar(CicloRefresco& c) {
    // Counted before the refresh starts. Both flags may be clear before the second page has been
    // asked for, and the new connection shows that it was. A failed ASSERT here leaves only this
    // helper, not the test.
    const size_t antes = otra.Conexiones().size();
    ASSERT_TRUE(c.ActualizarAhora());
    ASSERT_TRUE(dueno.CorrerHasta([&] {
      return !c.Actualizando() && !c.OtrasActualizando() && otra.Conexiones().size() > antes;
    }));
  }

  // Declared first because `datos` is built from it, and so destroyed last, after the servers and
  // the store.
  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  prueba::ServidorPrueba principal{{.tls = true}};
  prueba::ServidorPrueba otra{{.tls = true}};
  plataforma::AlmacenRegistro almacen;
  VistaDeEstado vista;
  HiloDueno dueno;
};

TEST_F(OtrasPorHttp, CadaPaginaEnSusArchivosConLaMismaPeticion) {
  auto c = Crear();
  Refrescar(*c);
  EXPECT_EQ(vista.estado, u"");
  EXPECT_EQ(LeerTodo(datos / "Cambiolo.ini"), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  EXPECT_EQ(LeerTodo(datos / "Oficial" / "Cambiolo.ini"),
            "[CONFIG]\r\nCOMPRA=900\r\nVENTA=950\r\n");
  // A quote with no earlier price starts from 0, hence "0 -> 950" at its first page.
  EXPECT_NE(LeerTodo(datos / "Oficial" / "memo.txt").find("VENTA 0 -> 950\r\n"), std::string::npos);
  // The main page holds only 1020 and 1060, so a 950 in its journal could only have leaked from
  // the other quote.
  EXPECT_EQ(LeerTodo(datos / "memo.txt").find("950"), std::string::npos);
  ASSERT_EQ(vista.cotizaciones.size(), 2u);
  // The gap is in tenths of a percent of the other quote's selling price: (1060 - 950) / 950 =
  // 11.58 %, rounded to 116.
  EXPECT_EQ(vista.cotizaciones[1].brecha, 116);
  // One connection each: no page was fetched twice. The ASSERTs also guard the [0] accesses below.
  ASSERT_EQ(principal.Conexiones().size(), 1u);
  ASSERT_EQ(otra.Conexiones().size(), 1u);
  EXPECT_EQ(otra.Conexiones()[0].versionTLS, "TLSv1.2");
  // In "GET / HTTP/1.1" the path is the single character at index 4; putting "/oficial" there must
  // give the other server's request exactly.
  EXPECT_EQ(SinHost(otra.Conexiones()[0].peticion),
            SinHost(principal.Conexiones()[0].peticion).replace(4, 1, "/oficial"))
      << "the same request but for the path";
}

TEST_F(OtrasPorHttp, UnaSegundaPaginaQueFallaDejaLaPrincipalRegistrada) {
  // Queued before the refresh, this answer is served ahead of the standing page set in the
  // constructor.
  otra.Encolar(prueba::RespuestaHttp(503, "Service Unavailable", {}, "en mantenimiento"));
  auto c = Crear();
  Refrescar(*c);
  EXPECT_EQ(vista.estado, u"") << "the main refresh did not fail";
  EXPECT_EQ(vista.motivo, u"");
  EXPECT_EQ(LeerTodo(datos / "Cambiolo.ini"), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  // The main quote is at index 0 and "Oficial" at 1; the failure must show in the second row
  // alone.
  ASSERT_EQ(vista.cotizaciones.size(), 2u);
  EXPECT_EQ(vista.cotizaciones[0].motivo, u"");
  // Only part of the reason is matched, since the row may put other text before it, such as how
  // long the prices have been unconfirmed.
  EXPECT_NE(vista.cotizaciones[1].motivo.find(u"127.0.0.1 respondió con el error 503."),
            std::u16string::npos)
      << plataforma::Utf8(vista.cotizaciones[1].motivo);
  EXPECT_FALSE(fs::exists(datos / "Oficial" / "Cambiolo.ini"));
}

}  // namespace
