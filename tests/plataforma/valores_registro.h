// Registry values of each type, and a fixture with fresh keys, for the registry tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entorno.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

namespace plataforma {

// How a failed comparison shows a value.
inline void PrintTo(const ValorRegistro& v, std::ostream* os) {
  *os << "{type " << static_cast<int>(v.tipo) << ", text \"" << Utf8(v.texto) << "\", number "
      << v.numero << ", " << v.binario.size() << " bytes, " << v.lista.size() << " texts}";
}

}  // namespace plataforma

inline plataforma::ValorRegistro Texto(std::u16string t,
                                       plataforma::TipoValor tipo = plataforma::TipoValor::Texto) {
  plataforma::ValorRegistro v;
  v.tipo = tipo;
  v.texto = std::move(t);
  return v;
}

inline plataforma::ValorRegistro Numero(plataforma::TipoValor tipo, uint64_t n) {
  plataforma::ValorRegistro v;
  v.tipo = tipo;
  v.numero = n;
  return v;
}

inline plataforma::ValorRegistro Binario(std::string b) {
  plataforma::ValorRegistro v;
  v.tipo = plataforma::TipoValor::Binario;
  v.binario = std::move(b);
  return v;
}

inline plataforma::ValorRegistro Lista(std::vector<std::u16string> l) {
  plataforma::ValorRegistro v;
  v.tipo = plataforma::TipoValor::ListaTextos;
  v.lista = std::move(l);
  return v;
}

// One value of each type, with the names and contents that a store must keep apart:
// quotes and backslashes, characters beyond Latin-1, line breaks and zero characters
// inside a text, the widest numbers, the default value (the empty name).
inline std::vector<std::pair<std::u16string, plataforma::ValorRegistro>> CasosDeCadaTipo() {
  using plataforma::TipoValor;
  std::string cienBytes;
  for (int i = 0; i < 100; ++i) cienBytes += static_cast<char>(i * 7);
  return {
      {u"Texto", Texto(u"comillas \" y barra \\ al final\\")},
      {u"Unicode", Texto(u"dólar € 😀")},
      {u"Lineas", Texto(std::u16string(u"uno\r\ndos\0tres", 13))},
      {u"Expandible", Texto(u"%HOME%\\korvex", TipoValor::TextoExpandible)},
      {u"Dword", Numero(TipoValor::Dword, 0xFFFFFFFF)},
      {u"Qword", Numero(TipoValor::Qword, 0x0102030405060708)},
      {u"Binario", Binario(cienBytes)},
      {u"Vacio", Binario("")},
      {u"Lista", Lista({u"uno", u"dos tres", u"ñ"})},
      {u"ListaVacia", Lista({})},
      {u"", Texto(u"valor por defecto")},
      {u"nombre \"raro\" \\ [x]", Numero(TipoValor::Dword, 26)},
  };
}

// A test over a registry without the program's keys.
class ClavesDePrueba : public ::testing::Test {
 protected:
  plataforma::ClaveRegistro Crear(std::u16string_view ruta) {
    auto c = plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual, ruta, true);
    if (!c) throw std::runtime_error("key not created");
    return *c;
  }
  std::optional<plataforma::ClaveRegistro> AbrirExistente(std::u16string_view ruta) {
    return plataforma::ClaveRegistro::Abrir(plataforma::Colmena::UsuarioActual, ruta, false);
  }

  EntornoTemporal entorno;
};
