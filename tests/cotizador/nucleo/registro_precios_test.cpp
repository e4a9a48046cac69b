// The recording rules without a window: what the view is told, and in which order.
#include "cotizador/nucleo/RegistroPrecios.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::kMarcadorCompra;
using cotizador::nucleo::kMarcadorVenta;
using cotizador::nucleo::LecturaPagina;
using cotizador::nucleo::Precio;
using cotizador::nucleo::PrecioLeido;
using cotizador::nucleo::RegistroPrecios;
using cotizador::nucleo::VistaPrecios;

namespace fs = std::filesystem;

namespace {

// A quote page with the given number texts after the markers (none: marker left out).
std::u16string Pagina(const std::optional<std::u16string>& compra,
                      const std::optional<std::u16string>& venta) {
  std::u16string p = u"<html><body>\n";
  if (compra) p += std::u16string(kMarcadorCompra) + *compra + u"</div></div>\n";
  if (venta) p += std::u16string(kMarcadorVenta) + *venta + u"</div></div>\n";
  return p + u"</body></html>\n";
}

// Keeps what the window would have shown, as one event per line, and the labels and the
// journal box as the window reads what it is told.
class VistaGrabadora : public VistaPrecios {
 public:
  std::vector<std::string> eventos;
  std::string etiquetaCompra, etiquetaVenta;  // "" while never told
  std::string caja;  // the journal box's lines, each after a "\n" but the first

  void MostrarPrecio(Precio p, int32_t v) override {
    eventos.push_back((p == Precio::Compra ? "compra " : "venta ") + std::to_string(v));
    (p == Precio::Compra ? etiquetaCompra : etiquetaVenta) =
        plataforma::Utf8(cotizador::nucleo::TextoPrecio(v));
  }
  void MostrarDiario(const Diario& d) override {
    eventos.push_back("diario " + plataforma::Utf8(d.Texto()));
    Caja(d);
  }
  void AgregarAlDiario(const Diario& d, std::u16string_view t) override {
    eventos.push_back("agregado " + plataforma::Utf8(t));
    Caja(d);
  }
  // What a page gave, which the recording hands back to its caller.
  void Anotar(const LecturaPagina& l) {
    auto texto = [](const std::optional<PrecioLeido>& p) {
      return p ? std::to_string(p->antes) + "->" + std::to_string(p->ahora) : std::string("-");
    };
    eventos.push_back("lectura " + texto(l.compra) + " " + texto(l.venta));
  }

 private:
  void Caja(const Diario& d) {
    caja.clear();
    for (size_t i = 0; i < d.Lineas(); ++i)
      caja += (i ? "\n" : "") + plataforma::Utf8(plataforma::DesdeAnsi(d.Linea(i)));
  }
};

class RegistroNucleo : public ::testing::Test {
 protected:
  RegistroNucleo() { fs::create_directories(datos); }
  RegistroPrecios Crear() {
    return RegistroPrecios({plataforma::DesdeUtf8(datos.string()), reloj, sonido}, vista);
  }
  int32_t IniEntero(const char* clave) const {
    return plataforma::LeerEnteroPerfil(plataforma::DesdeUtf8(ini.string()), "CONFIG", clave, -999);
  }
  std::string Memo() const { return LeerTodo(memo); }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path ini = datos / "Cambiolo.ini";
  fs::path memo = datos / "memo.txt";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  std::shared_ptr<ReproductorGrabador> sonido = std::make_shared<ReproductorGrabador>();
  VistaGrabadora vista;
};

TEST_F(RegistroNucleo, CargaSinMostrarPreciosYRegistraEnOrden) {
  EscribirTodo(datos / "memo.txt", "01/03 09:00 COMPRA 1 -> 1010\n01/03 09:00 VENTA 1 -> 1050\n");
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1010\r\nVENTA=1050\r\n");
  RegistroPrecios r = Crear();
  r.Cargar();
  EXPECT_EQ(r.Compra(), 1010);
  EXPECT_EQ(r.Venta(), 1050);

  vista.Anotar(r.LeerPrecios(
      u"<div class=\"compra\"><div class=\"label\">Compra</div><div class=\"val\">$1010"
      u"</div><div class=\"venta\"><div class=\"label\">Venta</div><div "
      u"class=\"val\">$1060</div>"));
  const std::vector<std::string> esperado = {
      "diario 01/03 09:00 COMPRA 1 -> 1010\r\n01/03 09:00 VENTA 1 -> 1050\r\n",
      "compra 1010",
      "agregado 14/03 10:25 VENTA 1050 -> 1060\r\n",
      "venta 1060",
      "lectura 1010->1010 1050->1060",
  };
  EXPECT_EQ(vista.eventos, esperado);
  EXPECT_EQ(LeerTodo(datos / "memo.txt"),
            "01/03 09:00 COMPRA 1 -> 1010\n01/03 09:00 VENTA 1 -> 1050\n"
            "14/03 10:25 VENTA 1050 -> 1060\r\n");
  ASSERT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::Utf8(sonido->reproducidos[0]), (datos / "Cambiolo.wav").string());
  EXPECT_EQ(IniEntero("VENTA"), 1060);

