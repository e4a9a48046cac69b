// The journal kept as memo.txt's bytes, and its file written a line at a time: what
// loading makes of a file, how a line is added, and that the file is only ever its old
// content plus whole lines, whatever stops the writer.
#include "cotizador/nucleo/Diario.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "dobles.h"
#include "entorno.h"
#include "escritor_interrumpido.h"
#include "plataforma/perfil.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "usuario_comun.h"
#include "vista_muda.h"

using cotizador::nucleo::DependenciasRegistro;
using cotizador::nucleo::Diario;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::MovimientoDeVenta;
using cotizador::nucleo::NormalizarSaltos;
using cotizador::nucleo::Precio;
using cotizador::nucleo::RegistroPrecios;
using cotizador::nucleo::VistaPrecios;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The plain reading the kept bytes must match: the whole file decoded from the code
// page, every line break made CR LF.
std::u16string TextoDecodificado(std::string_view bytes) {
  return NormalizarSaltos(plataforma::DesdeAnsi(bytes));
}

// What a line adds to such a text: after an empty text or a break, the line and CR LF;
// otherwise CR LF and the line.
std::u16string AgregadoAlTexto(std::u16string_view texto, std::u16string_view linea) {
  if (texto.empty() || texto.back() == u'\n') return std::u16string(linea) + u"\r\n";
  return u"\r\n" + std::u16string(linea);
}

std::vector<std::string> Lineas(const Diario& d) {
  std::vector<std::string> r;
  for (size_t i = 0; i < d.Lineas(); ++i) r.emplace_back(d.Linea(i));
  return r;
}

struct CasoCarga {
  const char* nombre;
  std::string archivo;
  std::vector<std::string> lineas;
};

void PrintTo(const CasoCarga& c, std::ostream* os) {
  *os << c.nombre;
}

class CargaDelDiario : public ::testing::TestWithParam<CasoCarga> {};

TEST_P(CargaDelDiario, GuardaLosBytesYLeeSusLineas) {
  const CasoCarga& c = GetParam();
  Diario d;
  d.Cargar(c.archivo);
  EXPECT_EQ(d.Bytes(), c.archivo) << "kept as the file has it";
  EXPECT_EQ(Lineas(d), c.lineas);
  // The same text as decoding the whole file and turning every break into CR LF.
  EXPECT_EQ(d.Texto(), TextoDecodificado(c.archivo));
}

const CasoCarga kCargas[] = {
    {"vacio", "", {""}},
    {"crLf", "a\r\nb\r\n", {"a", "b", ""}},
    {"sinSaltoFinal", "a\r\nb", {"a", "b"}},
    {"soloLf", "a\nb\n", {"a", "b", ""}},
    {"soloCr", "a\rb", {"a", "b"}},
    {"crAntesDeCrLf", "a\r\r\nb", {"a", "", "b"}},
    {"lfCr", "a\n\rb", {"a", "", "b"}},
    {"crFinal", "a\r", {"a", ""}},
    // Bytes the code page cannot decode stay as they were.
    {"bytesAjenos", "\xff\xfe\r\n\xe9t\xe9\n", {"\xff\xfe", "\xe9t\xe9", ""}},
};

INSTANTIATE_TEST_SUITE_P(Casos, CargaDelDiario, ::testing::ValuesIn(kCargas),
                         [](const auto& i) { return std::string(i.param.nombre); });

// Added lines follow the journal's rule, also after a last line without a break and
// for a line that holds a break of its own.
TEST(Diario, AgregarSigueLaReglaDelTexto) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  for (const char* archivo : {"", "a\r\n", "a\r\nb", "a\nb"}) {
    SCOPED_TRACE(archivo);
    Diario d;
    d.Cargar(std::string_view(archivo));
    std::u16string texto = TextoDecodificado(archivo);
    for (const char16_t* linea : {u"14/03 10:25 COMPRA 1 -> 2", u"con\nsalto", u"ñandú"}) {
      const std::u16string agregado = d.Agregar(linea);
      texto += AgregadoAlTexto(texto, NormalizarSaltos(linea));
      EXPECT_EQ(d.Texto(), texto);
      EXPECT_EQ(TextoDecodificado(d.Bytes()), texto) << "it reads back the same";
    }
    EXPECT_EQ(Lineas(d).back(), d.Bytes().back() == '\n' ? "" : plataforma::AAnsi(u"ñandú"));
  }
  std::setlocale(LC_CTYPE, "C");
}

