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
#include "dobles.h"
#include "entorno.h"
#include "plataforma/errores.h"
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

// Keeps what the window would have shown, as one event per line.
class VistaGrabadora : public VistaPrecios {
 public:
  std::vector<std::string> eventos;
  void MostrarPrecio(Precio p, int32_t v) override {
    eventos.push_back((p == Precio::Compra ? "compra " : "venta ") + std::to_string(v));
  }
  void MostrarDiario(const Diario& d) override {
    eventos.push_back("diario " + plataforma::Utf8(d.Texto()));
  }
  void AgregarAlDiario(const Diario&, std::u16string_view t) override {
    eventos.push_back("agregado " + plataforma::Utf8(t));
  }
  // What a page gave, which the recording hands back to its caller.
  void Anotar(const LecturaPagina& l) {
    auto texto = [](const std::optional<PrecioLeido>& p) {
      return p ? std::to_string(p->antes) + "->" + std::to_string(p->ahora) : std::string("-");
    };
    eventos.push_back("lectura " + texto(l.compra) + " " + texto(l.venta));
  }
};

class RegistroNucleo : public ::testing::Test {
 protected:
  RegistroNucleo() { fs::create_directories(datos); }
  RegistroPrecios Crear() {
    return RegistroPrecios({plataforma::DesdeUtf8(datos.string()), reloj, sonido}, vista);
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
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
}

TEST_F(RegistroNucleo, UnIniQueNoSePuedeEscribirDetieneTodoAntesDelDiario) {
  fs::create_directories(datos / "Cambiolo.ini");  // a folder cannot be replaced by a file
  RegistroPrecios r = Crear();
  r.Cargar();
  EXPECT_THROW(r.Fijar(Precio::Venta, 1060), plataforma::Error);
  EXPECT_EQ(r.Venta(), 0);
  EXPECT_TRUE(vista.eventos.empty());
  EXPECT_TRUE(sonido->reproducidos.empty());
  EXPECT_FALSE(fs::exists(datos / "memo.txt"));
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

}  // namespace

// Every page read through gives the prices it had and what they replaced; a page
// that breaks off gives nothing but its failure.
TEST_F(RegistroNucleo, LaLecturaDiceQuePreciosTrajoLaPagina) {
  const std::u16string compra = std::u16string(kMarcadorCompra);
  const std::u16string venta = std::u16string(kMarcadorVenta);
  struct Caso {
    const char* nombre;
    std::u16string pagina;
    const char* lectura;  // nullptr: none
  };
  const Caso casos[] = {
      {"ambos", compra + u"1020</div>" + venta + u"1060</div>", "lectura 0->1020 0->1060"},
      {"sin cambio", compra + u"1020</div>" + venta + u"1060</div>",
       "lectura 1020->1020 1060->1060"},
      {"solo venta", venta + u"1070</div>", "lectura - 1060->1070"},
      {"sin marcadores", u"<html>mantenimiento</html>", "lectura - -"},
      {"página vacía", u"", "lectura - -"},
      {"compra ilegible", compra + u"12a</div>" + venta + u"1080</div>", nullptr},
  };
  RegistroPrecios r = Crear();
  r.Cargar();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    vista.eventos.clear();
    try {
      vista.Anotar(r.LeerPrecios(c.pagina));
    } catch (const plataforma::Error&) {
      EXPECT_EQ(c.lectura, nullptr) << "failed where a reading was due";
    }
    const bool hubo = !vista.eventos.empty() && vista.eventos.back().rfind("lectura", 0) == 0;
    if (c.lectura)
      EXPECT_EQ(hubo ? vista.eventos.back() : "(none)", c.lectura);
    else
      EXPECT_FALSE(hubo);
  }
  EXPECT_EQ(r.Venta(), 1070) << "the failed page left the selling price unread";
}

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
