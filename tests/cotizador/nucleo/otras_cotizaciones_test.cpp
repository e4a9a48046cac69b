// The other quotes' list: the name rule that keeps a name from ever leaving the data
// folder, the list kept in the real store and read back in the user's order, the gap
// between the main quote and another, and `cambiolo --estado` with them.
#include "cotizador/nucleo/OtrasCotizaciones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cotizador/nucleo/Brecha.h"
#include "cotizador/nucleo/ResumenEstado.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/archivos.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::BrechaDecimas;
using cotizador::nucleo::CarpetaCotizacion;
using cotizador::nucleo::Escalon;
using cotizador::nucleo::GuardarOtrasCotizaciones;
using cotizador::nucleo::LeerOtrasCotizaciones;
using cotizador::nucleo::MismoNombreCotizacion;
using cotizador::nucleo::NombreCotizacionValido;
using cotizador::nucleo::OtraCotizacion;
using cotizador::nucleo::Serie;
using cotizador::nucleo::SerieBrecha;

namespace fs = std::filesystem;

namespace {

TEST(NombreCotizacion, SoloLetrasDigitosBlancosGuionesYGuionesBajos) {
  struct Caso {
    const char* nombre;
    std::u16string texto;
    bool valido;
  };
  const Caso casos[] = {
      {"latino", u"Oficial", true},
      {"con blancos, guiones y números", u"Dólar MEP-24_hs", true},
      {"una letra", u"A", true},
      {"un dígito", u"7", true},
      {"cirílico", u"Доллар", true},
      {"griego", u"Δολάριο", true},
      {"japonés", u"ドル", true},
      {"árabe con sus dígitos", u"دولار ٣", true},
      {"letra y marca combinante", u"Cafe\u0301", true},
      {"devanagari con signos vocálicos", u"डॉलर", true},
      {"fuera del plano básico", u"\U0001D400x", true},
      {"30 caracteres", std::u16string(30, u'x'), true},
      {"30 caracteres de dos unidades",
       [] {
         std::u16string t;
         for (int i = 0; i < 30; ++i) t += u"\U0001D400";
         return t;
       }(),
       true},
      {"vacío", u"", false},
      {"31 caracteres", std::u16string(31, u'x'), false},
      {"punto punto", u"..", false},
      {"punto", u".", false},
      {"barra", u"a/b", false},
      {"barra invertida", u"a\\b", false},
      {"sube y baja", u"../korvex", false},
      {"dos puntos", u"C:x", false},
      {"tabulación", u"a\tb", false},
      {"salto", u"a\nb", false},
      {"nulo", std::u16string(u"a\0b", 3), false},
      {"control C1", u"a\u0085b", false},
      {"blanco al principio", u" Oficial", false},
      {"blanco al final", u"Oficial ", false},
      {"solo blancos", u"   ", false},
      {"espacio duro", u"a\u00A0b", false},
      {"marca sin letra", u"\u0301a", false},
      {"suplente suelto", u"a\xD800", false},
      {"emoji", u"d\U0001F4B5", false},
      {"signo de pesos", u"$", false},
      {"asterisco", u"a*", false},
      {"dispositivo de Windows", u"CON", false},
      {"dispositivo en minúsculas", u"nul", false},
      {"puerto", u"com1", false},
      {"impresora", u"LPT9", false},
      {"parecido a un dispositivo", u"CONSOLA", true},
      {"COM sin número", u"COM", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(NombreCotizacionValido(c.texto), c.valido);
    const auto carpeta = CarpetaCotizacion(u"/datos", c.texto);
    EXPECT_EQ(carpeta.has_value(), c.valido) << "a folder only for a name of the rule";
    if (carpeta) {
      EXPECT_EQ(*carpeta, u"/datos" + std::u16string(1, plataforma::kSeparador) + c.texto);
    }
  }
  EXPECT_FALSE(CarpetaCotizacion(u"", u"Oficial")) << "no data folder, no quote folder";
}

TEST(NombreCotizacion, MismoNombreSinMayusculasEnCualquierAlfabeto) {
  EXPECT_TRUE(MismoNombreCotizacion(u"Oficial", u"OFICIAL"));
  EXPECT_TRUE(MismoNombreCotizacion(u"Ñandú", u"ñANDÚ"));
  EXPECT_TRUE(MismoNombreCotizacion(u"Доллар", u"ДОЛЛАР"));
  EXPECT_TRUE(MismoNombreCotizacion(u"Δολάριο", u"ΔΟΛΆΡΙΟ"));
  EXPECT_FALSE(MismoNombreCotizacion(u"Oficial", u"Oficial2"));
  EXPECT_FALSE(MismoNombreCotizacion(u"MEP", u"CCL"));
}

class ListaEnAlmacen : public ::testing::Test {
 protected:
  ListaEnAlmacen() { almacen.FijarRaiz(u"Software\\korvex\\Cambiolo"); }
  // A key as a user would make it by hand in the store.
  void ClaveAMano(const std::u16string& nombre, const std::u16string& url,
                  std::optional<uint32_t> orden = std::nullopt) {
    auto clave = plataforma::ClaveRegistro::Crear(
        plataforma::Colmena::UsuarioActual, u"Software\\korvex\\Cambiolo\\Cotizaciones\\" + nombre);
    if (!url.empty()) clave.EscribirTexto(u"URL", url);
    if (orden) {
      plataforma::ValorRegistro v;
      v.tipo = plataforma::TipoValor::Dword;
      v.numero = *orden;
      clave.Escribir(u"Orden", v);
    }
  }
  std::vector<std::u16string> Nombres() {
    std::vector<std::u16string> r;
    for (const auto& c : LeerOtrasCotizaciones(almacen).cotizaciones) r.push_back(c.nombre);
    return r;
  }

  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
};

TEST_F(ListaEnAlmacen, SeGuardaYSeLeeEnSuOrden) {
  EXPECT_TRUE(LeerOtrasCotizaciones(almacen).cotizaciones.empty()) << "a user who set nothing";
  const std::vector<OtraCotizacion> lista = {{u"Oficial", u"https://oficial.prueba/", false},
                                             {u"MEP", u"https://mep.prueba/x?y=1", true},
                                             {u"Доллар", u"https://ru.prueba/", false}};
  GuardarOtrasCotizaciones(almacen, lista);
  auto leida = LeerOtrasCotizaciones(almacen);
  EXPECT_EQ(leida.cotizaciones, lista);
  EXPECT_TRUE(leida.omitidas.empty());
  auto clave = plataforma::ClaveRegistro::Abrir(
      plataforma::Colmena::UsuarioActual, u"Software\\korvex\\Cambiolo\\Cotizaciones\\MEP", false);
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"URL"), u"https://mep.prueba/x?y=1");
  ASSERT_TRUE(clave->Leer(u"Orden"));
  EXPECT_EQ(clave->Leer(u"Orden")->numero, 2u);

