// The refresh cycle against a real HTTPS server on loopback.
#include <QApplication>
#include <QTimer>

#include "Funcion_u.h"
#include "PanelProgreso.h"
#include "registro.h"
#include "servidor_prueba.h"
#include "ventana_prueba.h"

namespace fs = std::filesystem;

namespace {

// Drives the window's refresh by hand, one timer tick per call, against a TLS server whose pages
// each test sets before creating the window. The fixture first points the environment at the
// server's CA and sets the address, both before any window exists. Tests then tick until a fetch
// is due, on the first tick and again sixty ticks later, and check labels, bar, files or
// connection count.
std::string PaginaUtf8(const char* compra, const char* venta) {
  return plataforma::Utf8(Pagina(plataforma::DesdeUtf8(compra), plataforma::DesdeUtf8(venta)));
}

// Compared as a whole, so one check covers the status text and both bar counts. The -1 defaults
// differ from the counts expected below, so an unfilled state cannot pass for a real one.
struct Estado {
  std::string status;
  int partes = -1;
  int total = -1;
  bool operator==(const Estado&) const = default;
};

class Actualizacion : public VentanaPrueba {
 protected:
  Actualizacion() : servidor(prueba::OpcionesServidor{.tls = true}) {
    entorno.Fijar("SSL_CERT_FILE", servidor.ArchivoCA().string());
    direccion = plataforma::DesdeUtf8(servidor.Direccion());
  }

  static Estado Leer(TMain& w) {
    return {w.lbStatus->text().toStdString(), w.pb->PartsComplete(), w.pb->TotalParts()};
  }

  // One tick; also gives what the window showed while it was fetching, if it fetched.
  // The refresh lets waiting events through before it blocks: an event posted now
  // runs exactly then.
  std::optional<Estado> Tic(TMain& w) {
    // Stays empty unless the handler lets events through, so tests also use it to tell whether
    // this tick fetched.
    std::optional<Estado> durante;
    // Declared after durante, so it is destroyed first. On a tick without a fetch the look is
    // still pending, and without this context it would later write to a local that is gone.
    QObject contexto;  // a look that did not run goes with it
    QTimer::singleShot(0, &contexto, [&] { durante = Leer(w); });
    w.Timer1Timer();
    return durante;
  }

  void CapturaDiagnostica(bool activa) {
    auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                  u"\\Software\\korvex", true);
    ASSERT_TRUE(clave);
    clave->EscribirTexto(u"Status2", activa ? CodigoDiagnostico() : u"");
  }

  prueba::ServidorPrueba servidor;
};

TEST_F(Actualizacion, PrimeraAlPrimerTicYLuegoCadaSesenta) {
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 1}));
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  EXPECT_TRUE(w->lbVenta->text().isEmpty());

  // The bar starts at 0 of 1, so one tick fills it and starts a fetch; the total then becomes 60
  // and the count returns to 0.
  const auto durante = Tic(*w);
  ASSERT_TRUE(durante) << "the first tick must refresh";
  EXPECT_EQ(*durante, (Estado{"Actualizando...", 1, 1}))
      << "status and a full bar before the fetch";
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 60}));
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");
  EXPECT_EQ(servidor.Conexiones().size(), 1u);

  for (int i = 1; i < 60; ++i) ASSERT_FALSE(Tic(*w)) << "tick " << i;
  EXPECT_EQ(Leer(*w), (Estado{"", 59, 60}));
  EXPECT_EQ(servidor.Conexiones().size(), 1u);
  EXPECT_TRUE(Tic(*w));
  EXPECT_EQ(servidor.Conexiones().size(), 2u);
  EXPECT_EQ(Leer(*w), (Estado{"", 0, 60}));
}

TEST_F(Actualizacion, UnFalloMuestraErrorHastaLaSiguienteBuena) {
  servidor.Encolar("esto no es HTTP\r\n\r\n");
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
  for (int i = 0; i < 60; ++i) Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->lbCompra->text(), "$1020");
}

TEST_F(Actualizacion, CompraMalaDejaLaVentaSinLeer) {
  // The dot makes the buying price unreadable. That failure ends the reading before the selling
  // price, so the good 1060 reaches neither the label nor the field.
  servidor.ServirSiempre(PaginaUtf8("1.020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbVenta->text().isEmpty());
  EXPECT_EQ(w->venta(), 0);
}

TEST_F(Actualizacion, PaginaSinMarcadoresNoEsFallo) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
  servidor.ServirSiempre("<html>mantenimiento</html>");
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "");
  EXPECT_EQ(w->compra(), 1010);
  EXPECT_EQ(w->venta(), 1050);
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
}

TEST_F(Actualizacion, CopiaCrudaSoloConLaCapturaActiva) {
  const fs::path copia = aplicacion / "rta.raw";
  CapturaDiagnostica(true);
  servidor.ServirSiempre("<html>sin precios</html>");
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(LeerTodo(copia), "<html>sin precios</html>");

  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  for (int i = 0; i < 60; ++i) Tic(*w);
  EXPECT_EQ(LeerTodo(copia), PaginaUtf8("1020", "1060"));

  // Switched off without a restart: the copy stays as the last capture left it.
  CapturaDiagnostica(false);
  servidor.ServirSiempre(PaginaUtf8("1030", "1060"));
  for (int i = 0; i < 60; ++i) Tic(*w);
  // The new price proves that this refresh did run, so the unchanged copy is due to the switch and
  // not to a missing fetch.
  EXPECT_EQ(w->lbCompra->text(), "$1030");
  EXPECT_EQ(LeerTodo(copia), PaginaUtf8("1020", "1060"));
}

TEST_F(Actualizacion, CapturaConValorNoTextoHaceFallarLaActualizacion) {
  auto clave = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual,
                                                u"\\Software\\korvex", true);
  ASSERT_TRUE(clave);
  plataforma::ValorRegistro numero;
  numero.tipo = plataforma::TipoValor::Dword;
  numero.numero = 1;
  clave->Escribir(u"Status2", numero);
  servidor.ServirSiempre(PaginaUtf8("1020", "1060"));
  auto w = Crear();
  Tic(*w);
  EXPECT_EQ(w->lbStatus->text(), "Error");
  EXPECT_TRUE(w->lbCompra->text().isEmpty());
}

}  // namespace
