// The preferences dialog's model, for both windows: what its fields start with, what it
// takes and refuses with which words, what it stores, and its rows and texts.
#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"

using cotizador::nucleo::AjustesAviso;
using cotizador::nucleo::presentacion::CamposPreferencias;
using cotizador::nucleo::presentacion::ColorError;
using cotizador::nucleo::presentacion::Control;
using cotizador::nucleo::presentacion::ErrorPreferencias;
using cotizador::nucleo::presentacion::FilaPreferencias;
using cotizador::nucleo::presentacion::ModeloPreferencias;
using cotizador::nucleo::presentacion::OpcionesPreferencias;
using cotizador::nucleo::presentacion::TextoPeriodo;

namespace {

const std::u16string kErrorDireccion =
    u"La dirección debe empezar con https:// (o http://) y nombrar un sitio.";
const std::u16string kErrorUmbral =
    u"El movimiento mínimo es un porcentaje de 0 a 100, con coma o punto decimal (por ejemplo "
    u"1,5).";
const std::u16string kErrorNiveles =
    u"Los precios se escriben como números enteros separados por ';'.";

class ModeloPreferenciasTest : public ::testing::Test {
 protected:
  ModeloPreferenciasTest() {
    entorno_.Fijar("CAMBIOLO_URL", std::nullopt);
    almacen_.FijarRaiz(u"Software\\korvex\\Cambiolo");
  }

  std::u16string Guardada(std::u16string_view nombre) const {
    return almacen_.LeerTexto(u"", nombre, u"(none)");
  }

  const FilaPreferencias& Fila(const std::vector<FilaPreferencias>& filas, Control control) {
    for (const auto& f : filas)
      if (f.control == control) return f;
    ADD_FAILURE() << "no row";
    return filas.front();
  }