  // Moved, one removed, one renamed only in its case: the store follows, and the old keys go.
  const std::vector<OtraCotizacion> nueva = {{u"доллар", u"https://ru.prueba/", true},
                                             {u"Oficial", u"https://oficial2.prueba/", false}};
  GuardarOtrasCotizaciones(almacen, nueva);
  EXPECT_EQ(LeerOtrasCotizaciones(almacen).cotizaciones, nueva);
  auto sub = almacen.Subclaves(u"Cotizaciones");
  std::sort(sub.begin(), sub.end());
  EXPECT_EQ(sub, (std::vector<std::u16string>{u"Oficial", u"доллар"}));

  GuardarOtrasCotizaciones(almacen, {});
  EXPECT_TRUE(almacen.Subclaves(u"Cotizaciones").empty());
}

TEST_F(ListaEnAlmacen, NoSeGuardaUnNombreFueraDeLaReglaNiRepetido) {
  GuardarOtrasCotizaciones(almacen, {{u"Oficial", u"https://a/", false}});
  for (const auto& mala : std::vector<std::vector<OtraCotizacion>>{
           {{u"Oficial", u"https://a/", false}, {u"../x", u"https://b/", false}},
           {{u"Blue", u"https://a/", false}, {u"BLUE", u"https://b/", false}},
           {{u"a/b", u"https://b/", false}}}) {
    EXPECT_THROW(GuardarOtrasCotizaciones(almacen, mala), std::invalid_argument);
    EXPECT_EQ(Nombres(), std::vector<std::u16string>{u"Oficial"}) << "nothing written";
  }
}