  // Each later change starts from the value held just before it, at the clock's time
  // then; only the selling price is heard.
  reloj->momento = {2025, 12, 1, 7, 5, 0};
  r.Fijar(Precio::Compra, 1020);
  r.Fijar(Precio::Venta, 1000);
  r.Fijar(Precio::Venta, 1001);
  EXPECT_EQ(Memo(),
            "01/03 09:00 COMPRA 1 -> 1010\n01/03 09:00 VENTA 1 -> 1050\n"
            "14/03 10:25 VENTA 1050 -> 1060\r\n01/12 07:05 COMPRA 1010 -> 1020\r\n"
            "01/12 07:05 VENTA 1060 -> 1000\r\n01/12 07:05 VENTA 1000 -> 1001\r\n");
  EXPECT_EQ(sonido->reproducidos.size(), 3u);
  EXPECT_EQ(IniEntero("COMPRA"), 1020);
  EXPECT_EQ(IniEntero("VENTA"), 1001);
}

// A first start, with neither file: both prices count from 0, and the buying price is
// recorded (settings file, journal line, label) before the selling price.
TEST_F(RegistroNucleo, LaPrimeraVezSinArchivosLaCompraSeRegistraAntesQueLaVenta) {
  RegistroPrecios r = Crear();
  r.Cargar();
  EXPECT_EQ(r.Compra(), 0);
  EXPECT_EQ(r.Venta(), 0);
  EXPECT_TRUE(vista.eventos.empty()) << "no journal to show, no price to label";

  r.LeerPrecios(Pagina(u"1020", u"1060"));
  const std::vector<std::string> esperado = {
      "agregado 14/03 10:25 COMPRA 0 -> 1020\r\n",
      "compra 1020",
      "agregado 14/03 10:25 VENTA 0 -> 1060\r\n",
      "venta 1060",
  };
  EXPECT_EQ(vista.eventos, esperado);
  EXPECT_EQ(Memo(), "14/03 10:25 COMPRA 0 -> 1020\r\n14/03 10:25 VENTA 0 -> 1060\r\n");
  EXPECT_EQ(vista.caja, "14/03 10:25 COMPRA 0 -> 1020\n14/03 10:25 VENTA 0 -> 1060\n");
  EXPECT_EQ(vista.etiquetaCompra, "$1020");
  EXPECT_EQ(vista.etiquetaVenta, "$1060");
  EXPECT_EQ(IniEntero("COMPRA"), 1020);
  EXPECT_EQ(IniEntero("VENTA"), 1060);
  ASSERT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(plataforma::Utf8(sonido->reproducidos[0]), (datos / "Cambiolo.wav").string());
}

