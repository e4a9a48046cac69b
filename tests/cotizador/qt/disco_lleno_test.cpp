// Recording on a full disk: the data folder on a 64 KiB tmpfs, mounted in a private
// mount namespace.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cotizador/qt/PanelProgreso.h"
#include "espacio_privado.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class DiscoLleno : public VentanaPrueba {
 protected:
  // Fills the file system with one file; gives its descriptor.
  int Llenar(const fs::path& ruta) {
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string bloque(4096, 'r');
    while (::write(fd, bloque.data(), bloque.size()) > 0) {
    }
    return fd;
  }
  // Ticks until a refresh has run: the first tick, then every sixtieth.
  static void Refrescar(TMain& w) {
    const int total = w.pb->TotalParts();
    for (int i = 0; i < total; ++i) TicYEspera(w);
  }
  std::vector<std::string> Temporales() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(datos))
      if (e.path().filename().string().find(".tmp-") != std::string::npos)
        r.push_back(e.path().filename().string());
    return r;
  }
};

TEST_F(DiscoLleno, ElIniQueNoCabeNoRegistraNadaYUnaPaginaLibreBasta) {
  EN_ESPACIO_PRIVADO(120s);
  ASSERT_EQ(::mount("cambiolo-prueba", datos.c_str(), "tmpfs", 0, "size=64k"), 0)
      << std::strerror(errno);
  espacio::Montaje montaje(datos);

  // A journal of several pages that ends a few bytes short of a page boundary: a new
  // line there crosses it and needs a page of its own.
  std::string diario;
  for (int i = 0; i < 300; ++i)
    diario += "13/03 09:00 COMPRA " + std::to_string(i) + " -> 1010\r\n";
  diario += "13/03 09:00 VENTA 1040 -> 1050\r\n";  // the journal names both stored prices
  size_t nota = (4096 - 10 - diario.size() % 4096 + 4096) % 4096;
  if (nota < 8) nota += 4096;
  diario += "nota " + std::string(nota - 7, '-') + "\r\n";
  ASSERT_EQ(diario.size() % 4096, 4086u);
  const std::string ini = "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n";
  EscribirTodo(datos / "memo.txt", diario);
  EscribirTodo(datos / "Cambiolo.ini", ini);
  auto w = Crear();
  ASSERT_EQ(w->Ciclo().Registro().Compra(), 1010);
  ASSERT_EQ(w->Ciclo().Registro().Venta(), 1050);
  const int relleno = Llenar(datos / "relleno");
  ASSERT_GE(relleno, 0);

  // Full: the settings file cannot be written, which is a failure, and nothing of the
  // change is recorded.
  EXPECT_THROW(w->Ciclo().Registro().Fijar(Precio::Venta, 1060), plataforma::ErrorPerfil);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1050);
  EXPECT_EQ(w->lbVenta->text(), "$1050") << "the price that could not be kept is not shown";
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(plataforma::Utf8(w->Ciclo().Registro().TextoDiario()), diario);
  EXPECT_EQ(Ini(), ini);
  EXPECT_EQ(Diario(), diario);
  EXPECT_EQ(Temporales(), std::vector<std::string>{}) << "failed writes leave no temporary file";

  // One page free: the settings file's new version takes it and gives back the old
  // one's, and the journal's line, which writes nothing but itself, takes that.
  ASSERT_EQ(::ftruncate(relleno, ::lseek(relleno, 0, SEEK_END) - 4096), 0);
  EXPECT_NO_THROW(w->Ciclo().Registro().Fijar(Precio::Venta, 1060));
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "VENTA"), "1060");
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "COMPRA"), "1010");
  const std::string conLinea = diario + "14/03 10:25 VENTA 1050 -> 1060\r\n";
  EXPECT_EQ(Diario(), conLinea);
  EXPECT_TRUE(w->Ciclo().Registro().LineasPendientes().empty());
  ::close(relleno);
  EXPECT_TRUE(errores.empty());
}

