// What a start makes of what an earlier run left: a change the journal never got, a
// settings value that cannot be read, lines kept aside at a closing, a journal that
// cannot be read. Nothing of it may be lost, and nothing may be recorded that did not
// happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bloqueo_prueba.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"
#include "vista_muda.h"

using cotizador::nucleo::DependenciasRegistro;
using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;
using cotizador::nucleo::RegistroPrecios;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Recuperacion : public ::testing::Test {
 protected:
  Recuperacion() { fs::create_directories(datos); }
  std::unique_ptr<RegistroPrecios> Nuevo() {
    return std::make_unique<RegistroPrecios>(
        DependenciasRegistro{plataforma::DesdeUtf8(datos.string()), reloj, sonido}, vista);
  }
  // A start: the store made and loaded, as the window's creation does.
  std::unique_ptr<RegistroPrecios> Arrancar() {
    auto r = Nuevo();
    r->Cargar();
    return r;
  }
  static std::u16string Pagina(int compra, int venta) {
    return std::u16string(cotizador::nucleo::kMarcadorCompra) + plataforma::Numero(compra) +
           u"</div>" + std::u16string(cotizador::nucleo::kMarcadorVenta) +
           plataforma::Numero(venta) + u"</div>";
  }
  std::string Memo() const { return LeerTodo(memo); }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path memo = datos / "memo.txt";
  fs::path ini = datos / "Cambiolo.ini";
  fs::path pendiente = datos / "memo.pendiente.txt";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::shared_ptr<ReproductorGrabador> sonido = std::make_shared<ReproductorGrabador>();
  VistaMuda vista;
};

// A change is written to the settings file before the journal. A run killed between the
// two at its very first change leaves a price in the settings file that the journal
// never named: the change from 0 is recorded at the next start. A new install (neither
// file), or a journal made anew beside a settings file that holds both prices (the only
// way the journal can name neither of them), is no lost change.
TEST_F(Recuperacion, ElPrimerCambioQueNoLlegoAlDiarioSeRecupera) {
  struct Caso {
    const char* nombre;
    const char* ini;       // nullptr: no settings file
    const char* memo;      // nullptr: no journal
    const char* esperado;  // the journal after the start (nullptr: still none)
  };
  const char* rec = " (recuperada)\r\n";
  const std::string compra = std::string("14/03 10:25 COMPRA 0 -> 993") + rec;
  const std::string venta = std::string("14/03 10:25 VENTA 0 -> 1049") + rec;
  const std::string primera = "13/03 09:00 COMPRA 0 -> 993\r\n";
  const std::string soloCompra = compra, conVenta = primera + venta;
  const Caso casos[] = {
      {"instalación nueva", nullptr, nullptr, nullptr},
      {"el primer cambio sin su línea", "[CONFIG]\r\nCOMPRA=993\r\n", nullptr, soloCompra.c_str()},
      {"ni su diario vacío", "[CONFIG]\r\nCOMPRA=993\r\n", "", soloCompra.c_str()},
      {"la venta sin su línea", "[CONFIG]\r\nCOMPRA=993\r\nVENTA=1049\r\n", primera.c_str(),
       conVenta.c_str()},
      {"diario hecho de nuevo", "[CONFIG]\r\nCOMPRA=993\r\nVENTA=1049\r\n", nullptr, nullptr},
      {"diario vaciado", "[CONFIG]\r\nCOMPRA=993\r\nVENTA=1049\r\n", "", ""},
      {"un 0 guardado no es un cambio", "[CONFIG]\r\nCOMPRA=0\r\n", nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(ini);
    fs::remove(memo);
    if (c.ini) EscribirTodo(ini, c.ini);
    if (c.memo) EscribirTodo(memo, c.memo);
    auto r = Arrancar();
    if (c.esperado)
      EXPECT_EQ(Memo(), c.esperado);
    else
      EXPECT_FALSE(fs::exists(memo));
    EXPECT_TRUE(r->LineasPendientes().empty());
  }

  // After the recovered line the next change follows from the stored price.
  fs::remove(memo);
  EscribirTodo(ini, "[CONFIG]\r\nCOMPRA=993\r\n");
  auto r = Arrancar();
  r->LeerPrecios(Pagina(986, 1049));
  EXPECT_EQ(Memo(),
            soloCompra + "14/03 10:25 COMPRA 993 -> 986\r\n14/03 10:25 VENTA 0 -> 1049\r\n");
}

// A value that cannot be read (or that the file holds twice, differently) is no
// evidence that a change was lost: it recovers nothing, and the price held is the
// journal's last, so that a page that did not move records nothing either.
TEST_F(Recuperacion, UnValorGuardadoIlegibleNoInventaCambios) {
  struct Caso {
    const char* nombre;
    const char* ini;
  };
  const Caso casos[] = {
      {"vacío", "[CONFIG]\r\nCOMPRA=\r\nVENTA=1050\r\n"},
      {"hexadecimal", "[CONFIG]\r\nCOMPRA=0x3E8\r\nVENTA=1050\r\n"},
      {"con separador de miles", "[CONFIG]\r\nCOMPRA=1,000\r\nVENTA=1050\r\n"},
      {"clave doble", "[CONFIG]\r\nCOMPRA=0\r\nCOMPRA=1000\r\nVENTA=1050\r\n"},
      {"sección doble", "[CONFIG]\r\nCOMPRA=\r\nVENTA=1050\r\n[CONFIG]\r\nCOMPRA=1000\r\n"},
  };
  const std::string diario = "13/03 09:00 COMPRA 990 -> 1000\r\n13/03 09:00 VENTA 1040 -> 1050\r\n";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribirTodo(ini, c.ini);
    EscribirTodo(memo, diario);
    auto r = Arrancar();
    EXPECT_EQ(Memo(), diario) << "the start recovered nothing";
    EXPECT_EQ(r->Compra(), 1000) << "the journal's last value";
    EXPECT_EQ(r->Venta(), 1050);
    r->LeerPrecios(Pagina(1000, 1050));
    EXPECT_EQ(Memo(), diario) << "a page that did not move records nothing";
    r->LeerPrecios(Pagina(1010, 1050));
    EXPECT_EQ(Memo(), diario + "14/03 10:25 COMPRA 1000 -> 1010\r\n");
  }
}