// A page that gives the stored prices records nothing: no line, no sound, the settings
// file as it was. Only the labels, which loading leaves alone, show them.
TEST_F(RegistroNucleo, ElMismoValorSoloPoneLaEtiqueta) {
  const std::string guardado = "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n";
  EscribirTodo(ini, guardado);
  RegistroPrecios r = Crear();
  r.Cargar();
  EXPECT_EQ(r.Compra(), 1020);
  EXPECT_EQ(r.Venta(), 1060);
  EXPECT_TRUE(vista.eventos.empty()) << "loading sets no label";

  vista.Anotar(r.LeerPrecios(Pagina(u"1020", u"1060")));
  const std::vector<std::string> esperado = {"compra 1020", "venta 1060",
                                             "lectura 1020->1020 1060->1060"};
  EXPECT_EQ(vista.eventos, esperado);
  EXPECT_EQ(vista.etiquetaCompra, "$1020");
  EXPECT_EQ(vista.etiquetaVenta, "$1060");
  EXPECT_FALSE(fs::exists(memo));
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_EQ(LeerTodo(ini), guardado);
}

// A settings file that cannot be written stops a change before anything else: no
// journal line, no label, no sound; a page stops at its buying price, so the selling
// price is not even read.
TEST_F(RegistroNucleo, UnIniQueNoSePuedeEscribirDetieneTodoAntesDelDiario) {
  fs::create_directories(ini);  // a folder cannot be replaced by a file
  RegistroPrecios r = Crear();
  r.Cargar();
  EXPECT_THROW(r.LeerPrecios(Pagina(u"1020", u"1060")), plataforma::Error);
  EXPECT_THROW(r.Fijar(Precio::Venta, 1060), plataforma::Error);
  EXPECT_EQ(r.Compra(), 0);
  EXPECT_EQ(r.Venta(), 0);
  EXPECT_TRUE(vista.eventos.empty());
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_FALSE(fs::exists(memo));
}

// A journal that cannot be written (a folder in its place) holds nothing up: the price
// is kept, labelled and heard, its line shown in the box; the line waits, and once a
// file can be written there the whole journal goes into it.
TEST_F(RegistroNucleo, UnDiarioQueNoSePuedeEscribirNoDetieneElRegistro) {
  RegistroPrecios r = Crear();
  r.Cargar();
  fs::create_directory(memo);
  r.Fijar(Precio::Venta, 1060);
  EXPECT_EQ(r.Venta(), 1060);
  EXPECT_EQ(IniEntero("VENTA"), 1060);
  EXPECT_EQ(vista.etiquetaVenta, "$1060");
  EXPECT_EQ(vista.caja, "14/03 10:25 VENTA 0 -> 1060\n");
  EXPECT_EQ(sonido->reproducidos.size(), 1u);
  EXPECT_EQ(r.LineasPendientes(), std::vector<std::u16string>{u"14/03 10:25 VENTA 0 -> 1060"});
  EXPECT_TRUE(fs::is_directory(memo));

  fs::remove(memo);
  r.Fijar(Precio::Venta, 1070);
  EXPECT_EQ(Memo(), "14/03 10:25 VENTA 0 -> 1060\r\n14/03 10:25 VENTA 1060 -> 1070\r\n");
  EXPECT_TRUE(r.LineasPendientes().empty());
}

