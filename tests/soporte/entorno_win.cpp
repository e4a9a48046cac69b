// On Windows the user's folders come from the registry, not from variables: the local
// application-data folder is the "Local AppData" shell folder of the current user,
// which SHGetFolderPathW reads. The tests run in a Wine prefix of the build folder,
// but what they change is put back all the same, so that they can run on a real
// account too: the program's own keys, the regional settings and the shell folder are
// copied aside at the start and restored at the end.
#include <windows.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "entorno.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kKorvex[] = L"Software\\korvex";
constexpr wchar_t kInternacional[] = L"Control Panel\\International";
constexpr wchar_t kCarpetasShell[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// The older key, which the system fills in with each folder it has looked up.
constexpr wchar_t kCarpetasShellResueltas[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kLocalAppData[] = L"Local AppData";
constexpr wchar_t kRespaldos[] = L"Software\\CambioloPruebas";

// The settings the program writes or reads, in the order they are put back: the time
// format before the time separator, since the system rewrites one from the other.
constexpr LCTYPE kAjustes[] = {LOCALE_SDECIMAL,        LOCALE_STHOUSAND, LOCALE_SMONDECIMALSEP,
                               LOCALE_SMONTHOUSANDSEP, LOCALE_SLIST,     LOCALE_SDATE,
                               LOCALE_STIMEFORMAT,     LOCALE_STIME};

void Comprobar(LSTATUS r, const char* que) {
  if (r != ERROR_SUCCESS)
    throw std::runtime_error(std::string(que) + ": error " + std::to_string(r));
}

HKEY Crear(const std::wstring& ruta) {
  HKEY h = nullptr;
  Comprobar(::RegCreateKeyExW(HKEY_CURRENT_USER, ruta.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
            "RegCreateKeyExW");
  return h;
}

bool Existe(const std::wstring& ruta) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, ruta.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(h);
  return true;
}

// Copies a key with everything below it; nothing when the source is missing.
void Copiar(const std::wstring& de, const std::wstring& a) {
  HKEY origen = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, de.c_str(), 0, KEY_READ, &origen) != ERROR_SUCCESS) return;
  HKEY destino = Crear(a);
  const LSTATUS r = ::RegCopyTreeW(origen, nullptr, destino);
  ::RegCloseKey(origen);
  ::RegCloseKey(destino);
  Comprobar(r, "RegCopyTreeW");
}

std::vector<std::wstring> NombresDeValores(const std::wstring& ruta) {
  std::vector<std::wstring> r;
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, ruta.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return r;
  wchar_t nombre[16384];
  for (DWORD i = 0;; ++i) {
    DWORD largo = static_cast<DWORD>(std::size(nombre));
    if (::RegEnumValueW(h, i, nombre, &largo, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    r.emplace_back(nombre, largo);
  }
  ::RegCloseKey(h);
  return r;
}

std::wstring Leer(const std::wstring& ruta, const std::wstring& nombre) {
  wchar_t buf[1024] = {};
  DWORD largo = sizeof buf;
  ::RegGetValueW(HKEY_CURRENT_USER, ruta.c_str(), nombre.c_str(), RRF_RT_REG_SZ, nullptr, buf,
                 &largo);
  return buf;
}

std::wstring Ajuste(LCTYPE tipo, DWORD opciones = 0) {
  wchar_t buf[128] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, tipo | opciones, buf, static_cast<int>(std::size(buf)));
  return buf;
}

// Through the system's call, which also keeps its own copies of the settings current.
void PonerAjustes(const std::vector<std::wstring>& valores) {
  for (size_t i = 0; i < std::size(kAjustes); ++i)
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, kAjustes[i], valores[i].c_str());
}

std::vector<std::wstring> AjustesDelLocale() {
  std::vector<std::wstring> r;
  for (LCTYPE t : kAjustes) r.push_back(Ajuste(t, LOCALE_NOUSEROVERRIDE));
  return r;
}

std::wstring Ancho(const fs::path& ruta) {
  return ruta.wstring();
}

}  // namespace

