// Registry keys and the settings module's store, as every system's registry behaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "entorno.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"
#include "valores_registro.h"

using plataforma::AlmacenRegistro;
using plataforma::ClaveRegistro;
using plataforma::Colmena;
using plataforma::ErrorRegistro;
using plataforma::TipoValor;
using plataforma::ValorRegistro;

namespace {

using ClavesRegistro = ClavesDePrueba;

// The path is looked up before it is created, so the positive answers below come from Crear and
// not from a key that was already there.
TEST_F(ClavesRegistro, RutasSinCasoConSusPadres) {
  EXPECT_FALSE(AbrirExistente(u"Software\\korvex"));
  Crear(u"\\Software\\korvex\\Cambiolo");
  struct Caso {
    std::u16string ruta;
    bool existe;
  };
  // Software\korv matches the created path by its first characters alone. It must not count as a
  // parent, because a parent ends where a whole part ends.
  const Caso casos[] = {
      {u"Software\\korvex\\Cambiolo", true},
      {u"\\SOFTWARE\\KORVEX\\cambiolo", true},  // a leading "\" and any case
      {u"Software\\korvex", true},              // a key's parents exist with it
      {u"", true},                              // the root always does
      {u"Software\\korv", false},
      {u"Software\\korvex\\Cambiolo\\Main", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(plataforma::Utf8(c.ruta));
    EXPECT_EQ(AbrirExistente(c.ruta).has_value(), c.existe);
  }
  // A path with an empty part names no key, not even to create.
  for (std::u16string mala : {u"Software\\\\korvex", u"Software\\korvex\\", u"\\\\Software"}) {
    // A single leading separator is accepted, so in \\Software it is the second one that leaves an
    // empty part.
    SCOPED_TRACE(plataforma::Utf8(mala));
    // One bad path shows in three ways: Abrir gives an empty optional, Crear throws, and
    // ValoresDeClave gives an empty list.
    EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, mala, true));
    EXPECT_THROW(ClaveRegistro::Crear(Colmena::UsuarioActual, mala), ErrorRegistro);
    EXPECT_TRUE(plataforma::ValoresDeClave(Colmena::UsuarioActual, mala).empty());
  }
}

TEST_F(ClavesRegistro, CadaTipoVuelveIgual) {
  auto clave = Crear(u"Software\\korvex\\Tipos");
  for (const auto& [nombre, valor] : CasosDeCadaTipo()) clave.Escribir(nombre, valor);
  // A second object, opened under another case, does the reading, so the comparison does not rest
  // on the object that wrote the values.
  auto otra = AbrirExistente(u"SOFTWARE\\korvex\\tipos");
  ASSERT_TRUE(otra);
  for (const auto& [nombre, valor] : CasosDeCadaTipo()) {
    SCOPED_TRACE(plataforma::Utf8(nombre));
    EXPECT_EQ(otra->Leer(nombre), valor);
  }
}

TEST_F(ClavesRegistro, ValoresDeClaveDaCadaValorUnaVez) {
  EXPECT_TRUE(plataforma::ValoresDeClave(Colmena::UsuarioActual, u"Software\\korvex").empty());
  auto clave = ClaveRegistro::Crear(Colmena::UsuarioActual, u"Software\\korvex\\Tipos");
  for (const auto& [nombre, valor] : CasosDeCadaTipo()) clave.Escribir(nombre, valor);
  clave.EscribirTexto(u"TEXTO", u"otra vez");  // the same value, under another case

  auto esperados = CasosDeCadaTipo();
  // The overwrite must change the value and keep the spelling of its name, since the names are
  // compared exactly below.
  esperados[0].second = Texto(u"otra vez");
  auto leidos = plataforma::ValoresDeClave(Colmena::UsuarioActual, u"software\\KORVEX\\tipos");
  // The order is each system's own (a hive file's order is tested with its file).
  auto porNombre = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(esperados.begin(), esperados.end(), porNombre);
  std::sort(leidos.begin(), leidos.end(), porNombre);
  // A value stored a second time under TEXTO would make leidos longer, so this equality also shows
  // that the overwrite added nothing.
  EXPECT_EQ(leidos, esperados);
}