// A journal whose breaks are not CR LF, or whose last line has none, is only ever added
// to: its bytes stay as they are, the box reads each of its breaks as one, and a new
// line goes after a break with CR LF of its own, or else after a CR LF and without one.
TEST_F(RegistroNucleo, LosSaltosDelDiarioSeConservan) {
  const struct {
    const char* nombre;
    std::string archivo;
    std::string caja;     // as loaded
    std::string trasUna;  // the file after one change
    std::string trasDos;  // and after a second
    std::string cajaTrasDos;
  } casos[] = {
      {"saltos LF y CR sueltos", "uno\ndos\rtres\n", "uno\ndos\ntres\n",
       "uno\ndos\rtres\n14/03 10:25 COMPRA 0 -> 5\r\n",
       "uno\ndos\rtres\n14/03 10:25 COMPRA 0 -> 5\r\n14/03 10:25 COMPRA 5 -> 6\r\n",
       "uno\ndos\ntres\n14/03 10:25 COMPRA 0 -> 5\n14/03 10:25 COMPRA 5 -> 6\n"},
      {"sin salto final", "uno\r\ndos", "uno\ndos", "uno\r\ndos\r\n14/03 10:25 COMPRA 0 -> 5",
       "uno\r\ndos\r\n14/03 10:25 COMPRA 0 -> 5\r\n14/03 10:25 COMPRA 5 -> 6",
       "uno\ndos\n14/03 10:25 COMPRA 0 -> 5\n14/03 10:25 COMPRA 5 -> 6"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(ini);
    EscribirTodo(memo, c.archivo);
    RegistroPrecios r = Crear();
    r.Cargar();
    EXPECT_EQ(vista.caja, c.caja);
    r.Fijar(Precio::Compra, 5);
    EXPECT_EQ(Memo(), c.trasUna);
    r.Fijar(Precio::Compra, 6);
    EXPECT_EQ(Memo(), c.trasDos);
    EXPECT_EQ(vista.caja, c.cajaTrasDos);
  }
}

// The history may take the journal's bytes from memory only while they are the file's.
TEST_F(RegistroNucleo, LosBytesDelDiarioSonLosDelArchivoMientrasNoCambie) {
  // Not loaded yet: nothing to give.
  EscribirTodo(datos / "memo.txt", "01/03 09:00 COMPRA 1 -> 1010\n");
  EXPECT_FALSE(Crear().BytesDelArchivoDiario());
  {
    // Kept as the file has them, other line breaks included.
    RegistroPrecios otro = Crear();
    otro.Cargar();
    const auto bytes = otro.BytesDelArchivoDiario();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "01/03 09:00 COMPRA 1 -> 1010\n");
  }

  EscribirTodo(datos / "memo.txt", "01/03 09:00 COMPRA 1 -> 1010\r\n");
  RegistroPrecios r = Crear();
  r.Cargar();
  auto igualAlArchivo = [&] {
    const auto bytes = r.BytesDelArchivoDiario();
    return bytes && std::string(*bytes) == LeerTodo(datos / "memo.txt");
  };
  EXPECT_TRUE(igualAlArchivo()) << "as loaded";
  r.Fijar(Precio::Venta, 1060);
  EXPECT_TRUE(igualAlArchivo()) << "after a recorded line";

  // Another hand adds a line: the file must be read.
  EscribirTodo(datos / "memo.txt", LeerTodo(datos / "memo.txt") + "14/03 11:00 VENTA 1 -> 2\r\n");
  EXPECT_FALSE(r.BytesDelArchivoDiario());
}

// A journal changed on disk by another hand while the program runs (restored from a
// backup, edited, added to) is read again before the next line: the line goes after
// what the file holds now, nothing of it is lost, and the window shows it.
struct CasoCambioAjeno {
  const char* nombre;
  std::function<void(const fs::path& memo)> cambiar;
  std::string despues;  // the file after the next line
};

std::string Restaurado() {
  std::string r;
  for (int i = 0; i < 5000; ++i)
    r += "01/02 09:00 COMPRA " + std::to_string(i) + " -> " + std::to_string(i + 1) + "\r\n";
  return r;
}

void PrintTo(const CasoCambioAjeno& c, std::ostream* os) {
  *os << c.nombre;
}

// Equal bytes; on a difference, where it starts rather than both texts whole.
::testing::AssertionResult MismosBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure()
         << a.size() << " bytes against " << b.size() << ", differing from byte " << i << ": \""
         << a.substr(i, 40) << "\" against \"" << b.substr(i, 40) << "\"";
}

class CambioAjeno : public RegistroNucleo, public ::testing::WithParamInterface<CasoCambioAjeno> {};

