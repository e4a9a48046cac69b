#include "plataforma/perfil.h"

#include <vector>

#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

template <typename C>
using Vista = std::basic_string_view<C>;
template <typename C>
using Cadena = std::basic_string<C>;

struct Linea {
  size_t inicio;  // first unit of the line
  size_t fin;     // one past its last unit, line break excluded
  size_t siguiente;
};

template <typename C>
std::vector<Linea> Lineas(Vista<C> s) {
  std::vector<Linea> r;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && s[j] != C('\n') && s[j] != C('\r')) ++j;
    size_t k = j;
    if (k < s.size() && s[k] == C('\r')) ++k;
    if (k < s.size() && s[k] == C('\n') && (k == j || s[k - 1] == C('\r'))) ++k;
    r.push_back({i, j, k});
    i = k;
  }
  return r;
}

// Names compare as the profile service compares them: A to Z without regard to case.
template <typename C>
bool IgualSinCaso(Vista<C> a, Vista<C> b) {
  if (a.size() != b.size()) return false;
  const auto m = [](C c) { return c >= C('a') && c <= C('z') ? static_cast<C>(c - 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (m(a[i]) != m(b[i])) return false;
  return true;
}

// The section name of a "[name]" line, or nothing.
template <typename C>
std::optional<Vista<C>> Seccion(Vista<C> linea) {
  linea = Recortar(linea);
  if (linea.size() < 2 || linea.front() != C('[')) return std::nullopt;
  auto cierre = linea.find(C(']'));
  if (cierre == Vista<C>::npos) return std::nullopt;
  return Recortar(linea.substr(1, cierre - 1));
}

// The key of a "key=value" line and where its value starts, or nothing.
template <typename C>
std::optional<Vista<C>> Clave(Vista<C> linea, size_t* valor = nullptr) {
  auto igual = linea.find(C('='));
  if (igual == Vista<C>::npos) return std::nullopt;
  auto t = Recortar(linea);
  if (!t.empty() && (t.front() == C(';') || t.front() == C('#'))) return std::nullopt;
  if (valor) *valor = igual + 1;
  return Recortar(linea.substr(0, igual));
}

// The values of `clave` in every section named `seccion`, in file order; the first
// `maximo` of them.
template <typename C>
std::vector<Cadena<C>> BuscarTodos(Vista<C> s, Vista<C> seccion, Vista<C> clave, size_t maximo) {
  std::vector<Cadena<C>> r;
  bool dentro = false;
  for (const auto& l : Lineas(s)) {
    if (r.size() >= maximo) break;
    Vista<C> linea = s.substr(l.inicio, l.fin - l.inicio);
    if (auto sec = Seccion(linea)) {
      dentro = IgualSinCaso(*sec, seccion);
      continue;
    }
    size_t v = 0;
    if (dentro)
      if (auto k = Clave(linea, &v); k && IgualSinCaso(*k, clave))
        r.emplace_back(Recortar(linea.substr(v)));
  }
  return r;
}

template <typename C>
std::optional<Cadena<C>> Buscar(Vista<C> s, Vista<C> seccion, Vista<C> clave) {
  auto r = BuscarTodos(s, seccion, clave, 1);
  if (r.empty()) return std::nullopt;
  return std::move(r.front());
}

template <typename C>
Cadena<C> Editar(Vista<C> s, Vista<C> seccion, Vista<C> clave, Vista<C> valor) {
  // New lines follow the file's own breaks; a new file gets CR LF, as on Windows.
  const Cadena<C> crlf{C('\r'), C('\n')};
  const bool soloLf = s.find(C('\n')) != Vista<C>::npos && s.find(crlf) == Vista<C>::npos;
  const Cadena<C> salto = soloLf ? Cadena<C>(1, C('\n')) : crlf;
  const Cadena<C> nueva = Cadena<C>(clave) + C('=') + Cadena<C>(valor);
  const auto sinSalto = [](const Cadena<C>& r) {
    return !r.empty() && r.back() != C('\n') && r.back() != C('\r');
  };

  bool dentro = false;
  std::optional<size_t> finSeccion;  // where a new key of the section goes
  for (const auto& l : Lineas(s)) {
    Vista<C> linea = s.substr(l.inicio, l.fin - l.inicio);
    if (auto sec = Seccion(linea)) {
      if (dentro) break;
      dentro = IgualSinCaso(*sec, seccion);
      if (dentro) finSeccion = l.siguiente;
      continue;
    }
    if (!dentro) continue;
    if (auto k = Clave(linea); k && IgualSinCaso(*k, clave))
      return Cadena<C>(s.substr(0, l.inicio)) + nueva + Cadena<C>(s.substr(l.fin));
    if (!Recortar(linea).empty()) finSeccion = l.siguiente;
  }
  Cadena<C> r(s);
  if (finSeccion) {
    const size_t pos = *finSeccion;
    // The section's last line may be the file's last, without a break.
    r.insert(pos, pos == r.size() && sinSalto(r) ? salto + nueva : nueva + salto);
    return r;
  }
  if (sinSalto(r)) r += salto;
  r += C('[') + Cadena<C>(seccion) + C(']') + salto + nueva + salto;
  return r;
}

// Editors that save UTF-8 often put a byte-order mark first. It belongs to no line: it
// is read past, and kept in front when the file is rewritten.
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
// Windows' Notepad saves "Unicode" as UTF-16 with its mark, little-endian ("Unicode")
// or big-endian ("Unicode big endian"). Such a file is read and rewritten as UTF-16
// with the same mark and order; its names and values are compared and converted as
// text, while the other files' bytes are the system's code page.
constexpr std::string_view kMarcaUtf16LE = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16BE = "\xFE\xFF";

struct TextoUtf16 {
  bool bigEndian;
  std::u16string texto;
  std::string resto;  // a last odd byte, which belongs to no character and is kept
};

std::string Invertido(std::string_view bytes) {
  std::string r(bytes);
  for (size_t i = 0; i + 1 < r.size(); i += 2) std::swap(r[i], r[i + 1]);
  return r;
}

std::optional<TextoUtf16> ComoUtf16(std::string_view s) {
  const bool le = s.starts_with(kMarcaUtf16LE), be = s.starts_with(kMarcaUtf16BE);
  if (!le && !be) return std::nullopt;
  s.remove_prefix(2);
  const std::string_view pares = s.substr(0, s.size() & ~size_t{1});
  return TextoUtf16{be, DesdeUtf16LE(be ? std::string_view(Invertido(pares)) : pares),
                    std::string(s.substr(pares.size()))};
}

std::string BytesUtf16(const TextoUtf16& t) {
  const std::string le = Utf16LE(t.texto);
  return std::string(t.bigEndian ? kMarcaUtf16BE : kMarcaUtf16LE) +
         (t.bigEndian ? Invertido(le) : le) + t.resto;
}

}  // namespace

std::optional<std::string> BuscarEnPerfil(std::string_view s, std::string_view seccion,
                                          std::string_view clave) {
  if (const auto u = ComoUtf16(s)) {
    const auto v = Buscar<char16_t>(u->texto, DesdeAnsi(seccion), DesdeAnsi(clave));
    if (!v) return std::nullopt;
    return AAnsi(*v);
  }
  if (s.starts_with(kMarcaUtf8)) s.remove_prefix(kMarcaUtf8.size());
  return Buscar<char>(s, seccion, clave);
}

std::vector<std::string> ValoresEnPerfil(std::string_view s, std::string_view seccion,
                                         std::string_view clave) {
  constexpr size_t kTodos = static_cast<size_t>(-1);
  std::vector<std::string> r;
  if (const auto u = ComoUtf16(s)) {
    for (const auto& v :
         BuscarTodos<char16_t>(u->texto, DesdeAnsi(seccion), DesdeAnsi(clave), kTodos))
      r.push_back(AAnsi(v));
    return r;
  }
  if (s.starts_with(kMarcaUtf8)) s.remove_prefix(kMarcaUtf8.size());
  return BuscarTodos<char>(s, seccion, clave, kTodos);
}

std::string EditarPerfil(std::string_view s, std::string_view seccion, std::string_view clave,
                         std::string_view valor) {
  if (auto u = ComoUtf16(s)) {
    u->texto = Editar<char16_t>(u->texto, DesdeAnsi(seccion), DesdeAnsi(clave), DesdeAnsi(valor));
    return BytesUtf16(*u);
  }
  if (!s.starts_with(kMarcaUtf8)) return Editar<char>(s, seccion, clave, valor);
  return std::string(kMarcaUtf8) + Editar<char>(s.substr(kMarcaUtf8.size()), seccion, clave, valor);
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
