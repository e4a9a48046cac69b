#include "perfil.h"

#include <vector>

#include "archivos.h"
#include "cadenas.h"
#include "errores.h"
#include "texto.h"

namespace plataforma {
namespace {

struct Linea {
  size_t inicio;  // first byte of the line
  size_t fin;     // one past its last byte, line break excluded
  size_t siguiente;
};

std::vector<Linea> Lineas(std::string_view s) {
  std::vector<Linea> r;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && s[j] != '\n' && s[j] != '\r') ++j;
    size_t k = j;
    if (k < s.size() && s[k] == '\r') ++k;
    if (k < s.size() && s[k] == '\n' && (k == j || s[k - 1] == '\r')) ++k;
    r.push_back({i, j, k});
    i = k;
  }
  return r;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> Seccion(std::string_view linea) {
  linea = Recortar(linea);
  if (linea.size() < 2 || linea.front() != '[') return std::nullopt;
  auto cierre = linea.find(']');
  if (cierre == std::string_view::npos) return std::nullopt;
  return Recortar(linea.substr(1, cierre - 1));
}

// The key of a "key=value" line and where its value starts, or nothing.
std::optional<std::string_view> Clave(std::string_view linea, size_t* valor = nullptr) {
  auto igual = linea.find('=');
  if (igual == std::string_view::npos) return std::nullopt;
  auto t = Recortar(linea);
  if (!t.empty() && (t.front() == ';' || t.front() == '#')) return std::nullopt;
  if (valor) *valor = igual + 1;
  return Recortar(linea.substr(0, igual));
}

// Editors that save UTF-8 often put a byte-order mark first. It belongs to no line: it
// is read past, and kept in front when the file is rewritten.
constexpr std::string_view kMarcaOrden = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::string> BuscarEnPerfil(std::string_view s, std::string_view seccion,
                                          std::string_view clave) {
  if (s.starts_with(kMarcaOrden)) s.remove_prefix(kMarcaOrden.size());
  bool dentro = false;
  for (const auto& l : Lineas(s)) {
    std::string_view linea = s.substr(l.inicio, l.fin - l.inicio);
    if (auto sec = Seccion(linea)) {
      dentro = IgualSinCasoAscii(*sec, seccion);
      continue;
    }
    size_t v = 0;
    if (dentro)
      if (auto k = Clave(linea, &v); k && IgualSinCasoAscii(*k, clave))
        return std::string(Recortar(linea.substr(v)));
  }
  return std::nullopt;
}

namespace {

std::string EditarSinMarca(std::string_view s, std::string_view seccion, std::string_view clave,
                           std::string_view valor) {
  // New lines follow the file's own breaks; a new file gets CR LF, as on Windows.
  const bool soloLf =
      s.find('\n') != std::string_view::npos && s.find("\r\n") == std::string_view::npos;
  const std::string salto = soloLf ? "\n" : "\r\n";
  const std::string nueva = std::string(clave) + "=" + std::string(valor);

  const auto lineas = Lineas(s);
  bool dentro = false;
  std::optional<size_t> finSeccion;  // where a new key of the section goes
  for (const auto& l : lineas) {
    std::string_view linea = s.substr(l.inicio, l.fin - l.inicio);
    if (auto sec = Seccion(linea)) {
      if (dentro) break;
      dentro = IgualSinCasoAscii(*sec, seccion);
      if (dentro) finSeccion = l.siguiente;
      continue;
    }
    if (!dentro) continue;
    if (auto k = Clave(linea); k && IgualSinCasoAscii(*k, clave)) {
      return std::string(s.substr(0, l.inicio)) + nueva + std::string(s.substr(l.fin));
    }
    if (!Recortar(linea).empty()) finSeccion = l.siguiente;
  }
  std::string r(s);
  if (finSeccion) {
    size_t pos = *finSeccion;
    std::string ins = nueva + salto;
    // The section's last line may be the file's last, without a break.
    if (pos == r.size() && !r.empty() && r.back() != '\n' && r.back() != '\r') ins = salto + nueva;
    r.insert(pos, ins);
    return r;
  }
  if (!r.empty() && r.back() != '\n' && r.back() != '\r') r += salto;
  r += "[" + std::string(seccion) + "]" + salto + nueva + salto;
  return r;
}

}  // namespace

std::string EditarPerfil(std::string_view s, std::string_view seccion, std::string_view clave,
                         std::string_view valor) {
  if (!s.starts_with(kMarcaOrden)) return EditarSinMarca(s, seccion, clave, valor);
  return std::string(kMarcaOrden) +
         EditarSinMarca(s.substr(kMarcaOrden.size()), seccion, clave, valor);
}

std::optional<std::string> LeerCadenaPerfil(const std::u16string& archivo, std::string_view seccion,
                                            std::string_view clave) {
  if (!ExisteArchivo(archivo)) return std::nullopt;
  try {
    return BuscarEnPerfil(LeerBytes(archivo), seccion, clave);
  } catch (const Error&) {
    return std::nullopt;
  }
}

int32_t LeerEnteroPerfil(const std::u16string& archivo, std::string_view seccion,
                         std::string_view clave, int32_t defecto) {
  auto v = LeerCadenaPerfil(archivo, seccion, clave);
  if (!v) return defecto;
  return EnteroEstricto(DesdeAnsi(*v)).value_or(defecto);
}

void EscribirCadenaPerfil(const std::u16string& archivo, std::string_view seccion,
                          std::string_view clave, std::string_view valor) {
  std::string actual;
  if (ExisteArchivo(archivo)) {
    try {
      actual = LeerBytes(archivo);
    } catch (const Error&) {
      // Rewriting a file we could not read would drop its other lines.
      throw ErrorPerfil("Unable to write to " + Utf8(archivo));
    }
  }
  if (!ReemplazarArchivo(archivo, EditarPerfil(actual, seccion, clave, valor)))
    throw ErrorPerfil("Unable to write to " + Utf8(archivo));
}

}  // namespace plataforma