TEST_P(CambioAjeno, LaLineaNuevaVaTrasLoQueTieneElArchivo) {
  const CasoCambioAjeno& c = GetParam();
  const fs::path memo = datos / "memo.txt";
  EscribirTodo(memo, "a\r\n");
  RegistroPrecios r = Crear();
  r.Cargar();
  r.AgregarMemo(u"propia");
  c.cambiar(memo);
  const bool hayArchivo = fs::exists(memo);
  vista.eventos.clear();
  r.AgregarMemo(u"nueva");
  EXPECT_TRUE(MismosBytes(LeerTodo(memo), c.despues));
  EXPECT_TRUE(MismosBytes(plataforma::Utf8(r.TextoDiario()), c.despues))
      << "the window shows the file's journal";
  ASSERT_FALSE(vista.eventos.empty());
  if (hayArchivo) {
    EXPECT_TRUE(MismosBytes(vista.eventos.back(), "diario " + c.despues));
  }
  EXPECT_TRUE(r.LineasPendientes().empty());
  // From then on it is the version this run wrote: the next line is added to it.
  r.AgregarMemo(u"otra");
  const bool trasSalto = c.despues.back() == '\n';
  EXPECT_TRUE(MismosBytes(LeerTodo(memo), c.despues + (trasSalto ? "otra\r\n" : "\r\notra")));
}