// Keys made by hand: those whose name would leave the data folder, carries a control
// character or is taken twice, or without an address, are skipped and said; keys
// without "Orden" go last, in the store's order.
TEST_F(ListaEnAlmacen, LasClavesFueraDeLaReglaSeOmitenYSeDicen) {
  ClaveAMano(u"..", u"https://punto.prueba/", 1);
  ClaveAMano(u"a/b", u"https://barra.prueba/", 2);
  ClaveAMano(u"x\ty", u"https://control.prueba/", 3);
  ClaveAMano(u"CCL", u"https://ccl.prueba/");
  ClaveAMano(u"Oficial", u"https://oficial.prueba/", 9);
  ClaveAMano(u"MEP", u"https://mep.prueba/", 4);
  ClaveAMano(u"Vacia", u"");
  const auto leida = LeerOtrasCotizaciones(almacen);
  std::vector<std::u16string> nombres;
  for (const auto& c : leida.cotizaciones) nombres.push_back(c.nombre);
  EXPECT_EQ(nombres, (std::vector<std::u16string>{u"MEP", u"Oficial", u"CCL"}));
  ASSERT_EQ(leida.omitidas.size(), 4u);
  std::u16string todo;
  for (const auto& o : leida.omitidas) todo += o + u"\n";
  for (std::u16string dicho : {u"\"..\"", u"\"a/b\"", u"\"x\uFFFDy\"",
                               u"\"Vacia\" guardada en "
                               u"el registro: no tiene "
                               u"dirección."})
    EXPECT_NE(todo.find(dicho), std::u16string::npos) << plataforma::Utf8(todo);
  EXPECT_EQ(todo.find(u'\t'), std::u16string::npos) << "the control character is not shown";

  // Saving the list leaves alone what it cannot name.
  GuardarOtrasCotizaciones(almacen, leida.cotizaciones);
  auto sub = almacen.Subclaves(u"Cotizaciones");
  EXPECT_EQ(std::count(sub.begin(), sub.end(), u".."), 1);
  EXPECT_EQ(std::count(sub.begin(), sub.end(), u"a/b"), 1);
}

TEST(Brecha, LaVentaPrincipalSobreLaOtraConUnDecimal) {
  struct Caso {
    std::optional<int32_t> principal, otra, decimas;
    const char16_t* texto;
  };
  const Caso casos[] = {
      {1060, 950, 116, u"brecha +11,6 %"},        // 11.578...
      {950, 1060, -104, u"brecha \u221210,4 %"},  // -10.377...
      {1000, 1000, 0, u"brecha 0,0 %"},
      {2001, 2000, 1, u"brecha +0,1 %"},  // 0.05: half away from zero
      {1999, 2000, -1, u"brecha \u22120,1 %"},
      {2000, 1000, 1000, u"brecha +100,0 %"},
      {1, 3, -667, u"brecha \u221266,7 %"},
      {2147483647, 1, 2147483647, nullptr},  // beyond what 32 bits hold: held at the end
      {1060, 0, std::nullopt, nullptr},      // no price yet
      {0, 950, std::nullopt, nullptr},
      {std::nullopt, 950, std::nullopt, nullptr},
      {1060, -5, std::nullopt, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.principal.value_or(-1) << " / " << c.otra.value_or(-1));
    EXPECT_EQ(BrechaDecimas(c.principal, c.otra), c.decimas);
    if (c.texto) {
      EXPECT_EQ(cotizador::nucleo::TextoBrecha(*c.decimas), c.texto);
    }
  }
  EXPECT_EQ(cotizador::nucleo::NumeroDecimas(116), "11.6");
  EXPECT_EQ(cotizador::nucleo::NumeroDecimas(-4), "-0.4");
  EXPECT_EQ(cotizador::nucleo::NumeroDecimas(0), "0.0");
}

TEST(Brecha, SobreElTiempoDesdeQueAmbosSeConocen) {
  const Serie principal = {{100, 1000}, {200, 1100}, {300, 1100}, {400, 1200}};
  const Serie otra = {{150, 1000}, {200, 1000}, {350, 1100}};
  // From 150 (both known), at 200 both move in the same minute: one step, from the
  // minute's last prices; at 300 nothing changes; at 350 and 400 the gap moves.
  EXPECT_EQ(SerieBrecha(principal, otra), (Serie{{150, 0}, {200, 100}, {350, 0}, {400, 91}}));
  EXPECT_TRUE(SerieBrecha(principal, {}).empty());
  EXPECT_TRUE(SerieBrecha({}, otra).empty());
  EXPECT_EQ(cotizador::nucleo::TextoCsvBrecha({{150, 0}, {200, 100}}, 160, 300),
            "FechaHora,BRECHA\r\n1970-01-01 02:40,0.0\r\n1970-01-01 03:20,10.0\r\n");
}

