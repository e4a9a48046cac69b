// Recording on a full disk: the data folder on a 64 KiB tmpfs, mounted in a private
// mount namespace.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errores.h"
#include "espacio_privado.h"
#include "perfil.h"
#include "ventana_prueba.h"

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
  std::vector<std::string> Temporales() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(datos))
      if (e.path().filename().string().find(".tmp-") != std::string::npos)
        r.push_back(e.path().filename().string());
    return r;
  }
};

TEST_F(DiscoLleno, ElDiarioQueNoCabeNoSeInformaElIniSiYNadaSePierde) {
  if (!espacio::Dentro()) {
    if (const auto motivo = espacio::PorQueNo(); !motivo.empty()) GTEST_SKIP() << motivo;
    EXPECT_EQ(espacio::CorrerDentro(120s), 0) << "the run inside the private namespace failed";
    return;
  }
  ASSERT_EQ(::mount("cambiolo-prueba", datos.c_str(), "tmpfs", 0, "size=64k"), 0)
      << std::strerror(errno);
  espacio::Montaje montaje(datos);

  // A journal of several pages, so that its new version cannot take the place that
  // the settings file's one takes.
  std::string diario;
  for (int i = 0; i < 300; ++i)
    diario += "13/03 09:00 COMPRA " + std::to_string(i) + " -> 1010\r\n";
  const std::string ini = "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n";
  EscribirTodo(datos / "memo.txt", diario);
  EscribirTodo(datos / "Cambiolo.ini", ini);
  auto w = Crear();
  ASSERT_EQ(w->compra(), 1010);
  ASSERT_EQ(w->venta(), 1050);
  const int relleno = Llenar(datos / "relleno");
  ASSERT_GE(relleno, 0);

  // Full: the settings file cannot be written, which is a failure, and nothing of the
  // change is recorded.
  EXPECT_THROW(w->setVenta(1060), plataforma::ErrorPerfil);
  EXPECT_EQ(w->venta(), 1050);
  EXPECT_TRUE(w->lbVenta->text().isEmpty());
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(plataforma::Utf8(w->TextoDiario()), diario);
  EXPECT_EQ(Ini(), ini);
  EXPECT_EQ(Diario(), diario);

  // One page free: the settings file fits, the journal does not. That is not
  // reported: the field, the label and the sound change as after a good write, and
  // the journal file keeps its earlier content, whole.
  ASSERT_EQ(::ftruncate(relleno, ::lseek(relleno, 0, SEEK_END) - 4096), 0);
  EXPECT_NO_THROW(w->setVenta(1060));
  EXPECT_EQ(w->venta(), 1060);
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "VENTA"), "1060");
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "COMPRA"), "1010");
  EXPECT_EQ(Diario(), diario);
  const std::string conLinea = diario + "14/03 10:25 VENTA 1050 -> 1060\r\n";
  EXPECT_EQ(plataforma::Utf8(w->TextoDiario()), conLinea);
  EXPECT_EQ(Temporales(), std::vector<std::string>{}) << "failed writes leave no temporary file";

  // Room again: the next change puts the whole journal back into the file.
  ::close(relleno);
  fs::remove(datos / "relleno");
  w->setCompra(1020);
  EXPECT_EQ(Diario(), conLinea + "14/03 10:25 COMPRA 1010 -> 1020\r\n");
  EXPECT_EQ(plataforma::BuscarEnPerfil(Ini(), "CONFIG", "COMPRA"), "1020");
  EXPECT_TRUE(errores.empty());
}

}  // namespace
