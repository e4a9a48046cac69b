// The registry's keys on Windows: the system's own registry. Each call opens the key,
// does its one thing and closes it again, so that a key object always sees the registry
// as it is now, as the hive files are read afresh on Linux. The system keeps each change
// whole against other processes, so no lock of our own is needed.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/colmena.h"
#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

// The system default's settings live under HKEY_USERS\.DEFAULT.
HKEY Raiz(Colmena colmena) {
  return colmena == Colmena::UsuarioActual ? HKEY_CURRENT_USER : HKEY_USERS;
}

std::u16string RutaBajoRaiz(Colmena colmena, const std::u16string& ruta) {
  if (colmena == Colmena::UsuarioActual) return ruta;
  return ruta.empty() ? std::u16string(u".DEFAULT") : u".DEFAULT\\" + ruta;
}

// An open key, closed when it goes.
class Llave {
 public:
  Llave() = default;
  ~Llave() {
    if (h_) ::RegCloseKey(h_);
  }
  Llave(const Llave&) = delete;
  Llave& operator=(const Llave&) = delete;
  HKEY* Direccion() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

LSTATUS AbrirLlave(Colmena colmena, const std::u16string& ruta, REGSAM acceso, Llave& llave) {
  return ::RegOpenKeyExW(Raiz(colmena), W(RutaBajoRaiz(colmena, ruta)), 0, acceso,
                         llave.Direccion());
}

// The system takes names up to their first zero character; such a name would reach
// another value.
std::u16string NombreValor(std::u16string_view nombre) {
  if (nombre.find(u'\0') != std::u16string_view::npos)
    throw ErrorRegistro("A value name cannot hold a zero character");
  return std::u16string(nombre);
}

// The data of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ values is the text's UTF-16 units
// in memory order, which on Windows is the core's own.
std::u16string TextoDeBytes(const std::string& datos) {
  std::u16string r(datos.size() / 2, u'\0');
  std::memcpy(r.data(), datos.data(), r.size() * 2);
  // Without the one zero character that ends a text value.
  if (!r.empty() && r.back() == u'\0') r.pop_back();
  return r;
}

std::string BytesDeTexto(std::u16string_view texto) {
  return std::string(reinterpret_cast<const char*>(texto.data()), texto.size() * 2);
}

ValorRegistro Valor(DWORD tipo, const std::string& datos) {
  ValorRegistro v;
  switch (tipo) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      v.tipo = tipo == REG_SZ ? TipoValor::Texto : TipoValor::TextoExpandible;
      v.texto = TextoDeBytes(datos);
      break;
    case REG_DWORD:
    case REG_QWORD:
      v.tipo = tipo == REG_DWORD ? TipoValor::Dword : TipoValor::Qword;
      for (size_t i = std::min<size_t>(datos.size(), tipo == REG_DWORD ? 4 : 8); i-- > 0;)
        v.numero = (v.numero << 8) | static_cast<unsigned char>(datos[i]);
      break;
    case REG_MULTI_SZ: {
      v.tipo = TipoValor::ListaTextos;
      v.lista = TextosDeLista(TextoDeBytes(datos + std::string(2, '\0')));
      break;
    }
    default:
      // REG_BINARY, and the types the program never writes (REG_NONE, big-endian
      // numbers, resource lists): their bytes as they are.
      v.tipo = TipoValor::Binario;
      v.binario = datos;
      break;
  }
  return v;
}

std::pair<DWORD, std::string> Datos(const ValorRegistro& v) {
  switch (v.tipo) {
    case TipoValor::Texto:
      return {REG_SZ, BytesDeTexto(v.texto + u'\0')};
    case TipoValor::TextoExpandible:
      return {REG_EXPAND_SZ, BytesDeTexto(v.texto + u'\0')};
    case TipoValor::Dword:
    case TipoValor::Qword: {
      const size_t ancho = v.tipo == TipoValor::Dword ? 4 : 8;
      std::string b;
      for (size_t i = 0; i < ancho; ++i) b += static_cast<char>(v.numero >> (8 * i));
      return {v.tipo == TipoValor::Dword ? REG_DWORD : REG_QWORD, b};
    }
    case TipoValor::Binario:
      return {REG_BINARY, v.binario};
    case TipoValor::ListaTextos: {
      std::u16string todo;
      for (const auto& t : v.lista) todo += t + u'\0';
      todo += u'\0';
      return {REG_MULTI_SZ, BytesDeTexto(todo)};
    }
  }
  return {REG_NONE, {}};
}

}  // namespace

