// The registry keys over the system's registry: the values are stored in the system's
// own types, so that other programs and the registry editor read them as Windows does.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "entorno.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"
#include "valores_registro.h"

using namespace plataforma;

namespace {

constexpr wchar_t kClave[] = L"Software\\korvex\\Tipos";

struct Crudo {
  DWORD tipo = REG_NONE;
  std::string bytes;
  bool operator==(const Crudo&) const = default;
};

// The value's type and bytes as stored (RegGetValueW would add a missing zero).
Crudo LeerCrudo(const wchar_t* nombre) {
  Crudo r;
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kClave, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return r;
  DWORD largo = 0;
  if (::RegQueryValueExW(h, nombre, nullptr, &r.tipo, nullptr, &largo) == ERROR_SUCCESS) {
    r.bytes.resize(largo);
    ::RegQueryValueExW(h, nombre, nullptr, &r.tipo, reinterpret_cast<BYTE*>(r.bytes.data()),
                       &largo);
  }
  ::RegCloseKey(h);
  return r;
}

// UTF-16LE bytes of a text, as the registry holds it.
std::string Utf16(std::u16string_view t) {
  return std::string(reinterpret_cast<const char*>(t.data()), t.size() * 2);
}

class RegistroWindows : public ::testing::Test {
 protected:
  ClaveRegistro Clave() {
    auto c = ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\korvex\\Tipos", true);
    if (!c) throw std::runtime_error("key not created");
    return *c;
  }
  EntornoTemporal entorno;
};

TEST_F(RegistroWindows, CadaTipoSeGuardaComoLoGuardaWindows) {
  struct Caso {
    const wchar_t* nombre;
    ValorRegistro valor;
    Crudo crudo;
  };
  const Caso casos[] = {
      {L"Texto", Texto(u"dólar"), {REG_SZ, Utf16(std::u16string(u"dólar\0", 6))}},
      {L"Expandible",
       Texto(u"%TEMP%", TipoValor::TextoExpandible),
       {REG_EXPAND_SZ, Utf16(std::u16string(u"%TEMP%\0", 7))}},
      {L"Dword", Numero(TipoValor::Dword, 0x01020304), {REG_DWORD, "\x04\x03\x02\x01"}},
      {L"Qword",
       Numero(TipoValor::Qword, 0x0102030405060708),
       {REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01"}},
      {L"Binario", Binario(std::string("\0\xFF", 2)), {REG_BINARY, std::string("\0\xFF", 2)}},
      {L"Lista", Lista({u"a", u"bc"}), {REG_MULTI_SZ, Utf16(std::u16string(u"a\0bc\0\0", 6))}},
      {L"", Texto(u"defecto"), {REG_SZ, Utf16(std::u16string(u"defecto\0", 8))}},
  };
  auto clave = Clave();
  for (const Caso& c : casos) {
    SCOPED_TRACE(Utf8(std::u16string(reinterpret_cast<const char16_t*>(c.nombre))));
    const std::u16string nombre(reinterpret_cast<const char16_t*>(c.nombre));
    clave.Escribir(nombre, c.valor);
    EXPECT_EQ(LeerCrudo(c.nombre), c.crudo);
    // And what another program stores there reads back as the same value.
    ASSERT_TRUE(clave.Borrar(nombre));
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kClave, c.nombre, c.crudo.tipo,
                                c.crudo.bytes.data(), static_cast<DWORD>(c.crudo.bytes.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(clave.Leer(nombre), c.valor);
  }
}

TEST_F(RegistroWindows, ValoresQueElProgramaNoEscribe) {
  auto clave = Clave();
  struct Caso {
    const wchar_t* nombre;
    Crudo crudo;
    ValorRegistro valor;
  };
  const Caso casos[] = {
      // A text stored without its ending zero, as some programs do.
      {L"SinCero", {REG_SZ, Utf16(u"abc")}, Texto(u"abc")},
      {L"Ninguno", {REG_NONE, "\x01\x02"}, Binario("\x01\x02")},
      {L"BigEndian",
       {REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\x05", 4)},
       Binario(std::string("\0\0\0\x05", 4))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(Utf8(std::u16string(reinterpret_cast<const char16_t*>(c.nombre))));
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kClave, c.nombre, c.crudo.tipo, c.crudo.bytes.data(),
                      static_cast<DWORD>(c.crudo.bytes.size()));
    EXPECT_EQ(clave.Leer(std::u16string(reinterpret_cast<const char16_t*>(c.nombre))), c.valor);
  }
  EXPECT_THROW(clave.LeerTexto(u"Ninguno"), ErrorRegistro);
}

TEST_F(RegistroWindows, UnaClaveBorradaSeVuelveACrearAlEscribir) {
  auto clave = Clave();
  clave.EscribirTexto(u"a", u"1");
  ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\korvex"), ERROR_SUCCESS);
  EXPECT_EQ(clave.Leer(u"a"), std::nullopt) << "a key gone holds no values";
  EXPECT_FALSE(clave.Borrar(u"a"));
  clave.EscribirTexto(u"a", u"2");
  EXPECT_EQ(clave.LeerTexto(u"a"), u"2");
  // A name the system would cut at its zero character is refused, not shortened.
  EXPECT_THROW(clave.EscribirTexto(std::u16string(u"a\0b", 3), u"3"), ErrorRegistro);
  EXPECT_EQ(clave.LeerTexto(u"a"), u"2");
}

TEST_F(RegistroWindows, LaColmenaPorDefectoEsLaDeHkeyUsers) {
  // Where Windows keeps the settings of new accounts and of the logon screen.
  HKEY h = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_USERS, L".DEFAULT\\Software\\CambioloPrueba", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(h, L"x", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"y"), 4);
  ::RegCloseKey(h);
  auto clave =
      ClaveRegistro::Abrir(Colmena::UsuariosPorDefecto, u"Software\\CambioloPrueba", false);
  ASSERT_TRUE(clave);
  EXPECT_EQ(clave->LeerTexto(u"x"), u"y");
  EXPECT_FALSE(ClaveRegistro::Abrir(Colmena::UsuarioActual, u"Software\\CambioloPrueba", false));
  ::RegDeleteTreeW(HKEY_USERS, L".DEFAULT\\Software\\CambioloPrueba");
}

}  // namespace
