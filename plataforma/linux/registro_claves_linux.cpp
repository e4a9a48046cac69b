// The registry's keys on Linux, which has no registry: each hive is a text file in the
// format of registry exports (registro_formato.h) under the XDG configuration folder,
// so that it can be read and edited by hand. Every open reads the file afresh; every
// write re-reads it, changes one value and replaces the file atomically, holding the
// hive's lock from the read to the replace, so that changes made by another process or
// by hand in the meantime are kept.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/linux/descriptor.h"
#include "plataforma/linux/xdg.h"
#include "plataforma/registro.h"
#include "plataforma/registro_formato.h"
#include "plataforma/texto.h"

namespace plataforma {

// $XDG_CONFIG_HOME (else $HOME/.config) + "/korvex/registry/" + "HKEY_CURRENT_USER.reg"
// or "HKEY_USERS.DEFAULT.reg".
std::u16string RutaColmena(Colmena colmena) {
  const std::string base = CarpetaConfiguracionXdg();
  if (base.empty()) return u"";
  const char* archivo =
      colmena == Colmena::UsuarioActual ? "HKEY_CURRENT_USER.reg" : "HKEY_USERS.DEFAULT.reg";
  return DesdeUtf8(base + "/korvex/registry/" + archivo);
}

namespace {

// The lock that makes one change of a hive whole against other processes. A change
// reads the file, changes one value and replaces the file; another process's change
// made between that read and that replace would be undone. The lock lies on a file of
// its own beside the hive, <hive>.lock, because the hive itself is a new file after
// every write. A change takes milliseconds, so waiting for the other writer is short.
class CerrojoColmena {
 public:
  // Waits until this process holds the lock of that hive file, whose folder must
  // exist. Throws ErrorRegistro when the lock file cannot be opened or locked.
  explicit CerrojoColmena(const std::u16string& archivoColmena)
      : ruta_(Utf8(archivoColmena) + ".lock"), cerrojo_(ruta_, /*esperar=*/true) {
    if (cerrojo_.Resultado() != CerrojoArchivo::Estado::Tomado)
      throw ErrorRegistro("Cannot lock the registry file \"" + ruta_ + "\". " +
                          TextoErrno(cerrojo_.Error()));
  }