// The status bar's answer with other quotes: each read from its own folder, after the
// main line; the JSON object gains "otras" in the list's order.
class EstadoConOtras : public ::testing::Test {
 protected:
  EstadoConOtras() {
    entorno.Fijar("TZ", "<-03>3");
    reloj.momento = {2025, 3, 14, 10, 25, 0};
    Confirmar(datos, 1020, 1060, {2025, 3, 14, 10, 24, 0});
  }
  void Confirmar(const fs::path& carpeta, int32_t compra, int32_t venta,
                 plataforma::FechaHora cuando) {
    fs::create_directories(carpeta);
    ASSERT_TRUE(cotizador::nucleo::GrabarConfirmacion(
        plataforma::DesdeUtf8(carpeta.string()),
        {compra, venta, cuando, plataforma::DesfaseUtc(cuando), 60}));
  }
  cotizador::nucleo::RespuestaEstado Responder(cotizador::nucleo::OpcionEstado o,
                                               const std::vector<std::u16string>& otras) {
    return cotizador::nucleo::ResponderEstado(o, plataforma::DesdeUtf8(datos.string()), reloj,
                                              otras);
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  RelojFijo reloj;
};

TEST_F(EstadoConOtras, CadaOtraDespuesDeLaLineaPrincipal) {
  Confirmar(datos / "Oficial", 900, 950, {2025, 3, 14, 10, 24, 0});
  // Old: its record is an hour old.
  Confirmar(datos / "MEP", 1000, 1010, {2025, 3, 14, 9, 20, 0});
  const auto sin = Responder(cotizador::nucleo::OpcionEstado::Texto, {});
  EXPECT_EQ(plataforma::Utf8(sin.salida), "COMPRA $1020 · VENTA $1060 · 10:24\n")
      << "without other quotes, the line of always";
  const auto texto =
      Responder(cotizador::nucleo::OpcionEstado::Texto, {u"Oficial", u"../korvex", u"MEP", u"CCL"});
  EXPECT_EQ(texto.codigo, 0);
  EXPECT_EQ(plataforma::Utf8(texto.salida),
            "COMPRA $1020 · VENTA $1060 · 10:24 · Oficial $950 (brecha +11,6 %) · MEP $1010 "
            "(brecha +5,0 %) · CCL —\n");

  const auto json = Responder(cotizador::nucleo::OpcionEstado::Json, {u"Oficial", u"MEP", u"CCL"});
  const std::string j = plataforma::Utf8(json.salida);
  // Written with the zone's own offset, as the program writes them.
  auto iso = [](plataforma::FechaHora f) {
    return plataforma::Utf8(cotizador::nucleo::FechaIso(f, plataforma::DesfaseUtc(f)));
  };
  EXPECT_NE(j.find(",\"otras\":[{\"nombre\":\"Oficial\",\"compra\":900,\"venta\":950,"
                   "\"brecha\":11.6,\"confirmado\":\"" +
                   iso({2025, 3, 14, 10, 24, 0}) +
                   "\",\"class\":\"igual\"},{\"nombre\":\"MEP\",\"compra\":1000,\"venta\":"
                   "1010,\"brecha\":5.0,\"confirmado\":\"" +
                   iso({2025, 3, 14, 9, 20, 0}) +
                   "\",\"class\":\"viejo\"},{\"nombre\":\"CCL\",\"compra\":null,\"venta\":"
                   "null,\"brecha\":null,\"confirmado\":null,\"class\":\"viejo\"}]}\n"),
            std::string::npos)
      << j;
  EXPECT_NE(j.find("\"text\":\"COMPRA $1020 \\u00b7 VENTA $1060 \\u00b7 10:24 \\u00b7 Oficial"),
            std::string::npos)
      << j;
  const auto jsonSin = Responder(cotizador::nucleo::OpcionEstado::Json, {});
  EXPECT_EQ(plataforma::Utf8(jsonSin.salida).find("otras"), std::string::npos);
}

// A folder of another quote that cannot be read is that quote without prices; the
// answer and its exit code stay the main quote's.
TEST_F(EstadoConOtras, UnaCarpetaIlegibleNoTumbaLaRespuesta) {
  fs::create_directories(datos);
  EscribirTodo(datos / "Oficial", "no es una carpeta");
  const auto r = Responder(cotizador::nucleo::OpcionEstado::Texto, {u"Oficial"});
  EXPECT_EQ(r.codigo, 0);
  EXPECT_EQ(plataforma::Utf8(r.salida), "COMPRA $1020 · VENTA $1060 · 10:24 · Oficial —\n");
  EXPECT_TRUE(r.error.empty());
}

}  // namespace
