// A fresh set of user folders for one test, in a new temporary folder removed when the
// object goes, a registry without the program's keys, and none of the user's session or
// proxy variables (kVariablesDelUsuario). On
// Linux HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into the folder
// (the emulated registry lives there too). On Windows the user's local application-data
// folder is Datos(), and the program's keys (Software\korvex, the regional settings)
// are set aside and put back when the object goes. Variables and keys are restored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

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
  std::u16string respaldo_;  // Windows: the key that holds what was set aside
};

// The variables that lead a program to the user's own desktop session or network: the
// display and its credentials, the Wayland socket, the session bus and the session
// manager, and the proxies. A program under test never gets the user's: its test gives
// it a private display or bus where it needs one.
inline constexpr const char* kVariablesDelUsuario[] = {
    "DISPLAY",         "XAUTHORITY",  "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
    "SESSION_MANAGER", "https_proxy", "HTTPS_PROXY",     "http_proxy",
    "HTTP_PROXY",      "all_proxy",   "ALL_PROXY",       "no_proxy",
    "NO_PROXY"};

// Every file and folder below `carpeta` with its size and time of last change: what a
// program that only reads must leave as it found it.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> FotoCarpeta(
    const std::filesystem::path& carpeta);

// Whole file as bytes ("" when missing) and writing one, for fixtures.
std::string LeerTodo(const std::filesystem::path& ruta);
void EscribirTodo(const std::filesystem::path& ruta, const std::string& bytes);
