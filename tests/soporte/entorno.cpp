// The fixtures' file helpers, the same on every system.
#include <fstream>
#include <sstream>

#include "entorno.h"

namespace fs = std::filesystem;

std::string LeerTodo(const fs::path& ruta) {
  // Binary mode keeps line endings as stored, so comparisons are byte for byte on Windows too.
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void EscribirTodo(const fs::path& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> FotoCarpeta(
    const std::filesystem::path& carpeta) {
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> r;
  std::error_code e;
  // With an error_code, a missing folder yields the end iterator, hence an empty map rather than
  // an exception.
  for (auto it = fs::recursive_directory_iterator(carpeta, e);
       it != fs::recursive_directory_iterator(); it.increment(e)) {
    // Folders are recorded with size 0, as file_size is not portable for them.
    r[it->path().string()] = {it->is_regular_file() ? it->file_size() : 0, it->last_write_time()};
  }
  return r;
}