TEST_F(ClavesRegistro, NombresSinCasoYBorrado) {
  auto clave = Crear(u"Software\\korvex");
  auto otra = Crear(u"software\\KORVEX");
  clave.EscribirTexto(u"Valor", u"1");
  EXPECT_EQ(otra.LeerTexto(u"VALOR"), u"1") << "another key object sees it at once";
  otra.EscribirTexto(u"vAlOr", u"2");
  EXPECT_EQ(clave.LeerTexto(u"valor"), u"2") << "one value, whatever the case";
  EXPECT_TRUE(clave.Borrar(u"VALOR"));
  EXPECT_FALSE(otra.Borrar(u"Valor")) << "already gone";
  // Leer tells a missing value apart with nullopt, while LeerTexto gives the same empty text for a
  // missing value and for one stored empty.
  EXPECT_EQ(otra.Leer(u"Valor"), std::nullopt);
  EXPECT_EQ(otra.LeerTexto(u"Valor"), u"") << "a missing text reads empty";
}

// The keys right below one, each once whatever the case it is named in, and a key
// removed with all below it while its neighbours stay.
TEST_F(ClavesRegistro, SubclavesYBorradoDeUnaClaveConLasDeAbajo) {
  const std::u16string raiz = u"Software\\korvex\\Lista";
  EXPECT_TRUE(plataforma::SubclavesDe(Colmena::UsuarioActual, raiz).empty());
  Crear(raiz + u"\\Oficial").EscribirTexto(u"URL", u"https://a/");
  Crear(raiz + u"\\Blue \u00d1").EscribirTexto(u"URL", u"https://b/");
  // A key that only holds another still counts once, by its own name.
  Crear(raiz + u"\\solo\\dentro");
  Crear(raiz + u"\\OFICIAL\\Hija").EscribirTexto(u"x", u"1");
  Crear(u"Software\\korvex\\ListaVecina\\Otra");
  auto nombres = plataforma::SubclavesDe(Colmena::UsuarioActual, u"SOFTWARE\\korvex\\lista");
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::u16string>{u"Blue \u00d1", u"Oficial", u"solo"}));

  EXPECT_TRUE(plataforma::BorrarClave(Colmena::UsuarioActual, raiz + u"\\oficial"));
  EXPECT_FALSE(AbrirExistente(raiz + u"\\Oficial"));
  EXPECT_FALSE(AbrirExistente(raiz + u"\\Oficial\\Hija")) << "the keys below go with it";
  EXPECT_FALSE(plataforma::BorrarClave(Colmena::UsuarioActual, raiz + u"\\Oficial"))
      << "already gone";
  EXPECT_FALSE(plataforma::BorrarClave(Colmena::UsuarioActual, u"")) << "never the root";
  nombres = plataforma::SubclavesDe(Colmena::UsuarioActual, raiz);
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::u16string>{u"Blue \u00d1", u"solo"}));
  ASSERT_TRUE(AbrirExistente(raiz + u"\\Blue \u00f1"));
  EXPECT_EQ(AbrirExistente(raiz + u"\\Blue \u00f1")->LeerTexto(u"URL"), u"https://b/");
  EXPECT_TRUE(AbrirExistente(u"Software\\korvex\\ListaVecina\\Otra"))
      << "a key whose name starts the same is another key";
}

TEST_F(ClavesRegistro, LeerTextoDeOtroTipoDaElErrorDeTipo) {
  auto clave = Crear(u"Software\\korvex");
  clave.Escribir(u"Numero", Numero(TipoValor::Dword, 5));
  clave.Escribir(u"Grande", Numero(TipoValor::Qword, 5));
  clave.Escribir(u"Bytes", Binario("ab"));
  clave.Escribir(u"Lista", Lista({u"a"}));
  // Two of these names differ in case from the stored ones: the message must carry the name as it
  // was asked for, so numero and not Numero.
  for (std::u16string nombre : {u"numero", u"Grande", u"BYTES", u"Lista"}) {
    try {
      clave.LeerTexto(nombre);
      ADD_FAILURE() << "no error for " << plataforma::Utf8(nombre);
    } catch (const ErrorRegistro& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid data type for '" + plataforma::Utf8(nombre) + "'");
    }
  }

  clave.Escribir(u"Expandible", Texto(u"%HOME%", TipoValor::TextoExpandible));
  // The length of 13 counts the 5 letters of "antes", the zero and the 7 letters of "despues".
  // Without it the string would end at the zero, and the check of LeerTexto would show nothing.
  clave.Escribir(u"ConCero", Texto(std::u16string(u"antes\0despues", 13)));
  EXPECT_EQ(clave.LeerTexto(u"expandible"), u"%HOME%") << "read without expanding";
  EXPECT_EQ(clave.LeerTexto(u"ConCero"), u"antes");
  EXPECT_EQ(clave.LeerTexto(u"NoExiste"), u"");
}

