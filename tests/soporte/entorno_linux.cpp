#include "entorno.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

EntornoTemporal::EntornoTemporal() {
  std::string plantilla = (fs::temp_directory_path() / "cambiolo-prueba-XXXXXX").string();
  if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp failed");
  raiz_ = plantilla;
  for (auto* sub : {"home", "data", "config", "runtime"}) fs::create_directories(raiz_ / sub);
  fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
  Fijar("HOME", Home().string());
  Fijar("XDG_DATA_HOME", Datos().string());
  Fijar("XDG_CONFIG_HOME", Config().string());
  Fijar("XDG_RUNTIME_DIR", Runtime().string());
  // The tests' servers listen on loopback: a proxy of the machine's own must not stand
  // between them and the program. Nor may anything a test runs reach the user's display
  // or session bus. Tests of the proxy, and tests with a private display or bus, set
  // these themselves.
  for (const char* variable : kVariablesDelUsuario) Fijar(variable, std::nullopt);
}

EntornoTemporal::~EntornoTemporal() {
  for (const auto& [nombre, valor] : previos_) {
    if (valor)
      ::setenv(nombre.c_str(), valor->c_str(), 1);
    else
      ::unsetenv(nombre.c_str());
  }
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(raiz_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(raiz_, ec);
}

void EntornoTemporal::Fijar(const std::string& nombre, const std::optional<std::string>& valor) {
  if (!previos_.count(nombre)) {
    const char* v = std::getenv(nombre.c_str());
    previos_[nombre] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  if (valor)
    ::setenv(nombre.c_str(), valor->c_str(), 1);
  else
    ::unsetenv(nombre.c_str());
}
