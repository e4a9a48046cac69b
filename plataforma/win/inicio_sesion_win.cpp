// The current user's Run key: Windows starts each of its values, a command line, when
// the user logs on. The value is named by the program's id and holds the program's
// path in quotes, so that a path with spaces is not read as a shorter program and its
// arguments.
#include <windows.h>

#include <string>

#include "plataforma/errores.h"
#include "plataforma/inicio_sesion.h"
#include "plataforma/texto.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

constexpr wchar_t kClaveRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Explorer's record of what the user allowed to start, one binary value per Run value
// of the same name; Task Manager's start-up tab and Settings write it, and Windows
// skips a Run value that it marks off.
constexpr wchar_t kClaveAprobados[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

class ClaveRun {
 public:
  explicit ClaveRun(REGSAM acceso) {
    r_ =
        RegCreateKeyExW(HKEY_CURRENT_USER, kClaveRun, 0, nullptr, 0, acceso, nullptr, &h_, nullptr);
  }
  ~ClaveRun() {
    if (r_ == ERROR_SUCCESS) RegCloseKey(h_);
  }
  ClaveRun(const ClaveRun&) = delete;
  ClaveRun& operator=(const ClaveRun&) = delete;
  LONG Resultado() const { return r_; }
  HKEY Manejador() const { return h_; }

 private:
  HKEY h_ = nullptr;
  LONG r_ = ERROR_INVALID_HANDLE;
};

[[noreturn]] void Fallo(const char* que, LONG codigo) {
  throw ErrorRegistro(std::string(que) + " HKEY_CURRENT_USER\\" + Utf8(DesdeW(kClaveRun)) +
                      " (error " + std::to_string(codigo) + ")");
}

}  // namespace

bool InicioSesionDisponible() {
  return true;
}

std::u16string UbicacionInicioSesion(const ProgramaInicio& programa) {
  return u"HKEY_CURRENT_USER\\" + DesdeW(kClaveRun) + u"\\" + programa.id;
}

bool IniciaConSesion(const ProgramaInicio& programa) {
  ClaveRun clave(KEY_QUERY_VALUE);
  if (clave.Resultado() != ERROR_SUCCESS) return false;
  return RegQueryValueExW(clave.Manejador(), W(programa.id), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

bool InicioApagadoEnElSistema(const ProgramaInicio& programa) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kClaveAprobados, 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
    return false;
  DWORD tipo = 0, tamano = 0;
  std::string datos;
  LONG r = RegQueryValueExW(h, W(programa.id), nullptr, &tipo, nullptr, &tamano);
  if (r == ERROR_SUCCESS && tipo == REG_BINARY && tamano > 0) {
    datos.resize(tamano);
    r = RegQueryValueExW(h, W(programa.id), nullptr, &tipo, reinterpret_cast<BYTE*>(datos.data()),
                         &tamano);
    datos.resize(r == ERROR_SUCCESS ? tamano : 0);
  }
  RegCloseKey(h);
  // Another type is no record Explorer wrote: nothing turned off.
  return tipo == REG_BINARY && AprobacionApagada(datos);
}

void FijarInicioConSesion(const ProgramaInicio& programa, bool iniciar) {
  ClaveRun clave(KEY_SET_VALUE | KEY_QUERY_VALUE);
  if (clave.Resultado() != ERROR_SUCCESS) Fallo("Cannot open", clave.Resultado());
  if (!iniciar) {
    const LONG r = RegDeleteValueW(clave.Manejador(), W(programa.id));
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) Fallo("Cannot remove a value of", r);
    return;
  }
  // A quote cannot be part of a Windows file name, so the quoted path reads back whole.
  const std::u16string linea = u"\"" + programa.ruta + u"\"";
  const LONG r = RegSetValueExW(clave.Manejador(), W(programa.id), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(linea.c_str()),
                                static_cast<DWORD>((linea.size() + 1) * sizeof(char16_t)));
  if (r != ERROR_SUCCESS) Fallo("Cannot write a value of", r);
}

}  // namespace plataforma
