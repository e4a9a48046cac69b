// What a start makes of what an earlier run left: a change the journal never got, a
// settings value that cannot be read, lines kept aside at a closing, a journal that
// cannot be read. Nothing of it may be lost, and nothing may be recorded that did not
// happen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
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
// journal's last (0 without a journal), so that a page that did not move records
// nothing either.
TEST_F(Recuperacion, UnValorGuardadoIlegibleNoInventaCambios) {
  struct Caso {
    const char* nombre;
    const char* ini;
    bool conDiario;
  };
  const Caso casos[] = {
      {"vacío", "[CONFIG]\r\nCOMPRA=\r\nVENTA=1050\r\n", true},
      {"hexadecimal", "[CONFIG]\r\nCOMPRA=0x3E8\r\nVENTA=1050\r\n", true},
      {"con separador de miles", "[CONFIG]\r\nCOMPRA=1,000\r\nVENTA=1050\r\n", true},
      {"clave doble", "[CONFIG]\r\nCOMPRA=0\r\nCOMPRA=1000\r\nVENTA=1050\r\n", true},
      {"sección doble", "[CONFIG]\r\nCOMPRA=\r\nVENTA=1050\r\n[CONFIG]\r\nCOMPRA=1000\r\n", true},
      {"palabra y decimal sin diario", "[CONFIG]\r\nCOMPRA=mil\r\nVENTA=1060.5\r\n", false},
  };
  const std::string diario = "13/03 09:00 COMPRA 990 -> 1000\r\n13/03 09:00 VENTA 1040 -> 1050\r\n";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(memo);
    EscribirTodo(ini, c.ini);
    if (c.conDiario) EscribirTodo(memo, diario);
    const std::string antes = c.conDiario ? diario : "";
    const int compra = c.conDiario ? 1000 : 0, venta = c.conDiario ? 1050 : 0;
    auto r = Arrancar();
    EXPECT_EQ(Memo(), antes) << "the start recovered nothing";
    EXPECT_EQ(fs::exists(memo), c.conDiario);
    EXPECT_EQ(r->Compra(), compra) << "the journal's last value";
    EXPECT_EQ(r->Venta(), venta);
    r->LeerPrecios(Pagina(compra, venta));
    EXPECT_EQ(Memo(), antes) << "a page that did not move records nothing";
    r->LeerPrecios(Pagina(1010, venta));
    EXPECT_EQ(Memo(), antes + "14/03 10:25 COMPRA " + std::to_string(compra) + " -> 1010\r\n");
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

// A journal that cannot be read (the file closed to this user, or something at its
// place that nobody can open, root included) does not keep the prices from loading: left
// at 0, the first refresh would record the stored prices as changes from 0. The start
// says so, naming the file. While it stays, changes are kept and shown and it is left as
// it is; once a journal can be read there, its own lines come first, then this run's,
// and new lines go on after them.
TEST_F(Recuperacion, UnDiarioIlegibleNoHaceQueSeRegistreDesdeCero) {
  CON_BLOQUEOS_QUE_VALEN(60s);
  const std::string antes = "13/03 09:00 COMPRA 990 -> 999\r\n13/03 09:00 VENTA 1040 -> 1049\r\n";
  for (const bool archivoCerrado : {true, false}) {
    SCOPED_TRACE(archivoCerrado ? "the file closed" : "nothing anyone can open");
    fs::remove(memo);
    sonido->reproducidos.clear();
    EscribirTodo(ini, "[CONFIG]\r\nCOMPRA=999\r\nVENTA=1049\r\n");
    std::optional<prueba::Ilegible> cerrado;
    std::optional<prueba::Inabrible> inabrible;
    if (archivoCerrado) {
      EscribirTodo(memo, antes);
      cerrado.emplace(memo);
    } else {
      inabrible.emplace(memo);
    }
    auto r = Nuevo();
    ASSERT_THROW(plataforma::LeerBytes(plataforma::DesdeUtf8(memo.string())), plataforma::Error)
        << "the journal could be read: the test proves nothing";
    try {
      r->Cargar();
      ADD_FAILURE() << "the start did not say that the journal cannot be read";
    } catch (const plataforma::Error& e) {
      EXPECT_NE(std::string(e.what()).find(plataforma::Utf8(r->ArchivoDiario())), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(r->Compra(), 999);
    EXPECT_EQ(r->Venta(), 1049);
    r->LeerPrecios(Pagina(1000, 1050));
    const std::vector<std::u16string> esperadas = {u"14/03 10:25 COMPRA 999 -> 1000",
                                                   u"14/03 10:25 VENTA 1049 -> 1050"};
    EXPECT_EQ(r->LineasPendientes(), esperadas);
    EXPECT_EQ(plataforma::Utf8(r->TextoDiario()),
              "14/03 10:25 COMPRA 999 -> 1000\r\n14/03 10:25 VENTA 1049 -> 1050\r\n")
        << "the box shows them";
    EXPECT_EQ(sonido->reproducidos.size(), 1u);
    if (inabrible) {
      EXPECT_TRUE(inabrible->Sigue()) << "what is at the journal's place is left alone";
      inabrible.reset();
      EscribirTodo(memo, antes);  // a journal file there again
    }
    cerrado.reset();

    // Readable again: its own lines first, then those of this run.
    r->LeerPrecios(Pagina(1001, 1050));
    const std::string juntos =
        antes +
        "14/03 10:25 COMPRA 999 -> 1000\r\n14/03 10:25 VENTA 1049 -> 1050\r\n"
        "14/03 10:25 COMPRA 1000 -> 1001\r\n";
    EXPECT_EQ(Memo(), juntos);
    EXPECT_EQ(plataforma::Utf8(r->TextoDiario()), juntos);
    EXPECT_TRUE(r->LineasPendientes().empty());
    r->LeerPrecios(Pagina(1002, 1050));
    EXPECT_EQ(Memo(), juntos + "14/03 10:25 COMPRA 1001 -> 1002\r\n");
  }
}

}  // namespace