// Random files of breaks, plain letters and bytes of several code pages: the kept
// bytes always read as the whole file decoded with its breaks made CR LF.
TEST(Diario, ComoElTextoDecodificadoEnCualquierArchivo) {
  const unsigned semilla = std::random_device{}();
  std::mt19937 azar(semilla);
  const char alfabeto[] = {'a', ' ', '\r', '\n', '\xc3', '\xb1', '\xff', '\x80'};
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_CTYPE, locale);
    for (int vuelta = 0; vuelta < 2000; ++vuelta) {
      std::string archivo(azar() % 24, ' ');
      for (char& c : archivo) c = alfabeto[azar() % sizeof alfabeto];
      Diario d;
      d.Cargar(archivo);
      ASSERT_EQ(d.Texto(), TextoDecodificado(archivo))
          << "seed " << semilla << ", locale " << locale;
      std::string juntas;
      for (size_t i = 0; i < d.Lineas(); ++i) juntas += (i ? "\r\n" : "") + std::string(d.Linea(i));
      ASSERT_EQ(plataforma::DesdeAnsi(juntas), d.Texto()) << "seed " << semilla;
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

// ---- The journal file ----

// Lines "13/03 09:00 COMPRA i -> i+1" for i from 0, every other one of the selling price
// when `alternadas`.
std::string Numeradas(int n, bool alternadas) {
  std::string r;
  for (int i = 0; i < n; ++i)
    r += std::string("13/03 09:00 ") + (alternadas && i % 2 ? "VENTA " : "COMPRA ") +
         std::to_string(i) + " -> " + std::to_string(i + 1) + "\r\n";
  return r;
}

class ArchivoDelDiario : public ::testing::Test {
 protected:
  ArchivoDelDiario() { fs::create_directories(datos); }
  std::unique_ptr<RegistroPrecios> Crear() {
    auto r = std::make_unique<RegistroPrecios>(
        DependenciasRegistro{plataforma::DesdeUtf8(datos.string()), reloj, nullptr}, vista);
    r->Cargar();
    return r;
  }
  // A loaded store with its view, for a killed writer's child to keep alive.
  std::pair<std::shared_ptr<VistaMuda>, std::shared_ptr<RegistroPrecios>> RegistroEnHijo() {
    auto vista = std::make_shared<VistaMuda>();
    auto registro = std::make_shared<RegistroPrecios>(
        DependenciasRegistro{plataforma::DesdeUtf8(datos.string()), std::make_shared<RelojFijo>(),
                             nullptr},
        *vista);
    registro->Cargar();
    return {vista, registro};
  }
  ino_t Nodo() const {
    struct stat st {};
    ::stat(memo.c_str(), &st);
    return st.st_ino;
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path memo = datos / "memo.txt";
  std::shared_ptr<RelojFijo> reloj = std::make_shared<RelojFijo>();
  VistaMuda vista;
};

// Appended in place, also to a file whose breaks are not CR LF (what such a file then
// holds, and how its lines read, the store's tests check on every system).
TEST_F(ArchivoDelDiario, SeAgreganLasLineasAlMismoArchivo) {
  for (const std::string antes : {"13/03 09:00 COMPRA 1 -> 2\r\n", "a\nb\rc\n"}) {
    SCOPED_TRACE(antes);
    EscribirTodo(memo, antes);
    const ino_t nodo = Nodo();
    auto r = Crear();
    r->AgregarMemo(u"uno");
    r->AgregarMemo(u"dos");
    EXPECT_EQ(LeerTodo(memo), antes + "uno\r\ndos\r\n");
    EXPECT_EQ(Nodo(), nodo) << "appended in place, not replaced";
    EXPECT_TRUE(r->LineasPendientes().empty());
  }
}

// Every other name of the file keeps the content it had, as with every replace.
TEST_F(ArchivoDelDiario, EnlaceDuroConservaElContenidoAnterior) {
  EscribirTodo(memo, "a\r\n");
  fs::create_hard_link(memo, datos / "copia.txt");
  auto r = Crear();
  r->AgregarMemo(u"nueva");
  EXPECT_EQ(LeerTodo(memo), "a\r\nnueva\r\n");
  EXPECT_EQ(LeerTodo(datos / "copia.txt"), "a\r\n");
}

// Root writes through a mode of 0444, so this runs as an ordinary user.
TEST_F(ArchivoDelDiario, LasLineasQueNoSeEscribenEsperanYSeReintentan) {
  COMO_USUARIO_COMUN(60s);
  EscribirTodo(memo, "a\r\n");
  fs::permissions(memo, fs::perms::owner_write, fs::perm_options::remove);
  auto r = Crear();
  r->AgregarMemo(u"uno");
  r->AgregarMemo(u"dos");
  EXPECT_EQ(LeerTodo(memo), "a\r\n");
  EXPECT_EQ(r->LineasPendientes(), (std::vector<std::u16string>{u"uno", u"dos"}));
  EXPECT_FALSE(r->GrabarPendientes());

  fs::permissions(memo, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(r->GrabarPendientes());
  EXPECT_EQ(LeerTodo(memo), "a\r\nuno\r\ndos\r\n");
  EXPECT_TRUE(r->LineasPendientes().empty());
}

// A journal of some hundred thousand lines loads whole, and a line added to it lands
// after the last byte of it.
TEST_F(ArchivoDelDiario, DiarioDeCientosDeMilesDeLineas) {
  const std::string grande = Numeradas(300'000, false);
  EscribirTodo(memo, grande);
  auto r = Crear();
  const Diario& d = r->DiarioEnMemoria();
  ASSERT_EQ(d.Lineas(), 300'001u);
  EXPECT_EQ(d.Bytes(), grande);
  EXPECT_EQ(d.Linea(0), "13/03 09:00 COMPRA 0 -> 1");
  EXPECT_EQ(d.Linea(123'456), "13/03 09:00 COMPRA 123456 -> 123457");
  EXPECT_EQ(d.Linea(299'999), "13/03 09:00 COMPRA 299999 -> 300000");
  r->Fijar(Precio::Compra, 7);
  EXPECT_EQ(LeerTodo(memo), grande + "14/03 10:25 COMPRA 0 -> 7\r\n");
  EXPECT_EQ(d.Lineas(), 300'002u);
}

// A start reads only the end of a long journal: the journal is mapped, and what the
// start needs of it (its last lines for the recovery, the selling price's last moves
// for the day's move) comes from the end. Whatever lines are asked for after that are
// found from the end back, the first one included.
TEST_F(ArchivoDelDiario, ElArranqueSoloLeeElFinalDelDiario) {
  const std::string grande = Numeradas(300'000, true);
  EscribirTodo(memo, grande);
  auto r = Crear();
  MovimientoDeVenta(r->DiarioEnMemoria().Bytes(), {2025, 3, 14, 10, 30, 0});
  const long residente = ResidenteDeLoMapeado(memo.filename().string());
  EXPECT_GE(residente, 0) << "the journal is mapped, not copied";
  EXPECT_LT(residente, 256 * 1024) << "of " << grande.size() << " bytes";

  const Diario& d = r->DiarioEnMemoria();
  EXPECT_EQ(d.LineaDesdeElFinal(0), "");
  EXPECT_EQ(d.LineaDesdeElFinal(1), "13/03 09:00 VENTA 299999 -> 300000");
  EXPECT_EQ(d.LineaDesdeElFinal(300'000), "13/03 09:00 COMPRA 0 -> 1");
  EXPECT_EQ(d.LineaDesdeElFinal(300'001), std::nullopt);
  EXPECT_EQ(d.Lineas(), 300'001u);
}

// Another program that cuts the mapped journal short (a smaller backup copied over it)
// does not bring the program down: what it had of the file reads as zeros until the
// next line, before which the journal is read again.
TEST_F(ArchivoDelDiario, UnDiarioMapeadoQueOtroAcortaNoDerribaAlPrograma) {
  EscribirTodo(memo, Numeradas(10'000, false));
  auto r = Crear();
  ::truncate(memo.c_str(), 0);
  EscribirTodo(memo, "corto\r\n");
  // Every byte of the journal held, read as the history would read them.
  size_t ceros = 0;
  for (char c : r->DiarioEnMemoria().Bytes()) ceros += c == '\0';
  EXPECT_GT(ceros, 0u);
  r->AgregarMemo(u"nueva");
  EXPECT_EQ(LeerTodo(memo), "corto\r\nnueva\r\n");
}

// ---- A writer killed at any moment ----

std::string LineaNumero(int n) {
  return "14/03 10:25 COMPRA " + std::to_string(n) + " -> " + std::to_string(n + 1);
}

// The number of lines when the file is lines 0, 1, ... n-1, each whole; -1 otherwise.
int LineasEnteras(const std::string& bytes) {
  int n = 0;
  size_t p = 0;
  while (p < bytes.size()) {
    const std::string esperada = LineaNumero(n) + "\r\n";
    if (bytes.compare(p, esperada.size(), esperada) != 0) return -1;
    p += esperada.size();
    ++n;
  }
  return n;
}

TEST_F(ArchivoDelDiario, UnEscritorMatadoDejaSoloLineasEnteras) {
  EscribirTodo(memo, "");
  // The child loads the journal and adds numbered lines to it from where it ends.
  const auto preparar = [&]() -> EscritorInterrumpido::Escritor {
    auto [vista, registro] = RegistroEnHijo();
    return
        [vista, registro](int n) { registro->AgregarMemo(plataforma::DesdeUtf8(LineaNumero(n))); };
  };
  EscritorInterrumpido escritor;
  int vueltas = 0, lineas = 0, conLineas = 0, enElMismoArchivo = 0;
  const auto limite = std::chrono::steady_clock::now() + 45s;
  while (vueltas < 300 && std::chrono::steady_clock::now() < limite) {
    const ino_t nodo = Nodo();
    ASSERT_TRUE(escritor.Ronda(preparar, lineas));
    ++vueltas;
    // A line cut by the kill is taken out by the next start.
    Crear();
    const int n = LineasEnteras(LeerTodo(memo));
    ASSERT_GE(n, lineas) << "round " << vueltas << ": memo.txt is not its old lines plus whole "
                         << "new ones (seed " << escritor.Semilla() << ")";
    if (n > lineas) {
      ++conLineas;
      enElMismoArchivo += Nodo() == nodo;
    }
    lineas = n;
  }
  std::cout << vueltas << " rounds, " << conLineas << " with new lines (" << enElMismoArchivo
            << " appended in place), " << lineas << " lines\n";
  EXPECT_GE(vueltas, 100) << "the machine is too slow for this test to mean much";
  EXPECT_GE(conLineas, vueltas / 20) << "too few kills came after an append to mean much";
  EXPECT_EQ(enElMismoArchivo, conLineas) << "every line is appended, none rewrites the file";
}

// A run killed between the settings file and the journal (at the journal's open) left
// the new price in Cambiolo.ini alone: the next start records the missing line, marked
// as recovered, and the history reads it as a change like any other.
TEST_F(ArchivoDelDiario, ElCambioQueNoLlegoAlDiarioSeRecuperaAlCargar) {
  const std::string antes = "13/03 09:00 COMPRA 1119 -> 1120\r\n13/03 09:00 VENTA 1150 -> 1160\r\n";
  EscribirTodo(memo, antes);
  const std::u16string ini = plataforma::DesdeUtf8((datos / "Cambiolo.ini").string());
  plataforma::EscribirCadenaPerfil(ini, "CONFIG", "VENTA", "1160");
  // The first step of recording 1121, and nothing after it.
  plataforma::EscribirCadenaPerfil(ini, "CONFIG", "COMPRA", "1121");
  auto r = Crear();
  const std::string recuperada = "14/03 10:25 COMPRA 1120 -> 1121 (recuperada)\r\n";
  EXPECT_EQ(LeerTodo(memo), antes + recuperada);
  EXPECT_TRUE(r->LineasPendientes().empty());
  r->Fijar(Precio::Compra, 1122);
  EXPECT_EQ(LeerTodo(memo), antes + recuperada + "14/03 10:25 COMPRA 1121 -> 1122\r\n");
  const Historial h = LeerHistorial(LeerTodo(memo), {2025, 3, 14, 10, 30, 0});
  EXPECT_EQ(h.omitidas, 0);
  ASSERT_EQ(h.compra.size(), 3u);
  EXPECT_EQ(h.compra[1].valor, 1121);
  r.reset();

  // A start where both agree records nothing; neither does one whose journal never
  // named the price, or whose settings file lost the key.
  Crear();
  fs::remove(datos / "Cambiolo.ini");
  plataforma::EscribirCadenaPerfil(ini, "CONFIG", "COMPRA", "1122");
  Crear();
  EXPECT_EQ(LeerTodo(memo), antes + recuperada + "14/03 10:25 COMPRA 1121 -> 1122\r\n");
}

// The wider net: a writer recording price after price, killed at random moments; every
// start after it finds the journal's last price to be the settings file's.
TEST_F(ArchivoDelDiario, TrasUnaMuerteCualquieraElDiarioTerminaEnElPrecioGuardado) {
  // A journal and a settings file that already name the price.
  EscribirTodo(memo, "13/03 09:00 COMPRA 0 -> 1\r\n");
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1\r\n");
  const auto preparar = [&]() -> EscritorInterrumpido::Escritor {
    auto [vista, registro] = RegistroEnHijo();
    return [vista, registro](int n) { registro->Fijar(Precio::Compra, n); };
  };
  EscritorInterrumpido escritor;
  int vueltas = 0, desde = 2;
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (vueltas < 150 && std::chrono::steady_clock::now() < limite) {
    ASSERT_TRUE(escritor.Ronda(preparar, desde));
    ++vueltas;
    auto r = Crear();
    const int32_t guardado = r->Compra();
    const Historial h = LeerHistorial(LeerTodo(memo), {2025, 3, 14, 10, 30, 0});
    if (guardado != 0) {
      ASSERT_FALSE(h.compra.empty())
          << "round " << vueltas << " (seed " << escritor.Semilla() << ")";
      ASSERT_EQ(h.compra.back().valor, guardado)
          << "round " << vueltas << ": the journal lost a change (seed " << escritor.Semilla()
          << ")";
    }
    desde = guardado + 1;
  }
  EXPECT_GE(vueltas, 50) << "the machine is too slow for this test to mean much";
}

}  // namespace