// Lines a closing kept beside the journal join it at a start; a file that could not be
// removed after they did, or one found again later, adds nothing that the journal holds
// already, wherever it stands in it.
TEST_F(Recuperacion, LasLineasGuardadasAparteSeAgreganUnaSolaVez) {
  CON_BLOQUEOS_QUE_VALEN(60s);
  const std::string antes = "13/03 09:00 COMPRA 1000 -> 1010\r\n";
  const std::string guardadas =
      "14/03 10:00 COMPRA 1010 -> 1020\r\n14/03 10:01 VENTA 1050 -> 1060\r\n";
  EscribirTodo(memo, antes);
  EscribirTodo(ini, "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  EscribirTodo(pendiente, guardadas);
  {
    prueba::Imborrable fijo(pendiente);
    ASSERT_FALSE(plataforma::BorrarArchivoSO(plataforma::DesdeUtf8(pendiente.string())))
        << "the file could be removed: the test proves nothing";
    Arrancar();
    EXPECT_EQ(Memo(), antes + guardadas);
    ASSERT_TRUE(fs::exists(pendiente));
  }
  // A start that cannot read it (an editor holds it) leaves it, and records a change.
  const std::string despues = antes + guardadas + "14/03 10:25 COMPRA 1020 -> 1030\r\n";
  {
    prueba::Ilegible abierto(pendiente);
    Arrancar()->LeerPrecios(Pagina(1030, 1060));
  }
  ASSERT_EQ(Memo(), despues);

  // Found again later: nothing is added and nothing recovered, and now it goes.
  auto r = Arrancar();
  EXPECT_EQ(Memo(), despues);
  EXPECT_TRUE(r->LineasPendientes().empty());
  EXPECT_EQ(r->Compra(), 1030);
  EXPECT_FALSE(fs::exists(pendiente)) << "its lines are in: it goes";
  r.reset();

  // One that can never be removed adds nothing at any start.
  EscribirTodo(pendiente, guardadas);
  {
    prueba::Imborrable fijo(pendiente);
    for (int i = 0; i < 2; ++i) {
      Arrancar();
      EXPECT_EQ(Memo(), despues) << "start " << i;
    }
  }

  // A line that is in the journal once and kept twice is added once more: only as
  // many copies as the journal lacks.
  fs::remove(pendiente);
  EscribirTodo(pendiente, "14/03 10:25 COMPRA 1020 -> 1030\r\n14/03 10:25 COMPRA 1020 -> 1030\r\n");
  Arrancar();
  EXPECT_EQ(Memo(), despues + "14/03 10:25 COMPRA 1020 -> 1030\r\n");
}

// A journal that exists but cannot be read does not keep the prices from loading: left
// at 0, the first refresh would record the stored prices as changes from 0. The start
// says so, and the journal's lines are kept for when it can be read again.
TEST_F(Recuperacion, UnDiarioIlegibleNoHaceQueSeRegistreDesdeCero) {
  CON_BLOQUEOS_QUE_VALEN(60s);
  const std::string antes = "13/03 09:00 COMPRA 990 -> 999\r\n13/03 09:00 VENTA 1040 -> 1049\r\n";
  EscribirTodo(memo, antes);
  EscribirTodo(ini, "[CONFIG]\r\nCOMPRA=999\r\nVENTA=1049\r\n");
  auto r = Nuevo();
  {
    prueba::Ilegible cerrado(memo);
    ASSERT_THROW(plataforma::LeerBytes(plataforma::DesdeUtf8(memo.string())), plataforma::Error)
        << "the journal could be read: the test proves nothing";
    try {
      r->Cargar();
      ADD_FAILURE() << "the start did not say that the journal cannot be read";
    } catch (const plataforma::Error& e) {
      EXPECT_NE(std::string(e.what()).find("memo.txt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(r->Compra(), 999);
    EXPECT_EQ(r->Venta(), 1049);
    r->LeerPrecios(Pagina(1000, 1050));
    const std::vector<std::u16string> esperadas = {u"14/03 10:25 COMPRA 999 -> 1000",
                                                   u"14/03 10:25 VENTA 1049 -> 1050"};
    EXPECT_EQ(r->LineasPendientes(), esperadas);
    EXPECT_EQ(sonido->reproducidos.size(), 1u);
  }
  // Readable again: its own lines first, then those of this run.
  r->LeerPrecios(Pagina(1001, 1050));
  EXPECT_EQ(Memo(), antes +
                        "14/03 10:25 COMPRA 999 -> 1000\r\n14/03 10:25 VENTA 1049 -> 1050\r\n"
                        "14/03 10:25 COMPRA 1000 -> 1001\r\n");
  EXPECT_TRUE(r->LineasPendientes().empty());
}

}  // namespace
