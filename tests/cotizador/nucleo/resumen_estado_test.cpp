// The quote at a glance for status bars: the record of the last confirmation, read back
// with the settings file and the journal from real folders, and put in a line and in
// JSON. Records are written with the zone's own offset, as the program writes them, so
// the ages hold in any zone (on Linux the zone is fixed at UTC-3 all the same).
#include "cotizador/nucleo/ResumenEstado.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dobles.h"
#include "entorno.h"
#include "plataforma/texto.h"

using cotizador::nucleo::ClaseDe;
using cotizador::nucleo::ClaseEstado;
using cotizador::nucleo::Confirmacion;
using cotizador::nucleo::LeerConfirmacion;
using cotizador::nucleo::LeerFechaIso;
using cotizador::nucleo::LeerResumenEstado;
using cotizador::nucleo::ResumenEstado;
using plataforma::FechaHora;

namespace fs = std::filesystem;

namespace {

class Resumen : public ::testing::Test {
 protected:
  Resumen() {
    entorno.Fijar("TZ", "<-03>3");
    fs::create_directories(datos);
    reloj.momento = {2025, 3, 14, 10, 25, 0};
  }

  ResumenEstado Leer() { return LeerResumenEstado(plataforma::DesdeUtf8(datos.string()), reloj); }
  std::string Linea(const ResumenEstado& r) {
    return plataforma::Utf8(cotizador::nucleo::LineaEstado(r, reloj.momento));
  }
  void Confirmado(FechaHora cuando, int64_t periodo = 60, int32_t venta = 1075) {
    ASSERT_TRUE(cotizador::nucleo::GrabarConfirmacion(
        plataforma::DesdeUtf8(datos.string()), {1020, venta, cuando, Desfase(cuando), periodo}));
  }

  static int32_t Desfase(const FechaHora& f) { return plataforma::DesfaseUtc(f); }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  RelojFijo reloj;
};

TEST(FechaIso, SeEscribeYSeLeeConSuDesfase) {
  EXPECT_EQ(cotizador::nucleo::FechaIso({2025, 3, 4, 9, 5, 7}, -3 * 3600),
            u"2025-03-04T09:05:07-03:00");
  EXPECT_EQ(cotizador::nucleo::FechaIso({2025, 3, 4, 9, 5, 7}, 5 * 3600 + 1800),
            u"2025-03-04T09:05:07+05:30");
  EXPECT_EQ(cotizador::nucleo::FechaIso({2025, 3, 4, 9, 5, 7}, 0), u"2025-03-04T09:05:07+00:00");

  struct Caso {
    const char* texto;
    bool valida;
    int32_t desfase;
  };
  const Caso casos[] = {
      {"2025-03-04T09:05:07-03:00", true, -10800},
      {"2025-03-04T09:05:07+05:30", true, 19800},
      {"2025-03-04T09:05:07Z", true, 0},
      {"2024-02-29T23:59:59+00:00", true, 0},
      {"2025-02-29T10:00:00+00:00", false, 0},  // not a leap year
      {"2025-04-31T10:00:00+00:00", false, 0},
      {"2025-13-01T10:00:00+00:00", false, 0},
      {"2025-03-04T24:00:00+00:00", false, 0},
      {"2025-03-04T09:05:07", false, 0},  // no offset: not a moment
      {"2025-03-04T09:05:07-03:0", false, 0},
      {"2025-03-04T09:05:07-03:00x", false, 0},
      {"2025-03-04 09:05:07-03:00", false, 0},
      {"2025-3-4T09:05:07-03:00", false, 0},
      {"", false, 0},
  };
  for (const Caso& c : casos) {
    const auto f = LeerFechaIso(c.texto);
    EXPECT_EQ(f.has_value(), c.valida) << c.texto;
    if (f && c.valida) {
      EXPECT_EQ(f->desfase, c.desfase) << c.texto;
      if (c.texto[19] != 'Z') {
        EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::FechaIso(f->local, f->desfase)), c.texto);
      }
    }
  }
}

