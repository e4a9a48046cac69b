// The settings file's edit: writing one key and reading it back gives the value
// written, every other key reads as before, and no other line changes.
#include <string>
#include <utility>
#include <vector>

#include "comprobar.h"
#include "plataforma/perfil.h"

namespace {

std::string_view Recortar(std::string_view s) {
  const auto i = s.find_first_not_of(" \t");
  if (i == std::string_view::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

bool Contiene(std::string_view s, std::string_view caracteres) {
  return s.find_first_of(caracteres) != std::string_view::npos;
}

bool IgualSinCaso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto m = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (m(a[i]) != m(b[i])) return false;
  }
  return true;
}

// Names a line can hold: what the writer is given by its callers (section and key
// names and values of one line, without blanks at their ends).
bool Escribible(std::string_view seccion, std::string_view clave, std::string_view valor) {
  using namespace std::string_view_literals;
  if (Contiene(seccion, "\r\n]"sv) || Recortar(seccion) != seccion) return false;
  if (Contiene(clave, "\r\n="sv) || Recortar(clave) != clave) return false;
  if (!clave.empty() && (clave[0] == ';' || clave[0] == '#' || clave[0] == '[')) return false;
  return !Contiene(valor, "\r\n"sv) && Recortar(valor) == valor;
}

// Every (section, key) pair that the text seems to hold, to ask the reader about.
std::vector<std::pair<std::string, std::string>> Pares(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> r;
  std::string seccion;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = s.size();
    const std::string_view linea = Recortar(s.substr(i, j - i));
    if (!linea.empty() && linea[0] == '[' && linea.find(']') != std::string_view::npos) {
      seccion = std::string(Recortar(linea.substr(1, linea.find(']') - 1)));
    } else if (auto igual = linea.find('='); igual != std::string_view::npos) {
      r.emplace_back(seccion, std::string(Recortar(linea.substr(0, igual))));
    }
    i = j + 1;
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  Campos campos(datos, largo);
  const std::string_view seccion = campos.Siguiente();
  const std::string_view clave = campos.Siguiente();
  const std::string_view valor = campos.Siguiente();
  const std::string_view antes = campos.Resto();
  if (!Escribible(seccion, clave, valor)) return 0;

  const std::string despues = plataforma::EditarPerfil(antes, seccion, clave, valor);
  COMPROBAR(plataforma::BuscarEnPerfil(despues, seccion, clave) == std::string(valor));
  // Writing the same value again changes nothing.
  COMPROBAR(plataforma::EditarPerfil(despues, seccion, clave, valor) == despues);

  for (const auto& [s, k] : Pares(antes)) {
    if (IgualSinCaso(s, seccion) && IgualSinCaso(k, clave)) continue;
    COMPROBAR(plataforma::BuscarEnPerfil(antes, s, k) == plataforma::BuscarEnPerfil(despues, s, k));
  }

  // Only one line of the old text may differ: whatever lies between the common start
  // and the common end holds no line break. A file with a UTF-16 mark is compared in
  // its two-byte characters, in the mark's order.
  const bool le = antes.starts_with("\xFF\xFE"), be = antes.starts_with("\xFE\xFF");
  const size_t paso = le || be ? 2 : 1;
  const auto unidad = [&](std::string_view s, size_t i) -> uint32_t {
    if (paso == 1) return static_cast<unsigned char>(s[i]);
    const uint32_t a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return le ? a | b << 8 : a << 8 | b;
  };
  const size_t enAntes = antes.size() / paso, enDespues = despues.size() / paso;
  size_t inicio = 0;
  while (inicio < enAntes && inicio < enDespues &&
         unidad(antes, inicio * paso) == unidad(despues, inicio * paso))
    ++inicio;
  size_t fin = 0;
  while (fin < enAntes - inicio && fin < enDespues - inicio &&
         unidad(antes, (enAntes - 1 - fin) * paso) == unidad(despues, (enDespues - 1 - fin) * paso))
    ++fin;
  for (size_t i = inicio; i < enAntes - fin; ++i)
    COMPROBAR(unidad(antes, i * paso) != '\r' && unidad(antes, i * paso) != '\n');
  return 0;
}
