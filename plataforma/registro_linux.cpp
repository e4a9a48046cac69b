// The registry keys over hive files in the text format of registry exports.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "archivos.h"
#include "errores.h"
#include "registro.h"
#include "registro_formato.h"
#include "texto.h"

namespace plataforma {

std::u16string RutaColmena(Colmena colmena) {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return u"";
    base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    base += "/.config";
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  const char* archivo =
      colmena == Colmena::UsuarioActual ? "HKEY_CURRENT_USER.reg" : "HKEY_USERS.DEFAULT.reg";
  return DesdeUtf8(base + "/korvex/registry/" + archivo);
}

namespace {

std::u16string NombreRaiz(Colmena colmena) {
  return colmena == Colmena::UsuarioActual ? u"HKEY_CURRENT_USER" : u"HKEY_USERS\\.DEFAULT";
}

std::u16string RutaEnColmena(Colmena colmena, const std::u16string& ruta) {
  return ruta.empty() ? NombreRaiz(colmena) : NombreRaiz(colmena) + u"\\" + ruta;
}

// The hive as stored; nothing when there is no file yet. Throws ErrorRegistro when a
// file is there but cannot be read or understood: such a hive must never be replaced.
std::optional<ContenidoColmena> LeerColmena(Colmena colmena) {
  const std::u16string archivo = RutaColmena(colmena);
  if (archivo.empty()) throw ErrorRegistro("No folder for the registry (HOME is not set)");
  if (!ExisteArchivo(archivo)) {
    if (ExisteCarpeta(archivo))
      throw ErrorRegistro("The registry file \"" + Utf8(archivo) + "\" is a folder");
    return std::nullopt;
  }
  std::string bytes;
  try {
    bytes = LeerBytes(archivo);
  } catch (const Error& e) {
    throw ErrorRegistro(e.what());
  }
  try {
    return AnalizarColmena(bytes);
  } catch (const ErrorRegistro& e) {
    throw ErrorRegistro("\"" + Utf8(archivo) + "\": " + e.what());
  }
}

// Creates the folder and its missing parents.
bool CrearCarpetas(const std::u16string& carpeta) {
  if (carpeta.empty()) return false;
  if (ExisteCarpeta(carpeta)) return true;
  const size_t pos = carpeta.rfind(kSeparador);
  if (pos != std::u16string::npos && pos > 0 && !CrearCarpetas(carpeta.substr(0, pos)))
    return false;
  const int e = CrearCarpeta(carpeta);
  return e == 0 || (e == EEXIST && ExisteCarpeta(carpeta));
}

void GuardarColmena(Colmena colmena, const ContenidoColmena& contenido) {
  const std::u16string archivo = RutaColmena(colmena);
  const std::string texto = SerializarColmena(contenido);
  const size_t pos = archivo.rfind(kSeparador);
  if (pos == std::u16string::npos || !CrearCarpetas(archivo.substr(0, pos)) ||
      !ReemplazarArchivo(archivo, texto))
    throw ErrorRegistro("Cannot write the registry file \"" + Utf8(archivo) + "\"");
}

// One change made on the hive as it is now, so that changes made since this key was
// opened (by hand, by another process or another key object) are kept.
template <typename F>
auto Modificar(Colmena colmena, F&& cambio) {
  ContenidoColmena contenido = LeerColmena(colmena).value_or(ContenidoColmena{});
  return cambio(contenido);
}

}  // namespace

std::optional<ClaveRegistro> ClaveRegistro::Abrir(Colmena colmena, std::u16string_view ruta,
                                                  bool crear) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return std::nullopt;
  const std::u16string completa = RutaEnColmena(colmena, *relativa);
  try {
    std::optional<ContenidoColmena> contenido = LeerColmena(colmena);
    // The hive's root key always exists, as it does on Windows.
    if (relativa->empty() || (contenido && contenido->Existe(completa)))
      return ClaveRegistro(colmena, *relativa);
    if (!crear) return std::nullopt;
    ContenidoColmena nuevo = contenido.value_or(ContenidoColmena{});
    nuevo.Crear(completa);
    GuardarColmena(colmena, nuevo);
    return ClaveRegistro(colmena, *relativa);
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

std::optional<ValorRegistro> ClaveRegistro::Leer(std::u16string_view nombre) const {
  std::optional<ContenidoColmena> contenido = LeerColmena(colmena_);
  if (!contenido) return std::nullopt;
  const SeccionColmena* seccion = contenido->Buscar(RutaEnColmena(colmena_, ruta_));
  if (!seccion) return std::nullopt;
  const ValorConNombre* v = seccion->Buscar(nombre);
  if (!v) return std::nullopt;
  return v->valor;
}

void ClaveRegistro::Escribir(std::u16string_view nombre, const ValorRegistro& valor) {
  Modificar(colmena_, [&](ContenidoColmena& c) {
    c.Crear(RutaEnColmena(colmena_, ruta_)).Poner(nombre, valor);
    GuardarColmena(colmena_, c);
  });
}

bool ClaveRegistro::Borrar(std::u16string_view nombre) {
  try {
    return Modificar(colmena_, [&](ContenidoColmena& c) {
      SeccionColmena* s = c.Buscar(RutaEnColmena(colmena_, ruta_));
      if (!s || !s->Quitar(nombre)) return false;
      GuardarColmena(colmena_, c);
      return true;
    });
  } catch (const ErrorRegistro&) {
    return false;
  }
}

}  // namespace plataforma
