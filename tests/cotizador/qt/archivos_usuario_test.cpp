// The user's own files as desktops leave them: read-only, linked elsewhere, saved with
// a byte-order mark, or replaced by something that is not a file at all.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "cotizador/qt/PanelProgreso.h"
#include "cotizador/qt/VistaDiario.h"
#include "espacio_privado.h"
#include "plataforma/registro.h"
#include "servidor_prueba.h"
#include "usuario_comun.h"
#include "ventana_prueba.h"

using comun::CodigoDiagnostico;
using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

std::string Caja(TMain& w) {
  return w.Memo1->toPlainText().toStdString();
}

class ArchivosDelUsuario : public VentanaPrueba {
 protected:
  ArchivosDelUsuario() {
    entorno.Fijar("SSL_CERT_FILE", servidor.ArchivoCA().string());
    direccion = plataforma::DesdeUtf8(servidor.Direccion());
  }

  void CapturaDiagnostica() {
    auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                  u"\\Software\\korvex", true);
    ASSERT_TRUE(clave);
    clave->EscribirTexto(u"Status2", CodigoDiagnostico());
  }

  // Ticks until a refresh has run: the first tick, then every sixtieth.
  static void Refrescar(TMain& w) {
    const int total = w.pb->TotalParts();
    for (int i = 0; i < total; ++i) TicYEspera(w);
  }

  prueba::ServidorPrueba servidor{prueba::OpcionesServidor{.tls = true}};
};

