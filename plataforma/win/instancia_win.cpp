// The session's marker is a named mutex of the logon session, as Windows programs mark
// their single instance; the folder's marker a file in that folder held open without
// sharing, so that any other open of it, from this process or another, is refused
// until the holder ends. Both live in places that are the user's own (the session's
// object namespace, a folder of the user's profile), so no other user's name can
// stand in the way: Ajena never comes up here.
//
// The marker's door is a message-only window of a class named after the marker, as
// single-instance Windows programs find their running copy by its window's class; a
// knock is a registered message posted to it, carrying nothing. A process of another
// user can run in the same session (runas), and any process there may own a window of
// that class: the knock goes only to a window whose process runs as this user in this
// session.
#include <string>
#include <vector>

#include <windows.h>

#include <string_view>

#include "plataforma/instancia.h"
#include "plataforma/win/manejador.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

// The system would take an empty name for an unnamed mutex, which marks nothing, and
// would cut the name at a zero character; a "\" names another namespace, and a "/"
// another folder for the folder's marker.
bool NombreValido(std::u16string_view nombre) {
  return !nombre.empty() &&
         nombre.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

std::u16string ClaseDePuerta(std::u16string_view nombre) {
  return std::u16string(nombre) + u".Puerta";
}

UINT MensajeDeLlamada(std::u16string_view nombre) {
  return ::RegisterWindowMessageW(W(std::u16string(nombre) + u".Llamada"));
}

// The user a process runs as: its token's TOKEN_USER, whose SID lies in the same bytes;
// empty when it cannot be asked.
std::vector<BYTE> UsuarioDe(HANDLE proceso) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(proceso, TOKEN_QUERY, &token)) return {};
  Manejador t(token);
  DWORD largo = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &largo);
  std::vector<BYTE> datos(largo);
  if (largo == 0 || !::GetTokenInformation(token, TokenUser, datos.data(), largo, &largo))
    return {};
  return datos;
}

// Whether the process runs as this one's user, in this one's session.
bool ProcesoPropio(DWORD pid) {
  DWORD sesion = 0, suya = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &sesion) ||
      !::ProcessIdToSessionId(pid, &suya) || sesion != suya)
    return false;
  Manejador proceso(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!proceso) return false;
  const std::vector<BYTE> propio = UsuarioDe(::GetCurrentProcess());
  const std::vector<BYTE> otro = UsuarioDe(proceso.Get());
  return !propio.empty() && !otro.empty() &&
         ::EqualSid(reinterpret_cast<const TOKEN_USER*>(propio.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(otro.data())->User.Sid);
}

class PuertaWin : public PuertaInstancia {
 public:
  PuertaWin(UINT mensaje, std::function<void()> alLlamar)
      : mensaje_(mensaje), alLlamar_(std::move(alLlamar)) {}
  ~PuertaWin() override {
    if (h_) ::DestroyWindow(h_);
  }
  bool Crear(const std::u16string& clase) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PuertaWin::Procesar;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = W(clase);
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    h_ = ::CreateWindowExW(0, W(clase), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           this);
    return h_ != nullptr;
  }
  int Descriptor() const override { return -1; }
  void Atender() override {}

 private:
  static LRESULT CALLBACK Procesar(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE)
      ::SetWindowLongPtrW(
          h, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(l)->lpCreateParams));
    auto* puerta = reinterpret_cast<PuertaWin*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (puerta && m == puerta->mensaje_) {
      if (puerta->alLlamar_) puerta->alLlamar_();
      return 0;
    }
    return ::DefWindowProcW(h, m, w, l);
  }

  UINT mensaje_;
  std::function<void()> alLlamar_;
  HWND h_ = nullptr;
};

}  // namespace

std::unique_ptr<PuertaInstancia> AbrirPuertaInstancia(std::u16string_view nombre,
                                                      std::function<void()> alLlamar) {
  if (!NombreValido(nombre)) return nullptr;
  const UINT mensaje = MensajeDeLlamada(nombre);
  if (mensaje == 0) return nullptr;
  auto puerta = std::make_unique<PuertaWin>(mensaje, std::move(alLlamar));
  if (!puerta->Crear(ClaseDePuerta(nombre))) return nullptr;
  return puerta;
}

bool LlamarInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return false;
  const UINT mensaje = MensajeDeLlamada(nombre);
  if (mensaje == 0) return false;
  const std::u16string clase = ClaseDePuerta(nombre);
  for (HWND h = nullptr; (h = ::FindWindowExW(HWND_MESSAGE, h, W(clase), nullptr)) != nullptr;) {
    DWORD pid = 0;
    if (!::GetWindowThreadProcessId(h, &pid) || !ProcesoPropio(pid)) continue;
    // The start the user just made may bring a window to the front; the instance that
    // shows one for it may then too.
    ::AllowSetForegroundWindow(pid);
    if (::PostMessageW(h, mensaje, 0, 0)) return true;
  }
  return false;
}

// Names without a prefix live in the session's namespace, which "Local\" names.
std::u16string RutaMarcaInstancia(std::u16string_view nombre) {
  return u"Local\\" + std::u16string(nombre);
}

ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return ResultadoMarca::SinManejador;
  // Without a prefix, as the program always named it: an older copy of it running in
  // the session holds the same mutex. An object of that name that is not a mutex gives
  // no handle.
  const std::u16string texto(nombre);
  Manejador h(::CreateMutexW(nullptr, FALSE, W(texto)));
  const DWORD error = ::GetLastError();
  if (!h) return ResultadoMarca::SinManejador;
  // A refused process ends at once; closing the handle keeps a caller that goes on
  // from holding the mutex alive after its owner has gone.
  if (error == ERROR_ALREADY_EXISTS) return ResultadoMarca::YaExiste;
  // Never closed: the mutex lives while this process does, and the system removes it
  // once the last handle goes.
  h.Soltar();
  return ResultadoMarca::Creada;
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty() || carpeta.find(u'\0') != std::u16string_view::npos)
    return ResultadoMarca::SinManejador;
  std::u16string ruta(carpeta);
  if (ruta.back() != u'\\' && ruta.back() != u'/') ruta += u'\\';
  ruta += std::u16string(nombre) + u".lock";
  // No sharing at all: while this handle is open, every other open of the file fails
  // with a sharing violation. FILE_FLAG_OPEN_REPARSE_POINT: a link put under the name
  // is never followed to another file. The file is never removed, as on Linux.
  Manejador h(::CreateFileW(W(ruta), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h)
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? ResultadoMarca::YaExiste
                                                       : ResultadoMarca::SinManejador;
  // A device name ("NUL", "COM1") opens too, and marks nothing.
  if (::GetFileType(h.Get()) != FILE_TYPE_DISK) return ResultadoMarca::SinManejador;
  // The handle stays open for the life of the process: it is the marker.
  h.Soltar();
  return ResultadoMarca::Creada;
}

}  // namespace plataforma
