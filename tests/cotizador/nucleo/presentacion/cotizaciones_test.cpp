// The other quotes in what the windows show, without a toolkit: the "Cotizaciones"
// window's rows, its entry in the menus with an access key of its own, and the
// preferences' list and its checks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/presentacion/EdicionCotizaciones.h"
#include "cotizador/nucleo/presentacion/ModeloCotizaciones.h"
#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "dobles.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::EstadoCotizacion;
using cotizador::nucleo::OtraCotizacion;
using cotizador::nucleo::Sentido;
namespace pr = cotizador::nucleo::presentacion;

namespace {

// Three states cover the cases a row can be in: the main quote, which carries no name, a current
// quote with a gap, and an expired one whose prices were not set.
TEST(FilasCotizaciones, CadaCotizacionConSuBrechaYLasViejasEnGris) {
  EstadoCotizacion principal;
  principal.compra = 1020;
  principal.venta = 1060;
  principal.movimiento = u"▲ +15 (+1,4 % hoy)";
  principal.sentido = Sentido::Sube;
  principal.confirmado = u"Confirmados a las 10:25";
  EstadoCotizacion oficial;
  oficial.nombre = u"Oficial";
  oficial.compra = 900;
  oficial.venta = 950;
  oficial.confirmado = u"Confirmados a las 10:25";
  // The gap is held in tenths of a percent. Sale prices of 1060 and 950 give 1060/950 = 1.1158,
  // that is 11.6 % or 116, which the row shows as "+11,6 %".
  oficial.brecha = 116;
  EstadoCotizacion mep;
  mep.nombre = u"MEP";
  mep.vencidos = true;
  mep.confirmado = u"Confirmados a las 09:00";
  mep.motivo =
      u"Sin confirmar desde las 09:00. No se pudo conectar con mep.prueba: ¿hay "
      u"conexión a Internet?";
  mep.pendientes = 2;

  const auto filas = pr::FilasCotizaciones({principal, oficial, mep});
  ASSERT_EQ(filas.size(), 3u);
  // Headings and cells are matched by position, so a column added to one without the other would
  // shift the table.
  EXPECT_EQ(pr::ColumnasCotizaciones().size(), filas[0].celdas.size());
  // An empty name becomes "Principal". Its gap cell is blank, as it has no gap with itself, while
  // the expired row below shows a dash for a gap it could not give.
  EXPECT_EQ(filas[0].celdas,
            (std::vector<std::u16string>{u"Principal", u"$1020", u"$1060", u"▲ +15 (+1,4 % hoy)",
                                         u"Confirmados a las 10:25", u""}));
  EXPECT_EQ(filas[1].celdas, (std::vector<std::u16string>{u"Oficial", u"$900", u"$950", u"",
                                                          u"Confirmados a las 10:25", u"+11,6 %"}));
  EXPECT_FALSE(filas[1].vencida);
  EXPECT_EQ(filas[1].color, pr::kColorTexto);
  EXPECT_EQ(filas[1].tooltip, u"");
  // The spoken name is one sentence: the movement is left out when empty, and the confirmation
  // starts in lower case because it follows a comma.
  EXPECT_EQ(filas[1].nombreAccesible,
            u"Oficial: compra $900, venta $950, brecha +11,6 %, confirmados a las 10:25");
  // Grey, the cell saying since when, the tooltip why and what waits.
  EXPECT_EQ(filas[2].celdas, (std::vector<std::u16string>{u"MEP", u"—", u"—", u"",
                                                          u"Sin confirmar desde las 09:00", u"—"}));
  EXPECT_TRUE(filas[2].vencida);
  EXPECT_EQ(filas[2].color, pr::kColorPrecioVencido);
  EXPECT_EQ(filas[2].tooltip, mep.motivo + u"\n2 líneas sin escribir en el diario");
}

// "Cotizaciones…" follows "Historial…" once other quotes are followed, and its access key
// is its own in every menu it is in; without other quotes the menus are as they were.
TEST(Menus, CotizacionesTrasHistorialConSuPropiaTeclaDeAcceso) {
  // Each menu is a function taking whether other quotes are followed, so the same checks run on
  // its two forms, and the size check allows one extra entry only.
  for (auto menus : {&pr::MenuVentana, &pr::MenuDiario, &pr::MenuBandeja}) {
    const auto& sin = menus(false);
    const auto& con = menus(true);
    ASSERT_EQ(con.size(), sin.size() + 1);
    for (const auto& e : sin) EXPECT_NE(e.accion, pr::Accion::Cotizaciones);
    size_t i = 0;
    while (con[i].accion != pr::Accion::Historial) ++i;
    EXPECT_EQ(con[i + 1].accion, pr::Accion::Cotizaciones);
    EXPECT_EQ(pr::SinAcceso(con[i + 1].texto), u"Cotizaciones…");
    // A new set for each menu: a key must be unique among the entries shown together, but may
    // serve again in another menu.
    std::set<char16_t> teclas;
    for (const auto& e : con) {
      if (e.accion == pr::Accion::Separador) continue;
      const size_t y = e.texto.find(u'&');
      ASSERT_NE(y, std::u16string_view::npos) << plataforma::Utf8(std::u16string(e.texto));
      const char16_t c = e.texto[y + 1];
      // Keys are compared without regard to case: 'h' (104) less 32 is 'H' (72), so "&h" and "&H"
      // count as the same key. The insertion reports false when the letter was already taken.
      EXPECT_TRUE(teclas.insert(c >= u'a' ? static_cast<char16_t>(c - 32) : c).second)
          << "two entries share the key of " << plataforma::Utf8(std::u16string(e.texto));
    }
  }
}

TEST(EdicionDeCotizaciones, AgregarQuitarSubirYBajarLaElegida) {
  pr::EdicionCotizaciones e;
  EXPECT_FALSE(e.Elegida());
  EXPECT_TRUE(e.Puede(pr::BotonCotizaciones::Agregar));
  for (auto b :
       {pr::BotonCotizaciones::Quitar, pr::BotonCotizaciones::Subir, pr::BotonCotizaciones::Bajar})
    EXPECT_FALSE(e.Puede(b));
  // Adding also chooses the new quote, and the setters write to the chosen one, so each addition
  // must be followed by its own fields before the choice moves.
  e.Pulsar(pr::BotonCotizaciones::Agregar);
  e.FijarNombre(u"Oficial");
  e.FijarDireccion(u"https://oficial.prueba/dolar");
  e.Pulsar(pr::BotonCotizaciones::Agregar);
  e.FijarNombre(u"MEP");
  e.FijarAvisar(true);
  // Going back to the first quote makes the next addition land in the middle: CCL takes index 1
  // and pushes MEP to 2.
  e.Elegir(0);
  e.Pulsar(pr::BotonCotizaciones::Agregar);  // after the one chosen
  e.FijarNombre(u"CCL");
  auto nombres = [&] {
    std::vector<std::u16string> r;
    for (const auto& c : e.Lista()) r.push_back(c.nombre);
    return r;
  };
  EXPECT_EQ(nombres(), (std::vector<std::u16string>{u"Oficial", u"CCL", u"MEP"}));
  EXPECT_EQ(e.Elegida(), 1u);
  // The list shows the site alone, dropping the scheme and "/dolar"; a quote with no address yet
  // shows just its name.
  EXPECT_EQ(e.TextoFila(0), u"Oficial — oficial.prueba");
  EXPECT_EQ(e.TextoFila(2), u"MEP");
  e.Pulsar(pr::BotonCotizaciones::Bajar);
  EXPECT_EQ(nombres(), (std::vector<std::u16string>{u"Oficial", u"MEP", u"CCL"}));
  EXPECT_EQ(e.Elegida(), 2u);
  EXPECT_FALSE(e.Puede(pr::BotonCotizaciones::Bajar)) << "already last";
  // Pressing a button that cannot act is harmless: the order and the choice stay as they were.
  e.Pulsar(pr::BotonCotizaciones::Bajar);
  EXPECT_EQ(e.Elegida(), 2u);
  e.Elegir(1);
  e.Pulsar(pr::BotonCotizaciones::Subir);
  EXPECT_EQ(nombres(), (std::vector<std::u16string>{u"MEP", u"Oficial", u"CCL"}));
  EXPECT_TRUE(e.Lista()[0].avisar) << "a quote moves with its fields";
  e.Elegir(2);
  // Removing index 2 of three leaves indexes 0 and 1, so the choice falls back to 1. The two
  // removals that follow take that quote and then the last one, ending with no choice at all.
  e.Pulsar(pr::BotonCotizaciones::Quitar);
  EXPECT_EQ(e.Elegida(), 1u) << "the one before, when the last goes";
  e.Pulsar(pr::BotonCotizaciones::Quitar);
  e.Pulsar(pr::BotonCotizaciones::Quitar);
  EXPECT_TRUE(e.Lista().empty());
  EXPECT_FALSE(e.Elegida());
}

TEST(EdicionDeCotizaciones, LoQueNoSePuedeTomarConSuCampo) {
  // What is expected of a list: no error when it can be taken, otherwise the index of the
  // offending quote, its field and the message to show.
  struct Caso {
    const char* nombre;
    std::vector<OtraCotizacion> lista;
    std::optional<pr::ErrorCotizacion> error;
  };
  const std::u16string regla =
      u"El nombre de una cotización tiene de 1 a 30 letras, números, espacios, '-' o '_', sin "
      u"espacios al principio ni al final.";
  const std::u16string direccion =
      u"La dirección debe empezar con https:// (o http://) y nombrar un sitio.";
  // The name also serves as a folder and as a registry key, hence the refusal of "../x" and of
  // names differing only in case. For a repeated name the later quote, index 1, is blamed, and the
  // message cites the earlier one's spelling.
  const Caso casos[] = {
      {"bien, con blancos alrededor", {{u"  Oficial ", u" https://a.prueba/ ", false}}, {}},
      {"sin nombre",
       {{u"", u"https://a.prueba/", false}},
       {{0, pr::CampoCotizacion::Nombre, regla}}},
      {"sale de la carpeta",
       {{u"Oficial", u"https://a.prueba/", false}, {u"../x", u"https://b.prueba/", false}},
       {{1, pr::CampoCotizacion::Nombre, regla}}},
      {"repetida en otras mayúsculas",
       {{u"Blue", u"https://a.prueba/", false}, {u"BLUE", u"https://b.prueba/", false}},
       {{1, pr::CampoCotizacion::Nombre, u"Ya hay otra cotización llamada Blue."}}},
      {"sin dirección",
       {{u"Oficial", u"", false}},
       {{0, pr::CampoCotizacion::Direccion, direccion}}},
      {"sin https",
       {{u"Oficial", u"oficial.prueba", false}},
       {{0, pr::CampoCotizacion::Direccion, direccion}}},
      {"otro esquema",
       {{u"Oficial", u"ftp://oficial.prueba/", false}},
       {{0, pr::CampoCotizacion::Direccion, direccion}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(pr::EdicionCotizaciones(c.lista).Comprobar(), c.error);
  }
  // Blanks around a name or address pass the check because they are trimmed, and what gets saved
  // is the trimmed text.
  EXPECT_EQ(pr::EdicionCotizaciones(casos[0].lista).ParaGuardar(),
            (std::vector<OtraCotizacion>{{u"Oficial", u"https://a.prueba/", false}}));
}

// The store's root set here must match the full key the test opens by hand further down; otherwise
// the added note would land outside what the store reads.
class PreferenciasConOtras : public ::testing::Test {
 protected:
  PreferenciasConOtras() { almacen.FijarRaiz(u"Software\\korvex\\Cambiolo"); }
  EntornoTemporal entorno;
  plataforma::AlmacenRegistro almacen;
};

// The dialog's "Aceptar" keeps the list in the store; one that cannot be taken keeps the
// dialog open on that quote's field, storing nothing; a list left as it was is not
// written again, keys edited by hand and all.
TEST_F(PreferenciasConOtras, LaListaSeGuardaSoloBienYSoloSiCambio) {
  {
    pr::ModeloPreferencias m(almacen, {});
    EXPECT_TRUE(m.otras.Lista().empty());
    m.otras.Pulsar(pr::BotonCotizaciones::Agregar);
    m.otras.FijarNombre(u"Oficial");
    // An empty result means accepted. Here the quote has a name but no address, so the error
    // points to a quote and leaves the dialog's own field unset.
    const auto error = m.Aceptar();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->campo);
    ASSERT_TRUE(error->cotizacion);
    EXPECT_EQ(error->cotizacion->campo, pr::CampoCotizacion::Direccion);
    EXPECT_TRUE(cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones.empty());
    // Reading with a default that comes back untouched proves the value is absent: the list is
    // checked before any preference is written.
    EXPECT_EQ(almacen.LeerTexto(u"", u"AvisoUmbral", u"ninguno"), u"ninguno")
        << "nothing of the dialog is stored";
    m.otras.FijarDireccion(u"https://oficial.prueba/");
    m.otras.FijarAvisar(true);
    EXPECT_FALSE(m.Aceptar());
  }
  EXPECT_EQ(cotizador::nucleo::LeerOtrasCotizaciones(almacen).cotizaciones,
            (std::vector<OtraCotizacion>{{u"Oficial", u"https://oficial.prueba/", true}}));
  // A value of its own added by hand stays through a save that changed no quote.
  plataforma::ClaveRegistro::Crear(plataforma::Colmena::UsuarioActual,
                                   u"Software\\korvex\\Cambiolo\\Cotizaciones\\Oficial")
      .EscribirTexto(u"Nota", u"la del banco");
  {
    // A second dialog loads the list from the store and chooses its first quote. Only the
    // threshold is changed, so accepting has something to save while the list stays equal to the
    // stored one.
    pr::ModeloPreferencias m(almacen, {});
    ASSERT_EQ(m.otras.Lista().size(), 1u);
    EXPECT_EQ(m.otras.Elegida(), 0u);
    m.campos.umbral = u"2";
    EXPECT_FALSE(m.Aceptar());
  }
  // Saving the list by clearing and rewriting the quote's key would have lost this note.
  EXPECT_EQ(almacen.LeerTexto(u"Cotizaciones\\Oficial", u"Nota", u""), u"la del banco");
}

}  // namespace