// The record is replaced without a flush, so a crash may leave it cut anywhere: every
// cut either reads as the whole record or not at all, never as other values (a period
// "6" out of "60", a price "10" out of "1020").
TEST(Confirmacion, CortadaEnCualquierPuntoNoDaOtrosValores) {
  const Confirmacion c{1020, 1075, {2025, 3, 14, 10, 25, 30}, -10800, 300};
  const std::string texto = cotizador::nucleo::TextoConfirmacion(c);
  ASSERT_EQ(LeerConfirmacion(texto), c);
  for (size_t n = 0; n < texto.size(); ++n) {
    const auto leida = LeerConfirmacion(texto.substr(0, n));
    if (leida) {
      EXPECT_EQ(*leida, c) << "cut after " << n << " bytes";
    }
  }
  EXPECT_FALSE(LeerConfirmacion(texto.substr(0, texto.size() / 2)));
  EXPECT_FALSE(
      LeerConfirmacion("[ESTADO]\nCOMPRA=1020\nVENTA=x\nCONFIRMADO=2025-03-14T10:25:30Z\n"));
}

TEST_F(Resumen, UnaConfirmacionRecienteDaLosPreciosSuHoraYElMovimiento) {
  EscribirTodo(datos / "memo.txt",
               "14/03 09:00 VENTA 1060 -> 1070\r\n14/03 10:20 VENTA 1070 -> 1075\r\n");
  Confirmado({2025, 3, 14, 10, 24, 0});
  const ResumenEstado r = Leer();
  EXPECT_EQ(r.compra, 1020);
  EXPECT_EQ(r.venta, 1075);
  EXPECT_EQ(r.antiguedad, 60);
  EXPECT_FALSE(r.viejo);
  EXPECT_EQ(ClaseDe(r), ClaseEstado::Sube);
  EXPECT_EQ(Linea(r), "COMPRA $1020 · VENTA $1075 ▲ +5 · hoy +15 (+1,4 %) · 10:24");
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::DetalleEstado(r, reloj.momento)),
            "COMPRA $1020 · VENTA $1075 ▲ +5 · hoy +15 (+1,4 %)\n"
            "Confirmados a las 10:24 (hace 1 min)");
  EXPECT_EQ(cotizador::nucleo::JsonEstado(r, reloj.momento),
            R"j({"text":"COMPRA $1020 \u00b7 VENTA $1075 \u25b2 +5 \u00b7 hoy +15 (+1,4 %) )j"
            R"j(\u00b7 10:24","tooltip":"COMPRA $1020 \u00b7 VENTA $1075 \u25b2 +5 \u00b7 hoy )j"
            R"j(+15 (+1,4 %)\nConfirmados a las 10:24 (hace 1 min)","class":"sube",)j"
            R"j("compra":1020,"venta":1075,"confirmado":")j" +
                plataforma::Utf8(
                    cotizador::nucleo::FechaIso({2025, 3, 14, 10, 24, 0}, Desfase(reloj.momento))) +
                "\"}");
}