// The journal is appended to, a line at a time, while the file is the one last written.
// On a full disk a line that cannot be appended waits, is tried again at each refresh,
// and at closing is named to the user and written to standard error. The journal is
// kept through a link on a small file system of its own, so that the settings file
// (beside the link, on the usual disk) is written whatever the journal's disk holds.
class DiarioEnDiscoLleno : public DiscoLleno {
 protected:
  // Mounts the small file system, puts a journal of two whole pages on it (the next
  // line needs a page of its own), opens the window and fills the disk.
  bool Preparar() {
    fs::create_directories(pequeno);
    EXPECT_EQ(::mount("cambiolo-prueba", pequeno.c_str(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    montaje = std::make_unique<espacio::Montaje>(pequeno);
    diario = "13/03 09:00 VENTA 1040 -> 1050\r\n";  // the journal names both stored prices
    for (int i = 0; diario.size() < 8192 - 40; ++i)
      diario += "13/03 09:00 COMPRA " + std::to_string(i) + " -> 1010\r\n";
    diario += "nota " + std::string(8192 - diario.size() - 7, '-') + "\r\n";
    EscribirTodo(pequeno / "diario.txt", diario);
    fs::create_symlink(pequeno / "diario.txt", datos / "memo.txt");
    EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
    w = Crear();
    relleno = Llenar(pequeno / "relleno");
    return w->Ciclo().Registro().Venta() == 1050 && relleno >= 0 && diario.size() == 8192;
  }
  ~DiarioEnDiscoLleno() override {
    w.reset();
    if (relleno >= 0) ::close(relleno);
  }
  std::string Archivo() const { return LeerTodo(pequeno / "diario.txt"); }

  fs::path pequeno = entorno.Raiz() / "pequeno";
  std::unique_ptr<espacio::Montaje> montaje;
  std::string diario;
  std::unique_ptr<TMain> w;
  int relleno = -1;
};

TEST_F(DiarioEnDiscoLleno, LaLineaQueNoCabeEsperaAlProximoRefresco) {
  EN_ESPACIO_PRIVADO(120s);
  ASSERT_TRUE(Preparar());
  w->Ciclo().Registro().Fijar(Precio::Venta, 1060);
  w->Ciclo().Registro().Fijar(Precio::Compra, 1020);
  // Recorded everywhere but in the file, which stays whole; nothing is reported.
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "VENTA"), "1060");
  const std::string lineas =
      "14/03 10:25 VENTA 1050 -> 1060\r\n14/03 10:25 COMPRA 1010 -> 1020\r\n";
  EXPECT_EQ(plataforma::Utf8(w->Ciclo().Registro().TextoDiario()), diario + lineas);
  EXPECT_EQ(Archivo(), diario);
  Refrescar(*w);
  EXPECT_EQ(Archivo(), diario) << "still full";
  EXPECT_TRUE(errores.empty());

  // Room again: the next refresh writes the waiting lines, though its fetch fails.
  ::close(relleno);
  relleno = -1;
  fs::remove(pequeno / "relleno");
  Refrescar(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_EQ(Archivo(), diario + lineas);
  EXPECT_TRUE(fs::is_symlink(datos / "memo.txt"));
  w->close();
  EXPECT_TRUE(errores.empty()) << "nothing waits at closing";
}

TEST_F(DiarioEnDiscoLleno, AlCerrarSeAvisaDeLaLineaQueNoSeEscribio) {
  EN_ESPACIO_PRIVADO(120s);
  ASSERT_TRUE(Preparar());
  w->Ciclo().Registro().Fijar(Precio::Venta, 1060);
  ::testing::internal::CaptureStderr();
  w->close();
  const std::string salida = ::testing::internal::GetCapturedStderr();
  // The file and the number of lines are named, and the line itself is kept on
  // standard error.
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_NE(errores[0].find((datos / "memo.txt").string()), std::string::npos) << errores[0];
  EXPECT_NE(errores[0].find("1 línea"), std::string::npos) << errores[0];
  EXPECT_NE(salida.find("14/03 10:25 VENTA 1050 -> 1060\n"), std::string::npos) << salida;
  EXPECT_EQ(Archivo(), diario);
}

// Lines a full disk kept out of the journal until closing are not lost with the
// program: they are kept beside the journal, listed in the closing box, and join the
// journal at the next start that has room, after which the kept file goes.
TEST_F(DiarioEnDiscoLleno, LasLineasDelCierreSeAgreganAlProximoInicio) {
  EN_ESPACIO_PRIVADO(120s);
  ASSERT_TRUE(Preparar());
  EXPECT_EQ(w->lbConfirmado->text().indexOf(QStringLiteral("sin escribir")), -1);
  w->Ciclo().Registro().Fijar(Precio::Venta, 1060);
  w->Ciclo().Registro().Fijar(Precio::Compra, 1020);
  Refrescar(*w);  // the window says so once the cycle has looked
  EXPECT_NE(w->lbConfirmado->text().indexOf(QStringLiteral("2 líneas sin escribir")), -1)
      << w->lbConfirmado->text().toStdString();
  const std::string lineas =
      "14/03 10:25 VENTA 1050 -> 1060\r\n14/03 10:25 COMPRA 1010 -> 1020\r\n";
  ::testing::internal::CaptureStderr();
  w->close();
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_NE(errores[0].find("memo.pendiente.txt"), std::string::npos) << errores[0];
  EXPECT_NE(errores[0].find("\n14/03 10:25 VENTA 1050 -> 1060\n14/03 10:25 COMPRA 1010 -> 1020"),
            std::string::npos)
      << errores[0];
  EXPECT_EQ(Archivo(), diario);
  EXPECT_EQ(LeerTodo(datos / "memo.pendiente.txt"), lineas);
  w.reset();

  // A start while the disk is still full keeps them waiting, and the file with them.
  w = Crear();
  EXPECT_EQ(Archivo(), diario);
  EXPECT_TRUE(fs::exists(datos / "memo.pendiente.txt"));
  EXPECT_NE(w->lbConfirmado->text().indexOf(QStringLiteral("2 líneas sin escribir")), -1);
  errores.clear();
  ::testing::internal::CaptureStderr();
  w->close();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(LeerTodo(datos / "memo.pendiente.txt"), lineas) << "kept once, not twice";
  w.reset();

  // Room again: the next start writes them, and nothing is recovered twice.
  ::close(relleno);
  relleno = -1;
  fs::remove(pequeno / "relleno");
  errores.clear();
  w = Crear();
  EXPECT_EQ(Archivo(), diario + lineas);
  EXPECT_FALSE(fs::exists(datos / "memo.pendiente.txt"));
  EXPECT_EQ(w->lbConfirmado->text().indexOf(QStringLiteral("sin escribir")), -1);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1020);
  w->close();
  EXPECT_TRUE(errores.empty());
}

}  // namespace
