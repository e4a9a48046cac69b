// Recording price changes: the settings file, the journal and the sound.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "cotizador/qt/VistaDiario.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;

namespace fs = std::filesystem;

namespace {

class Registro : public VentanaPrueba {
 protected:
  int32_t IniEntero(const char* clave) {
    return plataforma::LeerEnteroPerfil(plataforma::DesdeUtf8((datos / "Cambiolo.ini").string()),
                                        "CONFIG", clave, -999);
  }
  // A file that exists but cannot be opened, even by root: a socket's name.
  void SocketEn(const fs::path& ruta) {
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    std::snprintf(dir.sun_path, sizeof dir.sun_path, "%s", ruta.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ::close(s);
  }
};

TEST_F(Registro, PrimeraVezSinArchivos) {
  auto w = Crear();
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 0);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 0);
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));

  EXPECT_EQ(Diario(), "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
  EXPECT_EQ(IniEntero("COMPRA"), 1020);
  EXPECT_EQ(IniEntero("VENTA"), 1060);
  ASSERT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::Utf8(sonido->reproducidos[0]), (datos / "Cambiolo.wav").string());
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(),
            "14/03 10:25 COMPRA 0 -> 1020\n14/03 10:25 VENTA 0 -> 1060\n");
}

TEST_F(Registro, ElMismoValorSoloPoneLaEtiqueta) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  auto w = Crear();
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1020);
  // Loading shows the prices an earlier run left, and records nothing.
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));

  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(Ini(), "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
}

TEST_F(Registro, CambioOcurridoConElProgramaCerrado) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  EscribirTodo(datos / "memo.txt",
               "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n");
  reloj->momento = {2025, 3, 14, 10, 25, 0};
  auto w = Crear();
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));

  EXPECT_EQ(Diario(),
            "13/03 09:00 COMPRA 1000 -> 1010\r\n13/03 09:00 VENTA 1050 -> 1060\r\n"
            "14/03 10:25 COMPRA 1010 -> 1020\r\n");
  EXPECT_TRUE(sonido->reproducidos.empty()) << "only the selling price sounds";
  EXPECT_EQ(IniEntero("COMPRA"), 1020);

  // The old value of a line is the one held before that write.
  reloj->momento = {2025, 12, 1, 7, 5, 0};
  w->Ciclo().Registro().Fijar(Precio::Venta, 1000);
  w->Ciclo().Registro().Fijar(Precio::Venta, 1001);
  EXPECT_NE(Diario().find("01/12 07:05 VENTA 1060 -> 1000\r\n01/12 07:05 VENTA 1000 -> 1001\r\n"),
            std::string::npos);
  EXPECT_EQ(sonido->reproducidos.size(), 2u);
}

// The file's own breaks stay as they are (the line is only appended), and read as
// breaks; the new line ends with CR LF.
TEST_F(Registro, DiarioConSaltosLfLosConserva) {
  EscribirTodo(datos / "memo.txt", "uno\ndos\rtres\n");
  auto w = Crear();
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), "uno\ndos\ntres\n");
  w->Ciclo().Registro().Fijar(Precio::Compra, 5);
  EXPECT_EQ(Diario(), "uno\ndos\rtres\n14/03 10:25 COMPRA 0 -> 5\r\n");
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), "uno\ndos\ntres\n14/03 10:25 COMPRA 0 -> 5\n");
}

TEST_F(Registro, DiarioSinSaltoFinalSigueSinEl) {
  EscribirTodo(datos / "memo.txt", "uno\r\ndos");
  auto w = Crear();
  w->Ciclo().Registro().Fijar(Precio::Compra, 5);
  EXPECT_EQ(Diario(), "uno\r\ndos\r\n14/03 10:25 COMPRA 0 -> 5");
  w->Ciclo().Registro().Fijar(Precio::Compra, 6);
  EXPECT_EQ(Diario(), "uno\r\ndos\r\n14/03 10:25 COMPRA 0 -> 5\r\n14/03 10:25 COMPRA 5 -> 6");
}

TEST_F(Registro, ValorGuardadoQueNoEsNumeroCuentaComoCero) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=mil\r\nVENTA=1060.5\r\n");
  auto w = Crear();
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 0);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 0);
  w->Ciclo().Registro().Fijar(Precio::Compra, 1020);
  EXPECT_NE(Diario().find("COMPRA 0 -> 1020"), std::string::npos);
}

TEST_F(Registro, ArchivoDeConfiguracionQueNoSePuedeEscribir) {
  fs::create_directory(datos / "Cambiolo.ini");  // a folder where the file must go
  auto w = Crear();
  EXPECT_THROW(w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060")), plataforma::Error);
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 0);
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  EXPECT_TRUE(w->lbVenta->text().isEmpty()) << "the selling price is not read after a failure";
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
}

TEST_F(Registro, DiarioQueNoSePuedeEscribirNoDetieneElRegistro) {
  auto w = Crear();
  fs::create_directory(datos / "memo.txt");
  w->Ciclo().Registro().Fijar(Precio::Venta, 1060);
  EXPECT_EQ(w->Ciclo().Registro().Venta(), 1060);
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  // Once the file can be written again, the whole journal goes into it.
  fs::remove(datos / "memo.txt");
  w->Ciclo().Registro().Fijar(Precio::Venta, 1070);
  EXPECT_EQ(Diario(), "14/03 10:25 VENTA 0 -> 1060\r\n14/03 10:25 VENTA 1060 -> 1070\r\n");
}

TEST_F(Registro, DiarioIlegibleAlCrearNoPierdeSusLineas) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1060\r\n");
  SocketEn(datos / "memo.txt");
  auto w = Crear();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_NE(errores[0].find((datos / "memo.txt").string()), std::string::npos) << errores[0];
  EXPECT_EQ(w->Ciclo().Registro().Compra(), 1010)
      << "no journal file to read: the prices still load";

  // Still unreadable: the change is shown and kept, the file is left alone.
  w->Ciclo().Registro().Fijar(Precio::Compra, 1020);
  EXPECT_TRUE(fs::is_socket(datos / "memo.txt"));
  EXPECT_NE(w->Memo1->toPlainText().indexOf("COMPRA 1010 -> 1020"), -1);

  // Readable again: its own lines first, then those added meanwhile.
  fs::remove(datos / "memo.txt");
  EscribirTodo(datos / "memo.txt", "12/03 08:00 COMPRA 1000 -> 1010\r\n");
  w->Ciclo().Registro().Fijar(Precio::Compra, 1030);
  EXPECT_EQ(Diario(),
            "12/03 08:00 COMPRA 1000 -> 1010\r\n14/03 10:25 COMPRA 1010 -> 1020\r\n"
            "14/03 10:25 COMPRA 1020 -> 1030\r\n");
  w->Ciclo().Registro().Fijar(Precio::Compra, 1040);
  EXPECT_NE(Diario().find("12/03 08:00 COMPRA 1000 -> 1010"), std::string::npos);
  EXPECT_NE(Diario().find("COMPRA 1030 -> 1040"), std::string::npos);
}

}  // namespace
