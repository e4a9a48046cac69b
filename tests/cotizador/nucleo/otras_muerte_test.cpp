// Another quote's recording killed at random moments, round after round: every start
// after it finds that quote's journal ending in the prices its settings file holds, only
// whole lines in it, and the main quote's files as they were, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/OtrasEnCiclo.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "dobles.h"
#include "entorno.h"
#include "escritor_interrumpido.h"
#include "pagina_prueba.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "vista_muda.h"

using cotizador::nucleo::DependenciasOtras;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::OtrasEnCiclo;
using cotizador::nucleo::RegistroPrecios;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(OtraCotizacionMatada, SuDiarioTerminaEnSusPreciosYLaPrincipalNoSeToca) {
  EntornoTemporal entorno;
  const fs::path datos = entorno.Datos() / "korvex";
  fs::create_directories(datos);
  const std::string memoPrincipal =
      "13/03 09:00 COMPRA 0 -> 1020\r\n13/03 09:00 VENTA 0 -> 1060\r\n";
  const std::string iniPrincipal = "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n";
  EscribirTodo(datos / "memo.txt", memoPrincipal);
  EscribirTodo(datos / "Cambiolo.ini", iniPrincipal);
  const std::u16string carpeta = plataforma::DesdeUtf8(datos.string());

  // The child follows one other quote and records page after page of it, each moving
  // both prices, as a round records what it fetched.
  const auto preparar = [&]() -> EscritorInterrumpido::Escritor {
    DependenciasOtras dep;
    dep.carpetaDatos = carpeta;
    dep.reloj = std::make_shared<RelojFijo>();
    dep.obtener = [](const cotizador::nucleo::PedidoPagina&) {
      return std::unique_ptr<cotizador::nucleo::ObtencionPagina>();
    };
    dep.encolar = [](std::function<void()>) {};
    auto otras = std::make_shared<OtrasEnCiclo>(std::move(dep));
    otras->Fijar({{u"Oficial", u"https://oficial.prueba/", false}}, nullptr);
    return [otras](int n) { otras->LeerPagina(u"Oficial", PaginaConPrecios(n, n + 1)); };
  };
  EscritorInterrumpido escritor;
  int vueltas = 0, desde = 1, conCambios = 0;
  const auto limite = std::chrono::steady_clock::now() + 25s;
  while (vueltas < 150 && std::chrono::steady_clock::now() < limite) {
    ASSERT_TRUE(escritor.Ronda(preparar, desde));
    ++vueltas;
    // A start over what the kill left.
    VistaMuda vista;
    RegistroPrecios r(
        {carpeta + plataforma::kSeparador + u"Oficial", std::make_shared<RelojFijo>(), nullptr},
        vista);
    r.Cargar();
    const Historial h =
        LeerHistorial(LeerTodo(datos / "Oficial" / "memo.txt"), {2025, 3, 14, 10, 30, 0});
    ASSERT_EQ(h.omitidas, 0) << "round " << vueltas << ": a line cut short (seed "
                             << escritor.Semilla() << ")";
    if (r.Compra() != 0) {
      ++conCambios;
      ASSERT_FALSE(h.compra.empty())
          << "round " << vueltas << " (seed " << escritor.Semilla() << ")";
      ASSERT_EQ(h.compra.back().valor, r.Compra())
          << "round " << vueltas << ": the journal lost a change (seed " << escritor.Semilla()
          << ")";
    }
    if (r.Venta() != 0) {
      ASSERT_FALSE(h.venta.empty());
      ASSERT_EQ(h.venta.back().valor, r.Venta())
          << "round " << vueltas << ": the journal lost a change (seed " << escritor.Semilla()
          << ")";
    }
    ASSERT_EQ(LeerTodo(datos / "memo.txt"), memoPrincipal) << "round " << vueltas;
    ASSERT_EQ(LeerTodo(datos / "Cambiolo.ini"), iniPrincipal) << "round " << vueltas;
    desde = r.Compra() + 1;
  }
  EXPECT_GE(vueltas, 50) << "the machine is too slow for this test to mean much";
  EXPECT_GE(conCambios, vueltas / 4) << "too few kills came after a recording to mean much";
}

}  // namespace