// Older than two refresh periods is old, by the period the program ran with; the age
// counts across zones. A time later than now (a record written before the clock was set
// back) confirms nothing: old, and of no age.
TEST_F(Resumen, ViejaSegunElPeriodoEnVigor) {
  struct Caso {
    const char* nombre;
    FechaHora confirmado;
    int64_t periodo;
    bool viejo;
  };
  const Caso casos[] = {
      {"justoDosPeriodos", {2025, 3, 14, 10, 23, 0}, 60, false},
      {"masDeDosPeriodos", {2025, 3, 14, 10, 22, 59}, 60, true},
      {"periodoDeCincoMinutos", {2025, 3, 14, 10, 16, 0}, 300, false},
      {"ayer", {2025, 3, 13, 10, 25, 0}, 3600, true},
      {"enElFuturo", {2025, 3, 14, 11, 0, 0}, 60, true},
      {"unSegundoDespues", {2025, 3, 14, 10, 25, 1}, 60, true},
      {"ahoraMismo", {2025, 3, 14, 10, 25, 0}, 60, false},
  };
  for (const Caso& c : casos) {
    Confirmado(c.confirmado, c.periodo);
    const ResumenEstado r = Leer();
    EXPECT_EQ(r.viejo, c.viejo) << c.nombre;
    EXPECT_EQ(ClaseDe(r) == ClaseEstado::Viejo, c.viejo) << c.nombre;
  }
  Confirmado({2025, 3, 14, 11, 0, 0});
  const ResumenEstado futuro = Leer();
  EXPECT_EQ(Linea(futuro), "COMPRA $1020 · VENTA $1075 · sin confirmar desde 11:00");
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::DetalleEstado(futuro, reloj.momento)),
            "COMPRA $1020 · VENTA $1075\nSin confirmar desde las 11:00");
  EXPECT_NE(cotizador::nucleo::JsonEstado(futuro, reloj.momento).find(R"("class":"viejo")"),
            std::string::npos);
  Confirmado({2025, 3, 13, 22, 5, 0});
  EXPECT_EQ(Linea(Leer()), "COMPRA $1020 · VENTA $1075 · sin confirmar desde 13/03 22:05");

  // Written at 10:24 in a zone four hours ahead of this one is 06:24 here.
  cotizador::nucleo::GrabarConfirmacion(
      plataforma::DesdeUtf8(datos.string()),
      {1020, 1075, {2025, 3, 14, 10, 24, 0}, Desfase(reloj.momento) + 4 * 3600, 60});
  EXPECT_EQ(Leer().antiguedad, 4 * 3600 + 60);
}

// The tooltip names the day before the hour when it is not today's: confirmed a minute
// before midnight, and read just after it, or old since another day.
TEST_F(Resumen, ElDetalleNombraElDiaDeOtraFecha) {
  reloj.momento = {2025, 1, 3, 0, 0, 30};
  Confirmado({2025, 1, 2, 23, 59, 0});
  ResumenEstado r = Leer();
  ASSERT_FALSE(r.viejo);
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::DetalleEstado(r, reloj.momento)),
            "COMPRA $1020 · VENTA $1075\nConfirmados el 02/01 a las 23:59 (hace 1 min)");
  Confirmado({2025, 1, 2, 23, 50, 0});
  r = Leer();
  ASSERT_TRUE(r.viejo);
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::DetalleEstado(r, reloj.momento)),
            "COMPRA $1020 · VENTA $1075\nSin confirmar desde el 02/01 a las 23:50 (hace 10 min)");
  Confirmado({2025, 1, 3, 0, 0, 0});
  EXPECT_EQ(plataforma::Utf8(cotizador::nucleo::DetalleEstado(Leer(), reloj.momento)),
            "COMPRA $1020 · VENTA $1075\nConfirmados a las 00:00 (hace menos de un minuto)");
}

// Without the record (a program from before it, or a record cut by a crash): the
// settings file's prices at the journal's last line, never taken as current.
TEST_F(Resumen, SinRegistroLosPreciosGuardadosYLaUltimaLineaDelDiario) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1075\r\n");
  EscribirTodo(datos / "memo.txt", "13/03 18:40 VENTA 1060 -> 1075\r\n");
  EscribirTodo(datos / "Cambiolo.estado", "[ESTADO]\nCOMPRA=1020\nVEN");
  ResumenEstado r = Leer();
  EXPECT_EQ(r.compra, 1020);
  EXPECT_EQ(r.venta, 1075);
  EXPECT_TRUE(r.viejo);
  EXPECT_EQ(ClaseDe(r), ClaseEstado::Viejo);
  EXPECT_EQ(Linea(r), "COMPRA $1020 · VENTA $1075 = (0 % hoy) · sin confirmar desde 13/03 18:40");

  fs::remove(datos / "memo.txt");
  r = Leer();
  EXPECT_FALSE(r.confirmado);
  EXPECT_EQ(Linea(r), "COMPRA $1020 · VENTA $1075 · sin confirmar");
  EXPECT_EQ(cotizador::nucleo::JsonEstado(r, reloj.momento)
                .substr(cotizador::nucleo::JsonEstado(r, reloj.momento).find("\"class\"")),
            R"j("class":"viejo","compra":1020,"venta":1075,"confirmado":null})j");
}