class AlmacenDePrueba : public ClavesRegistro {
 protected:
  // Paths given to the store are relative to this root, so Main stands for
  // Software\korvex\Cambiolo\Main.
  AlmacenDePrueba() { almacen.FijarRaiz(u"Software\\korvex\\Cambiolo"); }
  AlmacenRegistro almacen;
};

TEST_F(AlmacenDePrueba, EnterosYTextosBajoLaRaiz) {
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Left", 42), 42);
  for (int32_t n :
       {0, -5, 1234567, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    almacen.EscribirEntero(u"Main", u"Left", n);
    // The read uses a leading separator and another case than the write. The default, 42, is not
    // among the numbers written, so a failed read cannot pass for a good one.
    EXPECT_EQ(almacen.LeerEntero(u"\\Main", u"left", 42), n);
  }
  almacen.EscribirTexto(u"Main", u"Estado", u"Normal");
  EXPECT_EQ(almacen.LeerTexto(u"Main", u"Estado", u"x"), u"Normal");
  // On a value of another type the store gives the default, where LeerTexto of ClaveRegistro
  // throws.
  EXPECT_EQ(almacen.LeerTexto(u"Main", u"Left", u"x"), u"x") << "a number is not a text";
  EXPECT_EQ(almacen.LeerEntero(u"Main", u"Estado", 7), 7) << "a text is not a number";
  EXPECT_EQ(almacen.LeerTexto(u"Otra", u"Estado", u"def"), u"def");

  auto clave = AbrirExistente(u"Software\\korvex\\Cambiolo\\Main");
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"Estado"), u"Normal");
}

TEST_F(AlmacenDePrueba, BooleanosSegunLasListasDePalabras) {
  struct Caso {
    ValorRegistro guardado;
    std::optional<bool> esperado;  // nothing: the default
  };
  // A text counts only as a whole word, whatever its case, and a number is true unless it is zero.
  // The Qword 1 << 40 has its low 32 bits at zero, so it would read as false if it were cut to 32
  // bits.
  const std::vector<Caso> casos = {
      {Texto(u"TRUE"), true},
      {Texto(u"true"), true},
      {Texto(u"Yes"), true},
      {Texto(u"y"), true},
      {Texto(u"FALSE"), false},
      {Texto(u"no"), false},
      {Texto(u"N"), false},
      {Texto(u"fAlSe"), false},
      {Texto(u""), std::nullopt},
      {Texto(u"1"), std::nullopt},
      {Texto(u" yes"), std::nullopt},
      {Texto(u"TRUEX"), std::nullopt},
      {Texto(u"Y", TipoValor::TextoExpandible), true},
      {Numero(TipoValor::Dword, 0), false},
      {Numero(TipoValor::Dword, 5), true},
      {Numero(TipoValor::Qword, 1ull << 40), true},
      {Binario("\x01"), std::nullopt},
  };
  auto clave = Crear(u"Software\\korvex\\Cambiolo");
  for (const auto& c : casos) {
    clave.Escribir(u"Activo", c.guardado);
    // With both defaults tried, a definite value must ignore the default and an unrecognised one
    // must follow it; one default alone could hide a failed read.
    for (bool defecto : {false, true}) {
      SCOPED_TRACE(plataforma::Utf8(c.guardado.texto) + " default " + (defecto ? "true" : "false"));
      EXPECT_EQ(almacen.LeerBooleano(u"", u"Activo", defecto), c.esperado.value_or(defecto));
    }
  }
  EXPECT_TRUE(almacen.LeerBooleano(u"", u"Falta", true));

  almacen.EscribirBooleano(u"Main", u"Max", true);
  EXPECT_EQ(AbrirExistente(u"Software\\korvex\\Cambiolo\\Main")->LeerTexto(u"Max"), u"TRUE");
  almacen.EscribirBooleano(u"Main", u"Max", false);
  // The default is the opposite of what was written, so a read that fell back on it would show.
  EXPECT_FALSE(almacen.LeerBooleano(u"Main", u"Max", true));
}

}  // namespace
