// The settings file's edit: writing one key and reading it back gives the value
// written, every other key reads as before, and no other line changes.
#include <string>
#include <utility>
#include <vector>

#include "comprobar.h"
#include "perfil.h"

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
  // and the common end holds no line break.
  size_t inicio = 0;
  while (inicio < antes.size() && inicio < despues.size() && antes[inicio] == despues[inicio])
    ++inicio;
  size_t fin = 0;
  while (fin < antes.size() - inicio && fin < despues.size() - inicio &&
         antes[antes.size() - 1 - fin] == despues[despues.size() - 1 - fin])
    ++fin;
  const std::string_view cambiado = antes.substr(inicio, antes.size() - inicio - fin);
  COMPROBAR(cambiado.find_first_of("\r\n") == std::string_view::npos);
  return 0;
}