// The move belongs to the selling price the journal ends with; beside another one it
// would tell a move that price never made. A move past what 32 bits hold (a hand-edited
// journal) is told as it is, not cut to the range's end.
TEST_F(Resumen, ElMovimientoSoloJuntoAlPrecioQueMovio) {
  struct Caso {
    const char* nombre;
    const char* diario;
    int32_t venta;
    const char* linea;
    ClaseEstado clase;
  };
  const Caso casos[] = {
      {"otroPrecio", "14/03 09:00 VENTA 1060 -> 1090\r\n", 1075,
       "COMPRA $1020 · VENTA $1075 · 10:24", ClaseEstado::Igual},
      {"masAllaDe32Bits", "14/03 09:00 VENTA -2000000000 -> 2000000000\r\n", 2000000000,
       "COMPRA $1020 · VENTA $2000000000 ▲ +4000000000 (+200,0 % hoy) · 10:24", ClaseEstado::Sube},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribirTodo(datos / "memo.txt", c.diario);
    Confirmado({2025, 3, 14, 10, 24, 0}, 60, c.venta);
    const ResumenEstado r = Leer();
    EXPECT_EQ(Linea(r), c.linea);
    EXPECT_EQ(ClaseDe(r), c.clase);
  }
}

TEST_F(Resumen, SinPreciosNiCarpeta) {
  EXPECT_FALSE(Leer().TienePrecios()) << "an empty folder";
  fs::remove(datos);
  const ResumenEstado r = Leer();
  EXPECT_FALSE(r.TienePrecios());
  EXPECT_FALSE(fs::exists(datos)) << "reading makes no folder";
  EXPECT_EQ(Linea(r), "Cambiolo: todavía sin precios");
  EXPECT_EQ(ClaseDe(r), ClaseEstado::Viejo);
  EXPECT_THROW(LeerResumenEstado(u"", reloj), cotizador::nucleo::ErrorCarpetaDatos)
      << "no folder known";
  EscribirTodo(datos, "a file where the folder goes");
  EXPECT_THROW(Leer(), cotizador::nucleo::ErrorCarpetaDatos);
}

TEST(Json, CadenasEscapadas) {
  struct Caso {
    std::u16string texto;
    const char* json;
  };
  const Caso casos[] = {
      {u"", R"j("")j"},
      {u"COMPRA $1020", R"j("COMPRA $1020")j"},
      {u"a\"b\\c/d", R"j("a\"b\\c/d")j"},
      {u"uno\ndos\r\ttres", R"j("uno\ndos\r\ttres")j"},
      {std::u16string(u"\x01\x1f\x7f", 3), R"j("\u0001\u001f\u007f")j"},
      {u"▲ −5 · á", R"j("\u25b2 \u22125 \u00b7 \u00e1")j"},
      {u"\U0001F4B5", R"j("\ud83d\udcb5")j"},
      {u"</script>", R"j("</script>")j"},
  };
  for (const Caso& c : casos) EXPECT_EQ(cotizador::nucleo::CadenaJson(c.texto), c.json) << c.json;
}

TEST(Opcion, FormasDeLaLineaDeOrdenes) {
  using cotizador::nucleo::OpcionEstado;
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estado"), OpcionEstado::Texto);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estado=texto"), OpcionEstado::Texto);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estado=json"), OpcionEstado::Json);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estado=JSON"), OpcionEstado::Invalida);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estado="), OpcionEstado::Invalida);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("--estados"), OpcionEstado::Ninguna);
  EXPECT_EQ(cotizador::nucleo::LeerOpcionEstado("-platform"), OpcionEstado::Ninguna);
}

}  // namespace