// Root writes through a mode of 0444, so this runs as an ordinary user.
TEST_F(ArchivosDelUsuario, SoloLecturaSeRespeta) {
  COMO_USUARIO_COMUN(120s);
  const std::string ini = "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n";
  const std::string diario =
      "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n";
  EscribirTodo(datos / "Cambiolo.ini", ini);
  EscribirTodo(datos / "memo.txt", diario);
  EscribirTodo(aplicacion / "rta.raw", "copia anterior");
  for (const char* f : {"Cambiolo.ini", "memo.txt"})
    fs::permissions(datos / f, fs::perms::owner_write, fs::perm_options::remove);
  fs::permissions(aplicacion / "rta.raw", fs::perms::owner_write, fs::perm_options::remove);
  CapturaDiagnostica();
  servidor.ServirSiempre(PaginaUtf8("1020", "1070"));
  auto w = Crear();
  ASSERT_EQ(w->Ciclo().Registro().Compra(), 1010);

  // The settings file refuses the change: nothing of it is recorded anywhere.
  Refrescar(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010);
  EXPECT_EQ(w->lbCompra->text(), "$1010") << "the refused price is not shown";
  EXPECT_EQ(Caja(*w), "13/03 09:00 COMPRA 1000 -> 1010\n13/03 09:00 VENTA 1050 -> 1060\n");
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(Ini(), ini);
  EXPECT_EQ(Diario(), diario);
  EXPECT_EQ(LeerTodo(aplicacion / "rta.raw"), "copia anterior");

  // With the settings file writable the change is recorded; the read-only journal and
  // raw copy fail without a word and stay as they were.
  fs::permissions(datos / "Cambiolo.ini", fs::perms::owner_write, fs::perm_options::add);
  Refrescar(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbVenta->text(), "$1070");
  EXPECT_EQ(Caja(*w),
            "13/03 09:00 COMPRA 1000 -> 1010\n13/03 09:00 VENTA 1050 -> 1060\n"
            "14/03 10:25 COMPRA 1010 -> 1020\n14/03 10:25 VENTA 1060 -> 1070\n");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(Ini(), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1070\r\n");
  EXPECT_EQ(Diario(), diario);
  EXPECT_EQ(LeerTodo(aplicacion / "rta.raw"), "copia anterior");
  EXPECT_EQ(servidor.Conexiones().size(), 2u);
}

// Journals kept in a synced folder through a link: the link stays, its target is
// updated in its own folder.
TEST_F(ArchivosDelUsuario, EnlacesSimbolicosSiguenSiendoEnlaces) {
  const fs::path sincronizada = entorno.Raiz() / "sincronizada";
  fs::create_directories(sincronizada);
  const std::string antes = "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n";
  EscribirTodo(sincronizada / "diario.txt", antes);
  EscribirTodo(sincronizada / "precios.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  fs::create_symlink("../../sincronizada/diario.txt", datos / "memo.txt");
  fs::create_symlink(sincronizada / "precios.ini", datos / "Cambiolo.ini");
  auto w = Crear();
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010);
  EXPECT_EQ(Caja(*w), "13/03 09:00 COMPRA 1000 -> 1010\n13/03 09:00 VENTA 1050 -> 1060\n");

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_TRUE(fs::is_symlink(datos / "memo.txt"));
  EXPECT_TRUE(fs::is_symlink(datos / "Cambiolo.ini"));
  EXPECT_EQ(LeerTodo(sincronizada / "diario.txt"), antes + "14/03 10:25 COMPRA 1010 -> 1020\r\n");
  EXPECT_EQ(LeerTodo(sincronizada / "precios.ini"), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  // The record of the confirmation (both prices came) sits beside them.
  EXPECT_EQ(Nombres(datos),
            (std::vector<std::string>{"Cambiolo.estado", "Cambiolo.ini", "memo.txt"}));
  EXPECT_EQ(Nombres(sincronizada), (std::vector<std::string>{"diario.txt", "precios.ini"}));
}

TEST_F(ArchivosDelUsuario, IniGuardadoConMarcaDeOrdenUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  EscribirTodo(datos / "Cambiolo.ini", bom + "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  auto w = Crear();
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);

  w->Ciclo().LeerPrecios(Pagina(u"1010", u"1060"));
  EXPECT_FALSE(fs::exists(datos / "memo.txt")) << "no change, no journal line";
  EXPECT_TRUE(sonido->reproducidos.empty());

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  EXPECT_EQ(Diario(), "14/03 10:25 COMPRA 1010 -> 1020\r\n");
  EXPECT_EQ(Ini(), bom + "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
}

// What can stand where memo.txt should be; each under a root folder for extra nodes.
struct CasoDiario {
  const char* nombre;
  std::function<void(const fs::path& memo, const fs::path& raiz)> preparar;
};

// Test listings show a case by its name.
void PrintTo(const CasoDiario& c, std::ostream* os) {
  *os << c.nombre;
}

class DiarioNoComun : public VentanaPrueba, public ::testing::WithParamInterface<CasoDiario> {};

// Opening a pipe waits for its other end: a regression would hang the window's
// creation, so each case runs in a child process with a deadline.
TEST_P(DiarioNoComun, SeAvisaUnaVezYNoSeEscribeEncima) {
  if (!espacio::Dentro()) {
    EXPECT_EQ(espacio::RepetirEnHijo({}, 60s), 0) << "the child failed or hung";
    return;
  }
  const fs::path memo = datos / "memo.txt";
  GetParam().preparar(memo, entorno.Raiz());
  const auto tipo = fs::symlink_status(memo).type();
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  const auto iniAntes = fs::last_write_time(datos / "Cambiolo.ini");
  auto w = Crear();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_NE(errores[0].find(memo.string()), std::string::npos) << errores[0];
  // No journal file is there to read, so the prices still come from the settings file.
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);

  // The page gives the stored prices: nothing changed, nothing is recorded.
  w->Ciclo().LeerPrecios(Pagina(u"1010", u"1060"));
  EXPECT_EQ(Caja(*w), "");
  EXPECT_EQ(fs::last_write_time(datos / "Cambiolo.ini"), iniAntes);
  EXPECT_TRUE(sonido->reproducidos.empty());

  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1070"));
  w->Ciclo().Registro().Fijar(Precio::Venta, 1080);
  EXPECT_EQ(errores.size(), 1u) << "said once, at the start";
  EXPECT_EQ(Caja(*w),
            "14/03 10:25 COMPRA 1010 -> 1020\n14/03 10:25 VENTA 1060 -> 1070\n"
            "14/03 10:25 VENTA 1070 -> 1080\n");
  EXPECT_EQ(Ini(), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1080\r\n");
  EXPECT_EQ(sonido->reproducidos.size(), 2u);
  EXPECT_EQ(fs::symlink_status(memo).type(), tipo);
  if (tipo == fs::file_type::directory) {
    EXPECT_TRUE(fs::is_empty(memo));
  }
  // The record of the confirmation (both prices came) sits beside them.
  EXPECT_EQ(Nombres(datos),
            (std::vector<std::string>{"Cambiolo.estado", "Cambiolo.ini", "memo.txt"}));
}

const CasoDiario kDiarios[] = {
    {"carpeta", [](const fs::path& memo, const fs::path&) { fs::create_directory(memo); }},
    {"tuberia",
     [](const fs::path& memo, const fs::path&) { ASSERT_EQ(::mkfifo(memo.c_str(), 0600), 0); }},
    // A journal switched off by a link to the null device. Root links to a node of its
    // own, so that nothing here could ever replace the system's.
    {"enlaceADispositivo",
     [](const fs::path& memo, const fs::path& raiz) {
       fs::path nulo = "/dev/null";
       if (::geteuid() == 0) {
         nulo = raiz / "nulo";
         ASSERT_EQ(::mknod(nulo.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
       }
       fs::create_symlink(nulo, memo);
     }},
};

INSTANTIATE_TEST_SUITE_P(Casos, DiarioNoComun, ::testing::ValuesIn(kDiarios),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