 private:
  std::string ruta_;
  CerrojoArchivo cerrojo_;
};

std::u16string NombreRaiz(Colmena colmena) {
  return colmena == Colmena::UsuarioActual ? u"HKEY_CURRENT_USER" : u"HKEY_USERS\\.DEFAULT";
}

// The key's section in the file is named by its full path, root included.
std::u16string RutaEnColmena(Colmena colmena, const std::u16string& ruta) {
  return ruta.empty() ? NombreRaiz(colmena) : NombreRaiz(colmena) + u"\\" + ruta;
}

// The last hive read or written, by file. A refresh asks the store several values,
// each through a fresh open; a large hive parsed anew for each would cost more than the
// refresh itself. The file is read again only when it is another version (another
// file, size or time of last change): every write by this program or another replaces
// it, and an edit by hand changes its time.
struct ColmenaLeida {
  VersionArchivo version;
  std::shared_ptr<const ContenidoColmena> contenido;
};
std::mutex g_mutexColmenas;
std::map<std::u16string, ColmenaLeida> g_colmenas;

void Recordar(const std::u16string& archivo, const VersionArchivo& version,
              std::shared_ptr<const ContenidoColmena> contenido) {
  std::lock_guard<std::mutex> l(g_mutexColmenas);
  g_colmenas[archivo] = {version, std::move(contenido)};
}

// The hive as stored; none when there is no file yet. Throws ErrorColmena when a file
// is there but cannot be read or understood: such a hive must never be replaced.
std::shared_ptr<const ContenidoColmena> LeerColmena(Colmena colmena) {
  const std::u16string archivo = RutaColmena(colmena);
  if (archivo.empty()) throw ErrorRegistro("No folder for the registry (HOME is not set)");
  if (!ExisteArchivo(archivo)) {
    if (ExisteCarpeta(archivo)) throw ErrorColmena(archivo, 0, u"", "a folder, not a file");
    return nullptr;
  }
  if (const std::optional<VersionArchivo> actual = VersionDeArchivo(archivo)) {
    std::lock_guard<std::mutex> l(g_mutexColmenas);
    const auto it = g_colmenas.find(archivo);
    if (it != g_colmenas.end() && it->second.version == *actual) return it->second.contenido;
  }
  ContenidoArchivo leido;
  try {
    leido = LeerVersion(archivo);
  } catch (const Error& e) {
    throw ErrorColmena(archivo, 0, u"", e.what());
  }
  std::shared_ptr<const ContenidoColmena> contenido;
  try {
    contenido = std::make_shared<const ContenidoColmena>(
        AnalizarColmena(std::string_view(leido.bytes.data(), leido.bytes.size())));
  } catch (const ErrorColmena& e) {
    throw ErrorColmena(archivo, e.Linea(), e.TextoLinea(), e.Motivo());
  }
  // A file that changed while it was read is read again next time.
  if (leido.version) Recordar(archivo, *leido.version, contenido);
  return contenido;
}

// The hive's folder, created when missing.
void AsegurarCarpeta(const std::u16string& archivo) {
  const size_t pos = archivo.rfind(kSeparador);
  if (pos == std::u16string::npos || CrearCarpetaYPadres(archivo.substr(0, pos)) != 0)
    throw ErrorRegistro("Cannot write the registry file \"" + Utf8(archivo) + "\"");
}

void GuardarColmena(Colmena colmena, const ContenidoColmena& contenido) {
  const std::u16string archivo = RutaColmena(colmena);
  const std::string texto = SerializarColmena(contenido);
  AsegurarCarpeta(archivo);
  VersionArchivo nueva;
  if (!ReemplazarArchivo(archivo, texto, &nueva))
    throw ErrorRegistro("Cannot write the registry file \"" + Utf8(archivo) + "\"");
  Recordar(archivo, nueva, std::make_shared<const ContenidoColmena>(contenido));
}

// One change made on the hive as it is now, so that changes made since this key was
// opened (by hand, by another process or another key object) are kept; the hive's
// lock keeps other processes' changes out until the change is written.
template <typename F>
auto Modificar(Colmena colmena, F&& cambio) {
  const std::u16string archivo = RutaColmena(colmena);
  if (archivo.empty()) throw ErrorRegistro("No folder for the registry (HOME is not set)");
  AsegurarCarpeta(archivo);
  CerrojoColmena cerrojo(archivo);
  const auto leida = LeerColmena(colmena);
  ContenidoColmena contenido = leida ? *leida : ContenidoColmena{};
  return cambio(contenido);
}

}  // namespace

std::optional<ClaveRegistro> ClaveRegistro::Abrir(Colmena colmena, std::u16string_view ruta,
                                                  bool crear) {
  try {
    std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
    if (!relativa) return std::nullopt;
    if (crear) return Crear(colmena, *relativa);
    const auto contenido = LeerColmena(colmena);
    // The hive's root key always exists, as it does on Windows.
    if (relativa->empty() || (contenido && contenido->Existe(RutaEnColmena(colmena, *relativa))))
      return ClaveRegistro(colmena, *relativa);
    return std::nullopt;
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

ClaveRegistro ClaveRegistro::Crear(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) throw ErrorRegistro("Malformed key path '" + Utf8(ruta) + "'");
  const std::u16string completa = RutaEnColmena(colmena, *relativa);
  // Most opens find the key there already; those neither write nor wait for the lock.
  const auto contenido = LeerColmena(colmena);
  if (relativa->empty() || (contenido && contenido->Existe(completa)))
    return ClaveRegistro(colmena, *relativa);
  Modificar(colmena, [&](ContenidoColmena& c) {
    if (c.Existe(completa)) return;
    c.Crear(completa);
    GuardarColmena(colmena, c);
  });
  return ClaveRegistro(colmena, *relativa);
}

std::vector<std::pair<std::u16string, ValorRegistro>> ValoresDeClave(Colmena colmena,
                                                                     std::u16string_view ruta) {
  std::vector<std::pair<std::u16string, ValorRegistro>> r;
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return r;
  const auto contenido = LeerColmena(colmena);
  if (!contenido) return r;
  if (const SeccionColmena* s = contenido->Buscar(RutaEnColmena(colmena, *relativa)))
    for (const auto& v : s->Valores()) r.emplace_back(v.nombre, v.valor);
  return r;
}

std::vector<std::u16string> SubclavesDe(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa) return {};
  const auto contenido = LeerColmena(colmena);
  if (!contenido) return {};
  return contenido->Subclaves(RutaEnColmena(colmena, *relativa));
}

bool BorrarClave(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRutaClave(ruta);
  if (!relativa || relativa->empty()) return false;
  const std::u16string completa = RutaEnColmena(colmena, *relativa);
  try {
    const auto leida = LeerColmena(colmena);
    if (!leida || !leida->Existe(completa)) return false;
    return Modificar(colmena, [&](ContenidoColmena& c) {
      if (!c.QuitarConDescendientes(completa)) return false;
      GuardarColmena(colmena, c);
      return true;
    });
  } catch (const ErrorRegistro&) {
    return false;
  }
}

std::optional<ValorRegistro> ClaveRegistro::Leer(std::u16string_view nombre) const {
  const auto contenido = LeerColmena(colmena_);
  if (!contenido) return std::nullopt;
  const SeccionColmena* seccion = contenido->Buscar(RutaEnColmena(colmena_, ruta_));
  if (!seccion) return std::nullopt;
  const ValorConNombre* v = seccion->Buscar(nombre);
  if (!v) return std::nullopt;
  return v->valor;
}

namespace {

// Whether the key already holds what the values would leave in it, names and order
// included: then writing them would only replace the file with the same bytes.
bool YaEstan(const ContenidoColmena* contenido, const std::u16string& seccion,
             const std::vector<std::pair<std::u16string, ValorRegistro>>& valores) {
  const SeccionColmena* s = contenido ? contenido->Buscar(seccion) : nullptr;
  if (!s) return false;
  SeccionColmena despues = *s;
  for (const auto& [nombre, valor] : valores) despues.Poner(nombre, valor);
  const auto& antes = s->Valores();
  const auto& ahora = despues.Valores();
  return std::equal(antes.begin(), antes.end(), ahora.begin(), ahora.end(),
                    [](const ValorConNombre& a, const ValorConNombre& b) {
                      return a.nombre == b.nombre && a.valor == b.valor;
                    });
}

}  // namespace

void ClaveRegistro::Escribir(std::u16string_view nombre, const ValorRegistro& valor) {
  EscribirVarios({{std::u16string(nombre), valor}});
}

// Each replace of a hive costs two flushes to disk and a rename, and a start or a close
// writes values that are nearly always there already: those cost one read of the hive
// (usually the one kept from the last read), without the lock.
void ClaveRegistro::EscribirVarios(
    const std::vector<std::pair<std::u16string, ValorRegistro>>& valores) {
  const std::u16string seccion = RutaEnColmena(colmena_, ruta_);
  if (YaEstan(LeerColmena(colmena_).get(), seccion, valores)) return;
  Modificar(colmena_, [&](ContenidoColmena& c) {
    if (YaEstan(&c, seccion, valores)) return;
    SeccionColmena& s = c.Crear(seccion);
    for (const auto& [nombre, valor] : valores) s.Poner(nombre, valor);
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