// The hives are the system's own files, which it keeps open and announces changes of by
// itself (WM_SETTINGCHANGE, RegNotifyChangeKeyValue): there is no file to watch.
std::u16string RutaColmena(Colmena) {
  return u"";
}

std::optional<ClaveRegistro> ClaveRegistro::Abrir(Colmena colmena, std::u16string_view ruta,
                                                  bool crear) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return std::nullopt;
  if (crear) {
    try {
      return Crear(colmena, *relativa);
    } catch (const ErrorRegistro&) {
      return std::nullopt;
    }
  }
  Llave llave;
  if (AbrirLlave(colmena, *relativa, KEY_READ, llave) != ERROR_SUCCESS) return std::nullopt;
  return ClaveRegistro(colmena, *relativa);
}

ClaveRegistro ClaveRegistro::Crear(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) throw ErrorRegistro("Malformed key path '" + Utf8(ruta) + "'");
  // A key that is there is taken as it is, as on Linux: one the user may read but not
  // write (HKEY_USERS\.DEFAULT without an administrator) opens all the same.
  Llave llave;
  if (AbrirLlave(colmena, *relativa, KEY_READ, llave) == ERROR_SUCCESS)
    return ClaveRegistro(colmena, *relativa);
  const LSTATUS r =
      ::RegCreateKeyExW(Raiz(colmena), W(RutaBajoRaiz(colmena, *relativa)), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, llave.Direccion(), nullptr);
  if (r != ERROR_SUCCESS)
    throw ErrorRegistro("Cannot create the key " + Utf8(*relativa) + " (error " +
                        std::to_string(r) + ")");
  return ClaveRegistro(colmena, *relativa);
}

std::vector<std::pair<std::u16string, ValorRegistro>> ValoresDeClave(Colmena colmena,
                                                                     std::u16string_view ruta) {
  std::vector<std::pair<std::u16string, ValorRegistro>> r;
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return r;
  Llave llave;
  LSTATUS e = AbrirLlave(colmena, *relativa, KEY_QUERY_VALUE, llave);
  if (e == ERROR_FILE_NOT_FOUND) return r;
  if (e != ERROR_SUCCESS)
    throw ErrorRegistro("Cannot open the key " + Utf8(*relativa) + " (error " + std::to_string(e) +
                        ")");
  // Names are at most 16383 characters; the data's size is asked anew when a value
  // grew since the key's sizes were read.
  DWORD mayorDato = 0;
  ::RegQueryInfoKeyW(llave.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &mayorDato, nullptr, nullptr);
  std::wstring nombre(16384, L'\0');
  std::string datos(mayorDato, '\0');
  for (DWORD i = 0;;) {
    DWORD largoNombre = static_cast<DWORD>(nombre.size());
    DWORD tipo = 0;
    DWORD tamano = static_cast<DWORD>(datos.size());
    e = ::RegEnumValueW(llave.get(), i, nombre.data(), &largoNombre, nullptr, &tipo,
                        reinterpret_cast<BYTE*>(datos.data()), &tamano);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e == ERROR_MORE_DATA) {
      datos.assign(std::max<size_t>(tamano, datos.size() * 2 + 64), '\0');
      continue;
    }
    if (e != ERROR_SUCCESS)
      throw ErrorRegistro("Cannot read the values of " + Utf8(*relativa) + " (error " +
                          std::to_string(e) + ")");
    r.emplace_back(DesdeW(std::wstring_view(nombre.data(), largoNombre)),
                   Valor(tipo, datos.substr(0, tamano)));
    ++i;
  }
  return r;
}

