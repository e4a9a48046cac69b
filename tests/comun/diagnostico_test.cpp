/*
 * Checks that the diagnostic switch is on only while the text value Status2 under Software\korvex,
 * put in upper case, equals the code from CodigoDiagnostico. The registry tests first build an
 * EntornoTemporal, and only then open the key, write through it and ask DiagnosticoActivo.
 * Alternado and Minusculas give spellings of the code that must still match. The last test tries
 * DesplazarAbajo, the shift in 16 bits, without any registry.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "comun/Diagnostico_u.h"
#include "comun/Funcion_u.h"
#include "entorno.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

using comun::CodigoDiagnostico;
using comun::DesplazarAbajo;
using comun::DiagnosticoActivo;

using plataforma::ClaveRegistro;
using plataforma::Colmena;

namespace {

// Opens the key with the create flag set, so a fresh environment needs no earlier query. The throw
// keeps an empty result from being dereferenced.
ClaveRegistro ClaveKorvex() {
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"\\Software\\korvex", true);
  if (!clave) throw std::runtime_error("vendor key not created");
  return *clave;
}

// The code with every other letter in lower case.
std::u16string Alternado(std::u16string texto) {
  // Only even positions change: "ABCD" becomes "aBcD", and a digit or sign at such a position
  // stays as it is.
  for (size_t i = 0; i < texto.size(); i += 2)
    if (texto[i] >= u'A' && texto[i] <= u'Z') texto[i] = static_cast<char16_t>(texto[i] + 32);
  return texto;
}

std::u16string Minusculas(std::u16string texto) {
  for (auto& c : texto)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return texto;
}

TEST(Diagnostico, ElCodigoTieneTreintaYOchoCaracteresSinMinusculas) {
  const std::u16string codigo = CodigoDiagnostico();
  EXPECT_EQ(codigo.size(), 38u);
  EXPECT_EQ(plataforma::MayusculasAscii(codigo), codigo) << "a lower-case code could never match";
}

TEST(Diagnostico, SinClaveLaCreaYEstaApagado) {
  EntornoTemporal entorno;
  EXPECT_FALSE(DiagnosticoActivo());
  // Opened with the create flag off, so the key can only be there because the query made it;
  // Status2 itself must still be absent.
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex", false);
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->Leer(u"Status2"), std::nullopt);
}

TEST(Diagnostico, ComparaElValorEnMayusculasConElCodigo) {
  EntornoTemporal entorno;
  const std::u16string codigo = CodigoDiagnostico();
  struct Caso {
    const char* que;
    std::u16string valor;
    plataforma::TipoValor tipo;
    bool activo;
  };
  using plataforma::TipoValor;
  // Length counts, but a zero unit ends the text before it is compared, so what follows it does no
  // harm. The shift by -1 in the last row raises each unit by one, "A" to "B".
  const std::vector<Caso> casos = {
      {"empty", u"", TipoValor::Texto, false},
      {"exact", codigo, TipoValor::Texto, true},
      {"lower case", Minusculas(codigo), TipoValor::Texto, true},
      {"mixed case", Alternado(codigo), TipoValor::Texto, true},
      {"unexpanded REG_EXPAND_SZ", codigo, TipoValor::TextoExpandible, true},
      {"up to the first zero", codigo + u'\0' + u"resto", TipoValor::Texto, true},
      {"a blank more", codigo + u" ", TipoValor::Texto, false},
      {"a character more", codigo + u"0", TipoValor::Texto, false},
      {"a character less", codigo.substr(1), TipoValor::Texto, false},
      {"still shifted", DesplazarAbajo(codigo, -1), TipoValor::Texto, false},
  };
  auto clave = ClaveKorvex();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    plataforma::ValorRegistro v;
    v.tipo = c.tipo;
    v.texto = c.valor;
    // Each round writes over the same value, type included, so a result can't come from the row
    // before.
    clave.Escribir(u"Status2", v);
    EXPECT_EQ(DiagnosticoActivo(), c.activo);
  }

  // Read afresh at every query: removing the value turns the capture off at once.
  clave.EscribirTexto(u"Status2", codigo);
  EXPECT_TRUE(DiagnosticoActivo());
  EXPECT_TRUE(clave.Borrar(u"Status2"));
  EXPECT_FALSE(DiagnosticoActivo());
}

TEST(Diagnostico, UnValorNumericoDaElErrorDeTipo) {
  EntornoTemporal entorno;
  plataforma::ValorRegistro numero;
  numero.tipo = plataforma::TipoValor::Dword;
  numero.numero = 1;
  // Written as "status2" while the error names 'Status2': value names match whatever their case,
  // and the message carries the query's own spelling.
  ClaveKorvex().Escribir(u"status2", numero);
  try {
    DiagnosticoActivo();
    ADD_FAILURE() << "a number in Status2 must fail the query";
  } catch (const plataforma::ErrorRegistro& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'Status2'");
  }
}

TEST(DesplazarAbajo, RestaConVueltaEnDieciseisBits) {
  struct Caso {
    std::u16string texto;
    int32_t cantidad;
    std::u16string esperado;
  };
  // The amount counts modulo 65536: 65537 acts as 1 and turns "B" into "A". The largest int32_t,
  // 2147483647, is one short of a multiple of 65536, so it acts as -1 and "Z" goes up by one.
  const std::vector<Caso> casos = {
      {u"", 5, u""},
      {u"BCD", 1, u"ABC"},
      {u"ABC", 0, u"ABC"},
      {u"A", -1, u"B"},
      {std::u16string(1, u'\x0001'), 2, std::u16string(1, u'\xFFFF')},
      {std::u16string(1, u'\0'), 1, std::u16string(1, u'\xFFFF')},
      {std::u16string(1, u'\xFFFF'), -1, std::u16string(1, u'\0')},
      {u"B", 65537, u"A"},
      {u"Z", std::numeric_limits<int32_t>::min(), u"Z"},  // 2^31 is a multiple of 65536
      {u"Z", std::numeric_limits<int32_t>::max(), std::u16string(1, u'Z' + 1)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(plataforma::Utf8(c.texto) + " - " + std::to_string(c.cantidad));
    EXPECT_EQ(DesplazarAbajo(c.texto, c.cantidad), c.esperado);
  }
}

}  // namespace