  EntornoTemporal entorno_;
  plataforma::AlmacenRegistro almacen_;
};

TEST_F(ModeloPreferenciasTest, LosCamposMuestranLoGuardado) {
  EXPECT_EQ(ModeloPreferencias(almacen_, {}).campos, CamposPreferencias{})
      << "nothing stored: the build's address, alerts on without rules, one minute";

  almacen_.EscribirTexto(u"", u"URL", u"https://ejemplo.com/dolar");
  cotizador::nucleo::GuardarAjustesAviso(almacen_, AjustesAviso{false, 15, {1100, 1000}});
  almacen_.EscribirEntero(u"", u"MinutosRefresco", 15);
  almacen_.EscribirBooleano(u"", u"SeguirEnBandeja", true);
  EXPECT_EQ(ModeloPreferencias(almacen_, {}).campos,
            (CamposPreferencias{u"https://ejemplo.com/dolar", false, u"1,5", u"1000;1100", 15,
                                false, true}));

  almacen_.EscribirEntero(u"", u"MinutosRefresco", 7);
  EXPECT_EQ(ModeloPreferencias(almacen_, {}).campos.minutos, 1) << "not offered: one minute";
}

// One address rule, the fetch's: the dialog takes what the fetch can request and
// nothing else, blanks at either end aside; empty is the build's address.
TEST_F(ModeloPreferenciasTest, LaDireccionSeTomaComoLaPideLaObtencion) {
  const struct {
    std::u16string escrita;
    const char16_t* guardada;  // nullptr: refused
  } casos[] = {
      {u"https://ejemplo.com/dolar", u"https://ejemplo.com/dolar"},
      {u"  http://127.0.0.1:8080/x?a=1 \t", u"http://127.0.0.1:8080/x?a=1"},
      {u"\u00A0https://ejemplo.com/\u3000", u"https://ejemplo.com/"},
      {u"HTTPS://EJEMPLO.COM", u"HTTPS://EJEMPLO.COM"},
      {u"https://ejemplo.com/año?v=€", u"https://ejemplo.com/año?v=€"},
      {u"https://ejemplo.com./%41", u"https://ejemplo.com./%41"},
      {u"https://usuario:clave@ejemplo.com/", u"https://usuario:clave@ejemplo.com/"},
      {u"http://[::1]:8443/", u"http://[::1]:8443/"},
      {u"", u""},
      {u"   ", u""},
      // What the fetch, too, refuses.
      {u"https://ejemplo.com/a b", nullptr},
      {u"https://ejemplo.com/%zz", nullptr},
      {u"https://ejemplo..com/", nullptr},
      {u"https://ejemplo.com/a\"b", nullptr},
      {u"https://ejemplo.com/#a b", nullptr},
      {u"https://ñandú.com/", nullptr},
      {u"https://ejemplo.com:0/", nullptr},
      {u"https://-ejemplo.com/", nullptr},
      {u"ftp://127.0.0.1/x", nullptr},
      {u"127.0.0.1/x", nullptr},
      {u"https://", nullptr},
      {u"https:ejemplo.com", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(plataforma::Utf8(c.escrita));
    almacen_.EscribirTexto(u"", u"URL", u"https://antes.com/");
    ModeloPreferencias m(almacen_, {});
    m.campos.direccion = c.escrita;
    const auto error = m.Aceptar();
    if (c.guardada) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(Guardada(u"URL"), c.guardada);
    } else {
      EXPECT_EQ(error, (ErrorPreferencias{Control::Direccion, kErrorDireccion}));
      EXPECT_EQ(Guardada(u"URL"), u"https://antes.com/") << "nothing stored";
    }
  }
}

// The fields are checked top to bottom and the first one at fault is named; nothing is
// stored until every one can be taken.
TEST_F(ModeloPreferenciasTest, ElPrimerCampoQueNoSePuedeTomarSeNombraYNadaSeGuarda) {
  const struct {
    const char16_t *direccion, *umbral, *niveles;
    std::optional<ErrorPreferencias> error;
  } casos[] = {
      {u"ftp://x/", u"mucho", u"mil", ErrorPreferencias{Control::Direccion, kErrorDireccion}},
      {u"", u"mucho", u"mil", ErrorPreferencias{Control::Umbral, kErrorUmbral}},
      {u"", u"100,1", u"", ErrorPreferencias{Control::Umbral, kErrorUmbral}},
      {u"", u"-1", u"", ErrorPreferencias{Control::Umbral, kErrorUmbral}},
      {u"", u"1,5", u"1000;mil", ErrorPreferencias{Control::Niveles, kErrorNiveles}},
      {u"", u"1.5", u"1000;1000,5", ErrorPreferencias{Control::Niveles, kErrorNiveles}},
      {u"", u"1.5", u"1.100,5", ErrorPreferencias{Control::Niveles, kErrorNiveles}},
      {u"", u" 1,5 ", u" 1.100 ; 1000 ;", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(
        plataforma::Utf8(std::u16string(c.direccion) + u" | " + c.umbral + u" | " + c.niveles));
    ModeloPreferencias m(almacen_, {});
    m.campos.direccion = c.direccion;
    m.campos.umbral = c.umbral;
    m.campos.niveles = c.niveles;
    m.campos.minutos = 30;
    EXPECT_EQ(m.Aceptar(), c.error);
    if (c.error) {
      EXPECT_EQ(Guardada(u"AvisoUmbral"), u"(none)");
      EXPECT_EQ(cotizador::nucleo::LeerMinutosRefresco(almacen_), 1);
    }
  }
  EXPECT_EQ(cotizador::nucleo::LeerAjustesAviso(almacen_), (AjustesAviso{true, 15, {1000, 1100}}));
  EXPECT_EQ(cotizador::nucleo::LeerMinutosRefresco(almacen_), 30);
  EXPECT_EQ(ModeloPreferencias(almacen_, {}).campos.niveles, u"1000;1100");
}

// A refusal stands until the field at fault holds what can be taken: an edit of another
// field, or one that is still wrong, leaves it; the one that corrects it takes it away.
TEST_F(ModeloPreferenciasTest, ElErrorSeVaCuandoSeCorrigeSuCampo) {
  ModeloPreferencias m(almacen_, {});
  m.campos.umbral = u"mucho";
  ASSERT_EQ(m.Aceptar(), (ErrorPreferencias{Control::Umbral, kErrorUmbral}));
  EXPECT_EQ(m.Error(), m.Aceptar());
  m.campos.niveles = u"1000";
  EXPECT_FALSE(m.Editado(Control::Niveles)) << "another field";
  m.campos.umbral = u"1,";
  EXPECT_FALSE(m.Editado(Control::Umbral)) << "still wrong";
  EXPECT_TRUE(m.Error());
  m.campos.umbral = u"1,5";
  EXPECT_TRUE(m.Editado(Control::Umbral));
  EXPECT_FALSE(m.Error());
  EXPECT_FALSE(m.Editado(Control::Umbral)) << "nothing left to take away";
  // The next field at fault has a refusal of its own, which goes the same way.
  m.campos.direccion = u"ftp://x/";
  ASSERT_EQ(m.Aceptar(), (ErrorPreferencias{Control::Direccion, kErrorDireccion}));
  m.campos.direccion = u"https://cotizacion.prueba/";
  EXPECT_TRUE(m.Editado(Control::Direccion));
  EXPECT_EQ(m.Aceptar(), std::nullopt);
  EXPECT_FALSE(m.Error());
}

// Staying in the tray is stored only where the desktop has one; elsewhere the stored
// choice waits, untouched, for a desktop that has.
TEST_F(ModeloPreferenciasTest, SeguirEnLaBandejaSoloSeGuardaConBandeja) {
  almacen_.EscribirBooleano(u"", u"SeguirEnBandeja", true);
  for (const bool hayBandeja : {false, true}) {
    SCOPED_TRACE(hayBandeja);
    ModeloPreferencias m(almacen_, OpcionesPreferencias{hayBandeja, std::nullopt});
    EXPECT_TRUE(m.campos.seguirEnBandeja);
    EXPECT_EQ(m.Activo(Control::SeguirEnBandeja), hayBandeja);
    m.campos.seguirEnBandeja = false;
    EXPECT_EQ(m.Aceptar(), std::nullopt);
    EXPECT_EQ(cotizador::nucleo::LeerSeguirEnBandeja(almacen_), !hayBandeja);
  }
}

// "Iniciar con la sesión" shows whether the entry is there, writes it when ticked and
// removes it when unticked.
TEST_F(ModeloPreferenciasTest, ElInicioConLaSesionSigueALaCasilla) {
  const plataforma::ProgramaInicio programa{u"cambiolo_prueba", u"Cambiolo", u"Cotización",
                                            u"/opt/mis programas/cambiolo"};
  const OpcionesPreferencias opciones{false, programa};
  {
    ModeloPreferencias m(almacen_, opciones);
    EXPECT_FALSE(m.campos.inicioSesion);
    m.campos.inicioSesion = true;
    EXPECT_EQ(m.Aceptar(), std::nullopt);
  }
  EXPECT_TRUE(plataforma::IniciaConSesion(programa));
  {
    ModeloPreferencias m(almacen_, opciones);
    EXPECT_TRUE(m.campos.inicioSesion) << "the entry is there";
    m.campos.inicioSesion = false;
    EXPECT_EQ(m.Aceptar(), std::nullopt);
  }
  EXPECT_FALSE(plataforma::IniciaConSesion(programa));
}

// "Ajustar la configuración regional al iniciar": ticked while nothing was chosen, so
// that a user who touches nothing gets the start that writes them; stored as a number
// the start reads, which a hand-made value of either kind also sets.
TEST_F(ModeloPreferenciasTest, AjustarLaConfiguracionRegionalSeGuarda) {
  EXPECT_TRUE(ModeloPreferencias(almacen_, {}).campos.ajustarRegional);
  EXPECT_TRUE(cotizador::nucleo::LeerAjustarRegional(almacen_));
  for (const bool ajustar : {false, true}) {
    SCOPED_TRACE(ajustar);
    ModeloPreferencias m(almacen_, {});
    m.campos.ajustarRegional = ajustar;
    EXPECT_EQ(m.Aceptar(), std::nullopt);
    EXPECT_EQ(almacen_.LeerEntero(u"", u"AjustarRegional", -1), ajustar ? 1 : 0);
    EXPECT_EQ(cotizador::nucleo::LeerAjustarRegional(almacen_), ajustar);
    EXPECT_EQ(ModeloPreferencias(almacen_, {}).campos.ajustarRegional, ajustar);
  }
  almacen_.EscribirTexto(u"", u"AjustarRegional", u"false");
  EXPECT_FALSE(ModeloPreferencias(almacen_, {}).campos.ajustarRegional);

  // A field refused saves nothing, this choice included.
  almacen_.EscribirEntero(u"", u"AjustarRegional", 1);
  ModeloPreferencias m(almacen_, {});
  m.campos.ajustarRegional = false;
  m.campos.direccion = u"ftp://x";
  EXPECT_NE(m.Aceptar(), std::nullopt);
  EXPECT_TRUE(cotizador::nucleo::LeerAjustarRegional(almacen_));
}

TEST_F(ModeloPreferenciasTest, FilasYTextosSegunElEscritorio) {
  const plataforma::ProgramaInicio programa{u"cambiolo_prueba", u"Cambiolo", u"Cotización",
                                            u"/opt/cambiolo"};
  ModeloPreferencias con(almacen_, OpcionesPreferencias{true, programa});
  const auto filas = con.Filas();
  std::vector<Control> orden;
  for (const auto& f : filas) orden.push_back(f.control);
  EXPECT_EQ(orden, (std::vector<Control>{Control::Direccion, Control::Prueba, Control::Entorno,
                                         Control::Periodo, Control::Avisos, Control::Umbral,
                                         Control::Niveles, Control::InicioSesion,
                                         Control::SeguirEnBandeja, Control::AjustarRegional}));
  EXPECT_EQ(Fila(filas, Control::Direccion).etiqueta, u"Página de la cotización:");
  EXPECT_EQ(Fila(filas, Control::Direccion).indicacion, u"la de fábrica");
  // A list is named by its label's words, not by the value it shows.
  EXPECT_EQ(Fila(filas, Control::Periodo).etiqueta, u"Actualizar cada:");
  EXPECT_EQ(Fila(filas, Control::Periodo).nombreAccesible, u"Actualizar cada");
  EXPECT_FALSE(Fila(filas, Control::Entorno).visible) << "no CAMBIOLO_URL";
  EXPECT_EQ(Fila(filas, Control::Avisos).texto, u"Avisar en el escritorio cuando cambie un precio");
  EXPECT_TRUE(Fila(filas, Control::Avisos).todoElAncho);
  EXPECT_EQ(Fila(filas, Control::InicioSesion).texto, u"Iniciar con la sesión");
  EXPECT_EQ(Fila(filas, Control::InicioSesion).consejo,
            plataforma::UbicacionInicioSesion(programa));
  EXPECT_EQ(Fila(filas, Control::SeguirEnBandeja).texto, u"Al cerrar, seguir en la bandeja");
  EXPECT_EQ(Fila(filas, Control::AjustarRegional).texto,
            u"Ajustar la configuración regional al iniciar");
  EXPECT_TRUE(Fila(filas, Control::AjustarRegional).todoElAncho);
  EXPECT_NE(Fila(filas, Control::AjustarRegional).consejo.find(u"próximo inicio"),
            std::u16string::npos)
      << "it says when the choice takes effect";
  EXPECT_TRUE(con.Activo(Control::InicioSesion));
  EXPECT_TRUE(con.Activo(Control::AjustarRegional));

  // The alert rules wait for the alerts to be on.
  EXPECT_TRUE(con.Activo(Control::Umbral));
  con.campos.avisos = false;
  EXPECT_FALSE(con.Activo(Control::Umbral));
  EXPECT_FALSE(con.Activo(Control::Niveles));

  entorno_.Fijar("CAMBIOLO_URL", "https://otra.com/x");
  const ModeloPreferencias sin(almacen_, {});
  const auto otras = sin.Filas();
  EXPECT_TRUE(Fila(otras, Control::Entorno).visible);
  EXPECT_EQ(Fila(otras, Control::Entorno).texto,
            u"Mientras CAMBIOLO_URL esté definida se usa https://otra.com/x.");
  EXPECT_EQ(Fila(otras, Control::InicioSesion).texto,
            u"Iniciar con la sesión (no disponible aquí)");
  EXPECT_FALSE(sin.Activo(Control::InicioSesion));
  EXPECT_EQ(Fila(otras, Control::SeguirEnBandeja).texto,
            u"Al cerrar, seguir en la bandeja (este escritorio no tiene bandeja)");
  EXPECT_FALSE(sin.Activo(Control::SeguirEnBandeja));
}

// "Probar" with the field empty tries what saving it would put in force, the build's
// address; this build's is a stand-in, which is said without fetching anything. A result
// is told only while the field holds the address it was asked for; nothing is saved.
TEST_F(ModeloPreferenciasTest, ProbarSinDireccionDiceQueFaltaYNoGuarda) {
  std::vector<std::function<void()>> cola;
  int pedidas = 0;
  OpcionesPreferencias opciones;
  opciones.obtener = [&](const cotizador::nucleo::PedidoPagina&) {
    ++pedidas;
    return std::unique_ptr<cotizador::nucleo::ObtencionPagina>();
  };
  opciones.encolar = [&](std::function<void()> f) { cola.push_back(std::move(f)); };
  ModeloPreferencias m(almacen_, opciones);
  EXPECT_EQ(Fila(m.Filas(), Control::Direccion).boton, u"&Probar");
  EXPECT_FALSE(Fila(m.Filas(), Control::Prueba).visible) << "nothing tried yet";
  EXPECT_TRUE(m.Activo(Control::Probar));

  m.campos.direccion = u"  ";
  int cambios = 0;
  m.Probar([&] { ++cambios; });
  EXPECT_TRUE(m.Prueba().probando);
  EXPECT_FALSE(m.Activo(Control::Probar)) << "one check at a time";
  ASSERT_EQ(cola.size(), 1u) << "told later, on the dialog's thread";
  cola.front()();
  EXPECT_EQ(cambios, 1);
  const auto prueba = m.Prueba();
  EXPECT_FALSE(prueba.probando);
  EXPECT_TRUE(prueba.fallo);
  EXPECT_EQ(plataforma::Utf8(prueba.texto).rfind("Todavía no hay página de la cotización", 0), 0u)
      << plataforma::Utf8(prueba.texto);
  EXPECT_EQ(Fila(m.Filas(), Control::Prueba).texto, prueba.texto);
  EXPECT_TRUE(m.Activo(Control::Probar));

  m.campos.direccion = u"https://otra.prueba/";
  EXPECT_EQ(m.Prueba(), cotizador::nucleo::presentacion::EstadoPrueba{})
      << "a result of another address";
  m.campos.direccion = u"";
  EXPECT_EQ(m.Prueba(), prueba);
  EXPECT_EQ(pedidas, 0);
  EXPECT_EQ(Guardada(u"URL"), u"(none)");

  // Without a fetch to try with, there is no button.
  EXPECT_TRUE(ModeloPreferencias(almacen_, {}).Filas().front().boton.empty());
}

TEST(TextoPeriodo, UnMinutoYLosDemas) {
  std::u16string todos;
  for (int m : cotizador::nucleo::kMinutosRefresco)
    todos += (todos.empty() ? u"" : u", ") + TextoPeriodo(m);
  EXPECT_EQ(todos,
            u"1 minuto, 2 minutos, 5 minutos, 10 minutos, 15 minutos, 30 minutos, 60 minutos");
}

// Dark red on a light fill, light red on a dark one; the middle is taken as Qt rounds
// a colour's lightness.
TEST(ColorError, LegibleSobreTemaClaroYOscuro) {
  const std::pair<uint32_t, uint32_t> casos[] = {
      {0xEFEFEF, 0xB00000}, {0xFFFFFF, 0xB00000}, {0x2D2D2D, 0xFF8A80},
      {0x000000, 0xFF8A80}, {0xFF0000, 0xB00000}, {0xFE0000, 0xFF8A80},
  };
  for (const auto& [fondo, color] : casos) EXPECT_EQ(ColorError(fondo), color) << std::hex << fondo;
}

}  // namespace