const CasoCambioAjeno kCambiosAjenos[] = {
    {"restauradoEnElSitio", [](const fs::path& m) { EscribirTodo(m, Restaurado()); },
     Restaurado() + "nueva\r\n"},
    {"restauradoPorRenombre",
     [](const fs::path& m) {
       EscribirTodo(m.parent_path() / "copia.txt", "b\r\nc\r\n");
       fs::rename(m.parent_path() / "copia.txt", m);
     },
     "b\r\nc\r\nnueva\r\n"},
    {"lineaAgregadaAMano", [](const fs::path& m) { EscribirTodo(m, LeerTodo(m) + "a mano\r\n"); },
     "a\r\npropia\r\na mano\r\nnueva\r\n"},
    {"mismoTamanoOtroContenido",
     [](const fs::path& m) {
       EscribirTodo(m, "b\r\nPROPIA\r\n");
       fs::last_write_time(m, fs::last_write_time(m) + std::chrono::seconds(2));
     },
     "b\r\nPROPIA\r\nnueva\r\n"},
    {"sinSaltoFinal", [](const fs::path& m) { EscribirTodo(m, "x"); }, "x\r\nnueva"},
    // Nothing on disk to keep: the journal is written again from what the run holds.
    {"borrado", [](const fs::path& m) { fs::remove(m); }, "a\r\npropia\r\nnueva\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Casos, CambioAjeno, ::testing::ValuesIn(kCambiosAjenos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// The same for a journal long enough to be mapped while the program runs: another
// program may still add to it, and put another file in its place.
TEST_F(RegistroNucleo, UnDiarioLargoMapeadoTambienSeVuelveALeer) {
  const fs::path memo = datos / "memo.txt";
  const std::string largo = Restaurado() + Restaurado();
  EscribirTodo(memo, largo);
  RegistroPrecios r = Crear();
  r.Cargar();
  EscribirTodo(memo, LeerTodo(memo) + "a mano\r\n");
  r.AgregarMemo(u"nueva");
  EXPECT_TRUE(MismosBytes(LeerTodo(memo), largo + "a mano\r\nnueva\r\n"));

  EscribirTodo(datos / "copia.txt", "b\r\n" + largo);
  fs::rename(datos / "copia.txt", memo);
  r.AgregarMemo(u"otra");
  EXPECT_TRUE(MismosBytes(LeerTodo(memo), "b\r\n" + largo + "otra\r\n"));
  EXPECT_TRUE(MismosBytes(plataforma::Utf8(r.TextoDiario()), "b\r\n" + largo + "otra\r\n"));
}

// A line that crosses a page boundary of the file is written page by page from its
// end back, so that a writer killed in between leaves zeros up to that boundary and the
// line's end after them, never the line's start alone. The next start takes such a cut
// line out again: the file is its old lines, whole. Anything else stays as it is.
TEST_F(RegistroNucleo, UnaLineaCortadaAlMatarAlEscritorSeQuitaAlArrancar) {
  const std::string viejas = "01/03 09:00 COMPRA 1 -> 2\r\n" + std::string(4060, 'v') + "\r\n";
  ASSERT_EQ(viejas.size(), 4089u);
  const std::string linea = "14/03 10:25 COMPRA 2 -> 3\r\n";
  const std::string larga(9000, 'n');
  struct Caso {
    const char* nombre;
    std::string archivo;
    std::string despues;
  };
  const Caso casos[] = {
      {"cortadaEnLaPagina", viejas + std::string(7, '\0') + linea.substr(7), viejas},
      {"cortadaEnVariasPaginas",
       viejas + std::string(8192 - viejas.size(), '\0') + larga.substr(8192 - viejas.size()),
       viejas},
      {"entera", viejas + linea, viejas + linea},
      {"sinSaltoFinal", viejas + "a mano", viejas + "a mano"},
      // Zeros that no killed append leaves: a file of two-byte characters, zeros not up
      // to a page boundary, or zeros at the very end.
      {"dosBytesPorCaracter",
       [] {
         std::string t;
         for (int i = 0; i < 2100; ++i) t += std::string("a\0", 2);
         return t + "\r\n";
       }(),
       {}},
      {"cerosQueNoLleganAlBorde", viejas + std::string(3, '\0') + linea, {}},
      {"cerosAlFinal", viejas + std::string(7, '\0'), {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribirTodo(datos / "memo.txt", c.archivo);
    RegistroPrecios r = Crear();
    r.Cargar();
    const std::string esperado = c.despues.empty() ? c.archivo : c.despues;
    EXPECT_TRUE(MismosBytes(LeerTodo(datos / "memo.txt"), esperado));
    EXPECT_TRUE(MismosBytes(std::string(r.DiarioEnMemoria().Bytes()), esperado));
  }
}

// A page read from no stored prices: each price found is recorded and labelled, the
// buying price first, and the reading gives what it had and what it replaced; the first
// price that is not a whole number ends it there with its failure, so a selling price
// after it is not even read. The labels are what the window would show.
struct CasoLectura {
  const char* nombre;
  std::u16string pagina;
  const char* etiquetaCompra;  // "" while the label was never set
  const char* etiquetaVenta;
  const char* lectura;  // nullptr: the page fails
};

void PrintTo(const CasoLectura& c, std::ostream* os) {
  *os << c.nombre;
}

class LecturaDePagina : public RegistroNucleo, public ::testing::WithParamInterface<CasoLectura> {};

TEST_P(LecturaDePagina, RegistraLoQueLeeYSeDetieneEnElPrimerFallo) {
  const CasoLectura& c = GetParam();
  RegistroPrecios r = Crear();
  r.Cargar();
  std::string lectura = "(failed)";
  try {
    vista.Anotar(r.LeerPrecios(c.pagina));
    lectura = vista.eventos.back();
  } catch (const plataforma::Error&) {
  }
  EXPECT_EQ(lectura, c.lectura ? c.lectura : "(failed)");
  EXPECT_EQ(vista.etiquetaCompra, c.etiquetaCompra);
  EXPECT_EQ(vista.etiquetaVenta, c.etiquetaVenta);
  // A line for each label set, every price changing from 0.
  std::string diario;
  if (*c.etiquetaCompra)
    diario += std::string("14/03 10:25 COMPRA 0 -> ") + (c.etiquetaCompra + 1) + "\r\n";
  if (*c.etiquetaVenta)
    diario += std::string("14/03 10:25 VENTA 0 -> ") + (c.etiquetaVenta + 1) + "\r\n";
  EXPECT_EQ(Memo(), diario);
}

const std::u16string kCompra(kMarcadorCompra);
const std::u16string kVenta(kMarcadorVenta);

const CasoLectura kLecturas[] = {
    {"ambos", Pagina(u"1020", u"1060"), "$1020", "$1060", "lectura 0->1020 0->1060"},
    {"espacioTrasElPeso", Pagina(u" 1020", u"1060"), "$1020", "$1060", "lectura 0->1020 0->1060"},
    {"espacioAntesDelFin", Pagina(u"1020 ", u"1060"), "", "", nullptr},
    {"puntoDeMiles", Pagina(u"1.020", u"1060"), "", "", nullptr},
    {"comaDecimal", Pagina(u"1020,50", u"1060"), "", "", nullptr},
    {"tabulador", Pagina(u"\t1020", u"1060"), "", "", nullptr},
    {"saltoDeLinea", Pagina(u"\n1020", u"1060"), "", "", nullptr},
    {"letra", Pagina(u"10a0", u"1060"), "", "", nullptr},
    {"soloSigno", Pagina(u"-", u"1060"), "", "", nullptr},
    {"hexadecimal0x", Pagina(u"0x3FC", u"1060"), "", "", nullptr},
    {"hexadecimalPesos", Pagina(u"$3FC", u"1060"), "", "", nullptr},
    {"fueraDeRango", Pagina(u"9999999999", u"1060"), "", "", nullptr},
    {"justoFueraDeRango", Pagina(u"2147483648", u"1060"), "", "", nullptr},
    {"maximo", Pagina(u"2147483647", u"-2147483648"), "$2147483647", "$-2147483648",
     "lectura 0->2147483647 0->-2147483648"},
    {"negativo", Pagina(u"-5", u"+7"), "$-5", "$7", "lectura 0->-5 0->7"},
    {"compraBuenaVentaMala", Pagina(u"1020", u"1 060"), "$1020", "", nullptr},
    {"paginaVacia", u"", "", "", "lectura - -"},
    {"sinMarcadorDeCompra", Pagina(std::nullopt, u"1060"), "", "$1060", "lectura - 0->1060"},
    {"sinMarcadores", u"<html>Compra 1020 Venta 1060</html>", "", "", "lectura - -"},
    {"numeroVacio", Pagina(u"", u"1060"), "", "$1060", "lectura - 0->1060"},
    {"sinFinTrasLaVenta", kCompra + u"1020</div>" + kVenta + u"1060", "$1020", "",
     "lectura 0->1020 -"},
    {"marcadorAlFinal", kCompra, "", "", "lectura - -"},
    {"compraRepetida", Pagina(u"1020", u"1060") + kCompra + u"999</div>", "$1020", "$1060",
     "lectura 0->1020 0->1060"},
    {"otrasMayusculas",
     u"<div class=\"compra\"><div class=\"label\">COMPRA</div><div class=\"val\">$1020</div>" +
         Pagina(std::nullopt, u"1060"),
     "", "$1060", "lectura - 0->1060"},
    {"otroEspaciado",
     u"<div class=\"compra\"> <div class=\"label\">Compra</div><div class=\"val\">$1020</div>", "",
     "", "lectura - -"},
};

INSTANTIATE_TEST_SUITE_P(Casos, LecturaDePagina, ::testing::ValuesIn(kLecturas),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace

// A price that cannot be read is quoted whole in the failure, which standard error
// carries: a zero character of the page neither cuts the quote short (what() ends at
// the first one) nor reaches the terminal as it is.
TEST_F(RegistroNucleo, UnPrecioIlegibleSeCitaEnteroYVisible) {
  RegistroPrecios r = Crear();
  r.Cargar();
  const std::u16string pagina = std::u16string(kMarcadorCompra) +
                                std::u16string(
                                    u"10\0"
                                    u"20\x1b[2Jx",
                                    10) +
                                u"</div>" + std::u16string(kMarcadorVenta) + u"1080</div>";
  try {
    r.LeerPrecios(pagina);
    ADD_FAILURE() << "an unreadable price must fail";
  } catch (const plataforma::ErrorConversion& e) {
    EXPECT_EQ(std::string(e.what()),
              "'10\xEF\xBF\xBD"
              "20\xEF\xBF\xBD[2Jx' is not a valid integer value");
  }
}