std::vector<std::u16string> SubclavesDe(Colmena colmena, std::u16string_view ruta) {
  std::vector<std::u16string> r;
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return r;
  Llave llave;
  LSTATUS e = AbrirLlave(colmena, *relativa, KEY_ENUMERATE_SUB_KEYS, llave);
  if (e == ERROR_FILE_NOT_FOUND) return r;
  if (e != ERROR_SUCCESS)
    throw ErrorRegistro("Cannot open the key " + Utf8(*relativa) + " (error " + std::to_string(e) +
                        ")");
  // A key's name is at most 255 characters.
  std::wstring nombre(256, L'\0');
  for (DWORD i = 0;; ++i) {
    DWORD largo = static_cast<DWORD>(nombre.size());
    e = ::RegEnumKeyExW(llave.get(), i, nombre.data(), &largo, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e != ERROR_SUCCESS)
      throw ErrorRegistro("Cannot list the keys of " + Utf8(*relativa) + " (error " +
                          std::to_string(e) + ")");
    r.push_back(DesdeW(std::wstring_view(nombre.data(), largo)));
  }
  return r;
}

bool BorrarClave(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa || relativa->empty()) return false;
  // With a sub-key named, the tree goes with the key itself (RegDeleteKeyW alone
  // refuses a key that has keys below it).
  return ::RegDeleteTreeW(Raiz(colmena), W(RutaBajoRaiz(colmena, *relativa))) == ERROR_SUCCESS;
}

std::optional<ValorRegistro> ClaveRegistro::Leer(std::u16string_view nombre) const {
  const std::u16string n = NombreValor(nombre);
  Llave llave;
  LSTATUS r = AbrirLlave(colmena_, ruta_, KEY_QUERY_VALUE, llave);
  // A key removed since it was opened holds no values, as a section gone from a hive.
  if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (r != ERROR_SUCCESS)
    throw ErrorRegistro("Cannot open the key " + Utf8(ruta_) + " (error " + std::to_string(r) +
                        ")");
  // The value may grow between asking its size and reading it: ask again then.
  std::string datos;
  for (;;) {
    DWORD tipo = 0, tamano = 0;
    r = ::RegQueryValueExW(llave.get(), W(n), nullptr, &tipo, nullptr, &tamano);
    if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (r != ERROR_SUCCESS) break;
    datos.assign(tamano, '\0');
    r = ::RegQueryValueExW(llave.get(), W(n), nullptr, &tipo, reinterpret_cast<BYTE*>(datos.data()),
                           &tamano);
    if (r == ERROR_MORE_DATA) continue;
    if (r == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (r != ERROR_SUCCESS) break;
    datos.resize(tamano);
    return Valor(tipo, datos);
  }
  throw ErrorRegistro("Cannot read the value '" + Utf8(nombre) + "' (error " + std::to_string(r) +
                      ")");
}

void ClaveRegistro::Escribir(std::u16string_view nombre, const ValorRegistro& valor) {
  const std::u16string n = NombreValor(nombre);
  const auto [tipo, datos] = Datos(valor);
  // Created again when missing, as a write to a hive file brings back its section.
  Llave llave;
  LSTATUS r = ::RegCreateKeyExW(Raiz(colmena_), W(RutaBajoRaiz(colmena_, ruta_)), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, llave.Direccion(),
                                nullptr);
  if (r == ERROR_SUCCESS)
    r = ::RegSetValueExW(llave.get(), W(n), 0, tipo, reinterpret_cast<const BYTE*>(datos.data()),
                         static_cast<DWORD>(datos.size()));
  if (r != ERROR_SUCCESS)
    throw ErrorRegistro("Cannot write the value '" + Utf8(nombre) + "' of " + Utf8(ruta_) +
                        " (error " + std::to_string(r) + ")");
}

// The system's registry writes a value in place, with no file to replace: one call each.
void ClaveRegistro::EscribirVarios(
    const std::vector<std::pair<std::u16string, ValorRegistro>>& valores) {
  for (const auto& [nombre, valor] : valores) Escribir(nombre, valor);
}

bool ClaveRegistro::Borrar(std::u16string_view nombre) {
  if (nombre.find(u'\0') != std::u16string_view::npos) return false;
  Llave llave;
  if (AbrirLlave(colmena_, ruta_, KEY_SET_VALUE, llave) != ERROR_SUCCESS) return false;
  return ::RegDeleteValueW(llave.get(), W(std::u16string(nombre))) == ERROR_SUCCESS;
}

}  // namespace plataforma
