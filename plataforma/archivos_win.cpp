#include <shlobj.h>
#include <windows.h>

#include <mutex>
#include <random>

#include "archivos.h"
#include "errores.h"
#include "texto.h"
#include "texto_win.h"

namespace plataforma {
namespace {

std::mutex g_ruta_mutex;
std::u16string g_ruta_programa;

// The name of a temporary sibling: the target's name, ".tmp-" and six characters.
constexpr std::u16string_view kMarcaTemporal = u".tmp-";
constexpr size_t kLargoAzar = 6;

std::u16string Azar() {
  static std::mutex mutex;
  static std::mt19937_64 generador{std::random_device{}() ^ ::GetTickCount64() ^
                                   ::GetCurrentProcessId()};
  static constexpr char16_t kLetras[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> l(mutex);
  std::u16string r;
  for (size_t i = 0; i < kLargoAzar; ++i) r += kLetras[generador() % (std::size(kLetras) - 1)];
  return r;
}

bool EscribirTodo(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD pedido = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD escrito = 0;
    if (!::WriteFile(h, bytes.data(), pedido, &escrito, nullptr) || escrito == 0) return false;
    bytes.remove_prefix(escrito);
  }
  return true;
}

uint64_t Ticks(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A writer killed between creating its temporary file and renaming it leaves the file
// behind, and every such kill would add one. After a good replace, the temporary
// siblings of the same target that have not been written for a minute are removed:
// only a writer stuck that long could still own one, and its rename then fails
// without harm to the target. A file still open without delete sharing stays.
void BorrarTemporalesViejos(const std::u16string& destino) {
  const std::u16string patron = destino + std::u16string(kMarcaTemporal) + u"*";
  const size_t barra = destino.find_last_of(u"\\/");
  const std::u16string carpeta = barra == std::u16string::npos ? u"" : destino.substr(0, barra + 1);
  const size_t largo = destino.size() - carpeta.size() + kMarcaTemporal.size() + kLargoAzar;
  WIN32_FIND_DATAW d;
  HANDLE busqueda = ::FindFirstFileW(W(patron), &d);
  if (busqueda == INVALID_HANDLE_VALUE) return;
  FILETIME ahora;
  ::GetSystemTimeAsFileTime(&ahora);
  constexpr uint64_t kMinuto = 60ull * 10'000'000;  // in 100 ns steps
  do {
    const std::u16string nombre = DesdeW(d.cFileName);
    if (nombre.size() != largo || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (Ticks(d.ftLastWriteTime) + kMinuto < Ticks(ahora)) ::DeleteFileW(W(carpeta + nombre));
  } while (::FindNextFileW(busqueda, &d));
  ::FindClose(busqueda);
}

// The system's text for an error code, without the line break it ends with.
std::string TextoSistema(DWORD codigo) {
  wchar_t* texto = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  std::u16string r = n && texto ? DesdeW(texto) : u"";
  if (texto) ::LocalFree(texto);
  while (!r.empty() && (r.back() == u'\r' || r.back() == u'\n' || r.back() == u' ')) r.pop_back();
  if (r.empty()) return "System error " + std::to_string(codigo);
  return Utf8(r);
}

}  // namespace

const char16_t kSeparador = u'\\';

std::u16string RutaPrograma() {
  {
    std::lock_guard<std::mutex> l(g_ruta_mutex);
    if (!g_ruta_programa.empty()) return g_ruta_programa;
  }
  // The call cuts the path short, and says so only by filling the whole buffer, when
  // the buffer is too small: paths beyond MAX_PATH need a larger one.
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return u"";
    if (n < buf.size()) return DesdeW(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768) return u"";
    buf.resize(buf.size() * 2);
  }
}

void EstablecerRutaPrograma(std::u16string ruta) {
  std::lock_guard<std::mutex> l(g_ruta_mutex);
  g_ruta_programa = std::move(ruta);
}

std::u16string CarpetaEspecialSO(int32_t csidl) {
  // MAX_PATH plus one, zero-filled: when the call fails the buffer stays empty, and its
  // result is not consulted otherwise.
  wchar_t buf[MAX_PATH + 1] = {};
  ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
  buf[MAX_PATH] = L'\0';
  return DesdeW(buf);
}

bool AccesoDenegado(int codigo) {
  return codigo == ERROR_ACCESS_DENIED;
}

bool ExisteArchivo(const std::u16string& ruta) {
  const DWORD a = ::GetFileAttributesW(W(ruta));
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ExisteCarpeta(const std::u16string& ruta) {
  const DWORD a = ::GetFileAttributesW(W(ruta));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int CrearCarpeta(const std::u16string& ruta) {
  if (::CreateDirectoryW(W(ruta), nullptr)) return 0;
  return static_cast<int>(::GetLastError());
}

std::string LeerBytes(const std::u16string& ruta) {
  // Others may read the file meanwhile but not write it; one that holds it open for
  // writing makes the open fail.
  HANDLE h = ::CreateFileW(W(ruta), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    throw ErrorAbrirArchivo("Cannot open file \"" + Utf8(ruta) + "\". " + TextoSistema(e));
  }
  std::string r;
  LARGE_INTEGER tamano;
  if (::GetFileSizeEx(h, &tamano) && tamano.QuadPart > 0)
    r.reserve(static_cast<size_t>(tamano.QuadPart));
  char buf[65536];
  DWORD leido = 0;
  while (::ReadFile(h, buf, sizeof buf, &leido, nullptr) && leido > 0) r.append(buf, leido);
  ::CloseHandle(h);
  return r;
}

bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes) {
  const DWORD atributos = ::GetFileAttributesW(W(ruta));
  const bool existe = atributos != INVALID_FILE_ATTRIBUTES;
  if (existe && (atributos & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // Windows refuses to replace a read-only file, Wine does not: the rule is kept here
  // so that the attribute means the same on both.
  if (existe && (atributos & FILE_ATTRIBUTE_READONLY)) return false;

  std::u16string tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int intento = 0; intento < 16 && h == INVALID_HANDLE_VALUE; ++intento) {
    tmp = ruta + std::u16string(kMarcaTemporal) + Azar();
    // No sharing: nobody reads a half-written file.
    h = ::CreateFileW(W(tmp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = EscribirTodo(h, bytes) && ::FlushFileBuffers(h);
  ok = ::CloseHandle(h) && ok;
  // The replaced file's hidden and system marks stay with its name, as its permissions
  // do on Linux.
  if (ok && existe)
    ::SetFileAttributesW(W(tmp), atributos & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  // A rename within the folder, so atomic; write-through returns only once the new
  // name is on the disk. It fails while another process has the old file open without
  // delete sharing (our own readers share only reading): the old file then stays.
  if (ok) ok = ::MoveFileExW(W(tmp), W(ruta), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    ::DeleteFileW(W(tmp));
    return false;
  }
  BorrarTemporalesViejos(ruta);
  return true;
}

bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes) {
  HANDLE h = ::CreateFileW(W(ruta), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = EscribirTodo(h, bytes) && ::FlushFileBuffers(h);
  return ::CloseHandle(h) && ok;
}

int64_t TamanoArchivoSO(const std::u16string& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(W(ruta), GetFileExInfoStandard, &d)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
}

bool BorrarArchivoSO(const std::u16string& ruta) {
  return ::DeleteFileW(W(ruta)) != 0;
}

bool RenombrarSinReemplazar(const std::u16string& de, const std::u16string& a) {
  // Without MOVEFILE_REPLACE_EXISTING the call fails when the new name is taken.
  return ::MoveFileExW(W(de), W(a), MOVEFILE_WRITE_THROUGH) != 0;
}

std::string TextoErrno(int codigo) {
  return TextoSistema(static_cast<DWORD>(codigo));
}

}  // namespace plataforma
