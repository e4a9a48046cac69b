// A fresh set of user folders for one test: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR point into a new temporary folder, and the proxy variables are unset;
// the folder is removed and the variables put back when the object goes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

class EntornoTemporal {
 public:
  EntornoTemporal();
  ~EntornoTemporal();
  EntornoTemporal(const EntornoTemporal&) = delete;
  EntornoTemporal& operator=(const EntornoTemporal&) = delete;

  const std::filesystem::path& Raiz() const { return raiz_; }
  std::filesystem::path Home() const { return raiz_ / "home"; }
  std::filesystem::path Datos() const { return raiz_ / "data"; }       // XDG_DATA_HOME
  std::filesystem::path Config() const { return raiz_ / "config"; }    // XDG_CONFIG_HOME
  std::filesystem::path Runtime() const { return raiz_ / "runtime"; }  // XDG_RUNTIME_DIR

  // Sets a variable for the life of this object.
  void Fijar(const std::string& nombre, const std::optional<std::string>& valor);

 private:
  std::filesystem::path raiz_;
  std::map<std::string, std::optional<std::string>> previos_;
};

// Whole file as bytes ("" when missing) and writing one, for fixtures.
std::string LeerTodo(const std::filesystem::path& ruta);
void EscribirTodo(const std::filesystem::path& ruta, const std::string& bytes);
