// The fixtures' file helpers, the same on every system.
#include <fstream>
#include <sstream>

#include "entorno.h"

namespace fs = std::filesystem;

std::string LeerTodo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void EscribirTodo(const fs::path& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << bytes;
}