EntornoTemporal::EntornoTemporal() {
  std::mt19937_64 azar{std::random_device{}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId()};
  for (int intento = 0; raiz_.empty(); ++intento) {
    if (intento == 100) throw std::runtime_error("no temporary folder");
    const fs::path candidato =
        fs::temp_directory_path() / ("cambiolo-prueba-" + std::to_string(azar() % 1000000000));
    if (fs::create_directory(candidato)) raiz_ = candidato;
  }
  for (auto* sub : {"home", "data", "config", "runtime"}) fs::create_directories(raiz_ / sub);

  // What is set aside: the program's keys, the regional settings as stored, and the
  // shell folder's value as it is spelled (often with %USERPROFILE% in it).
  const std::wstring respaldo = std::wstring(kRespaldos) + L"\\" +
                                std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(azar() % 1000000);
  respaldo_.assign(respaldo.begin(), respaldo.end());
  ::RegCloseKey(Crear(respaldo));
  Copiar(kKorvex, respaldo + L"\\korvex");
  Copiar(kInternacional, respaldo + L"\\International");
  Copiar(kCarpetasShell, respaldo + L"\\Shell");
  Copiar(kCarpetasShellResueltas, respaldo + L"\\ShellResueltas");
  HKEY ajustes = Crear(respaldo + L"\\Ajustes");
  for (LCTYPE t : kAjustes) {
    const std::wstring valor = Ajuste(t);
    ::RegSetValueExW(ajustes, std::to_wstring(t).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(valor.c_str()),
                     static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  }
  ::RegCloseKey(ajustes);

  // A user who has never run the program: no keys of its own, the locale's own
  // regional settings, and a local application-data folder of the test's.
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKorvex);
  PonerAjustes(AjustesDelLocale());
  const std::wstring datos = Ancho(Datos());
  HKEY shell = Crear(kCarpetasShell);
  ::RegSetValueExW(shell, kLocalAppData, 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(datos.c_str()),
                   static_cast<DWORD>((datos.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(shell);
  // As on Linux: no proxy of the machine's own between a test and its loopback server.
  for (auto* variable : {"https_proxy", "HTTPS_PROXY", "http_proxy", "no_proxy", "NO_PROXY"})
    Fijar(variable, std::nullopt);
}

EntornoTemporal::~EntornoTemporal() {
  for (const auto& [nombre, valor] : previos_)
    ::_putenv_s(nombre.c_str(), valor ? valor->c_str() : "");

  const std::wstring respaldo(respaldo_.begin(), respaldo_.end());
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKorvex);
  Copiar(respaldo + L"\\korvex", kKorvex);

  // The settings the program uses go back through the system's call, which also keeps
  // its own copies current; then the key becomes value for value what it was,
  // including the values the system derived meanwhile.
  std::vector<std::wstring> ajustes;
  for (LCTYPE t : kAjustes) ajustes.push_back(Leer(respaldo + L"\\Ajustes", std::to_wstring(t)));
  PonerAjustes(ajustes);
  const std::wstring copia = respaldo + L"\\International";
  if (Existe(copia)) {
    const std::vector<std::wstring> antes = NombresDeValores(copia);
    for (const std::wstring& nombre : NombresDeValores(kInternacional)) {
      bool estaba = false;
      for (const auto& n : antes) estaba = estaba || ::lstrcmpiW(n.c_str(), nombre.c_str()) == 0;
      if (!estaba) ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kInternacional, nombre.c_str());
    }
    Copiar(copia, kInternacional);
  }

  // The shell folder's values as they were, or none.
  for (const auto& [clave, copia] :
       {std::pair{kCarpetasShell, respaldo + L"\\Shell"},
        std::pair{kCarpetasShellResueltas, respaldo + L"\\ShellResueltas"}}) {
    std::vector<BYTE> dato(65536);
    DWORD tipo = 0, largo = static_cast<DWORD>(dato.size());
    HKEY shell = Crear(clave);
    if (::RegGetValueW(HKEY_CURRENT_USER, copia.c_str(), kLocalAppData, RRF_RT_ANY | RRF_NOEXPAND,
                       &tipo, dato.data(), &largo) == ERROR_SUCCESS)
      ::RegSetValueExW(shell, kLocalAppData, 0, tipo, dato.data(), largo);
    else
      ::RegDeleteValueW(shell, kLocalAppData);
    ::RegCloseKey(shell);
  }
  ::RegDeleteTreeW(HKEY_CURRENT_USER, respaldo.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kRespaldos);  // only when no other run's is left

  std::error_code ec;
  // Tests may leave read-only files behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(raiz_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(raiz_, ec);
}

void EntornoTemporal::Fijar(const std::string& nombre, const std::optional<std::string>& valor) {
  if (!previos_.count(nombre)) {
    const char* v = std::getenv(nombre.c_str());
    previos_[nombre] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  // An empty value removes the variable, here as in the system's environment.
  ::_putenv_s(nombre.c_str(), valor ? valor->c_str() : "");
}
