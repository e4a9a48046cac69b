#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "plataforma/archivos.h"
#include "plataforma/archivos_so.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"
#include "plataforma/win/manejador.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

std::mutex g_ruta_mutex;
std::u16string g_ruta_programa;

constexpr char kNoEsArchivo[] = "Not a regular file";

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
  // Bytes of a file read as they are first used (mapeo_win.cpp) come into memory on a
  // fault that only this process's own reading raises, which the system's writing
  // from them does not: each page is read here first.
  const size_t pagina = TamanoPagina();
  for (size_t i = 0; i < bytes.size(); i += pagina)
    static_cast<void>(*(volatile const char*)&bytes[i]);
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

// Every sharing allowed and no access to the data asked: only the kind of what stands
// at the name is read, and nobody who has it open is disturbed. Links are followed.
HANDLE AbrirParaConsultar(const std::u16string& ruta) {
  return ::CreateFileW(W(ruta), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A device or a pipe is no plain file: what is written to it is gone, and reading it
// may never end.
bool EsDeDisco(HANDLE h) {
  return ::GetFileType(h) == FILE_TYPE_DISK;
}

// A reserved name ("NUL", "CON", "COM1", also with an extension) is the device in
// every folder, and some of them (the console) cannot even be opened for their
// attributes: the full path the system makes of such a name is the device's own,
// "\\.\CON".
bool NombreDeDispositivo(const std::u16string& ruta) {
  constexpr std::u16string_view kDispositivos = u"\\\\.\\";
  if (std::u16string_view(ruta).substr(0, kDispositivos.size()) == kDispositivos) return false;
  wchar_t buf[16];
  const DWORD n = ::GetFullPathNameW(W(ruta), static_cast<DWORD>(std::size(buf)), buf, nullptr);
  return n > kDispositivos.size() && n < std::size(buf) &&
         DesdeW(std::wstring_view(buf, kDispositivos.size())) == kDispositivos;
}

// The name a replace must put its new file at. A symbolic link (a journal kept in a
// synced folder, say) is followed to its final target, so that the target changes and
// the link stays. Nothing when the link leads nowhere (a missing target, a loop): the
// system gives the target's name only for a file it can open.
std::optional<std::u16string> DestinoFinal(const std::u16string& ruta) {
  const DWORD atributos = ::GetFileAttributesW(W(ruta));
  if (atributos == INVALID_FILE_ATTRIBUTES || !(atributos & FILE_ATTRIBUTE_REPARSE_POINT))
    return ruta;
  const Manejador h(AbrirParaConsultar(ruta));
  if (!h) return std::nullopt;
  std::wstring buf(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h.Get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0 || n >= buf.size()) return std::nullopt;
  // "\\?\C:\..." as the system gives it: every call below takes that form too.
  return DesdeW(std::wstring_view(buf.data(), n));
}

// FILETIME counts 100 ns steps from 1601; versions count nanoseconds from 1970.
constexpr int64_t kDe1601A1970 = 116444736000000000;

VersionArchivo VersionDe(const BY_HANDLE_FILE_INFORMATION& i) {
  return {i.dwVolumeSerialNumber, (static_cast<uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow,
          static_cast<int64_t>((static_cast<uint64_t>(i.nFileSizeHigh) << 32) | i.nFileSizeLow),
          (static_cast<int64_t>(Ticks(i.ftLastWriteTime)) - kDe1601A1970) * 100};
}

std::optional<VersionArchivo> VersionDe(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION i;
  if (!::GetFileInformationByHandle(h, &i)) return std::nullopt;
  return VersionDe(i);
}

// The system brings a file's time of last write up to date only when the last handle
// that wrote it closes, so a version taken before that would not be the file's once it
// is closed. A time set on the handle is the one the file keeps.
bool FijarHoraDeEscritura(HANDLE h) {
  FILETIME ahora;
  ::GetSystemTimeAsFileTime(&ahora);
  return ::SetFileTime(h, nullptr, nullptr, &ahora) != 0;
}

}  // namespace

LectorArchivo::LectorArchivo(const std::u16string& ruta)
    : manejador_(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) {
  const auto fallo = [&ruta](const std::string& motivo) {
    return ErrorAbrirArchivo("Cannot open file \"" + Utf8(ruta) + "\". " + motivo);
  };
  if (TipoDeEntrada(ruta) == TipoEntrada::Otra) throw fallo(kNoEsArchivo);
  // Others may read the file meanwhile but not write it; one that holds it open for
  // writing makes the open fail. A folder cannot be opened this way at all.
  Manejador h(::CreateFileW(W(ruta), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) throw fallo(TextoSistema(::GetLastError()));
  if (!EsDeDisco(h.Get())) throw fallo(kNoEsArchivo);
  manejador_ = reinterpret_cast<intptr_t>(h.Soltar());
}

LectorArchivo::~LectorArchivo() {
  ::CloseHandle(reinterpret_cast<HANDLE>(manejador_));
}

std::optional<VersionArchivo> LectorArchivo::Version() const {
  return VersionDe(reinterpret_cast<HANDLE>(manejador_));
}

size_t LectorArchivo::LeerDesde(uint64_t desde, char* destino, size_t n) {
  LARGE_INTEGER donde;
  donde.QuadPart = static_cast<LONGLONG>(desde);
  if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(manejador_), donde, nullptr, FILE_BEGIN))
    return 0;
  return Leer(destino, n);
}

size_t LectorArchivo::Leer(char* destino, size_t n) {
  const DWORD pedido = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
  DWORD k = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(manejador_), destino, pedido, &k, nullptr)) return 0;
  return k;
}

uint64_t TamanoPagina() {
  SYSTEM_INFO sistema;
  ::GetSystemInfo(&sistema);
  return sistema.dwPageSize;
}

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

TipoEntrada TipoDeEntrada(const std::u16string& ruta) {
  if (NombreDeDispositivo(ruta)) return TipoEntrada::Otra;
  const Manejador h(AbrirParaConsultar(ruta));
  if (!h) {
    // Open without any sharing by another process, or not ours to open: its
    // attributes still tell what it is.
    const DWORD a = ::GetFileAttributesW(W(ruta));
    // A link whose target cannot be opened leads nowhere.
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT))
      return TipoEntrada::Ninguna;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? TipoEntrada::Carpeta : TipoEntrada::Archivo;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!EsDeDisco(h.Get()) || !::GetFileInformationByHandle(h.Get(), &info))
    return TipoEntrada::Otra;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TipoEntrada::Carpeta
                                                            : TipoEntrada::Archivo;
}

int CrearCarpeta(const std::u16string& ruta) {
  if (::CreateDirectoryW(W(ruta), nullptr)) return 0;
  return static_cast<int>(::GetLastError());
}

// The local application-data folder always exists on Windows; a folder fixed elsewhere
// may not. The folders made take the security of the folder they are made in, which
// under the user's profile is the user's alone.
int CrearCarpetaYPadres(const std::u16string& ruta) {
  if (ruta.empty()) return ERROR_PATH_NOT_FOUND;
  // Up to the nearest folder that exists (the drive's root at worst), then down again
  // making each one; the root's own forms ("C:\", "\\server\share") are never taken
  // apart.
  std::vector<std::u16string> faltan;
  for (std::u16string actual = ruta; !ExisteCarpeta(actual);) {
    faltan.push_back(actual);
    const size_t barra = actual.find_last_of(u"\\/");
    if (barra == std::u16string::npos) break;
    // A doubled separator gives no part of its own.
    const size_t fin = actual.find_last_not_of(u"\\/", barra);
    if (fin == std::u16string::npos) break;
    actual.resize(fin + 1);
  }
  for (auto it = faltan.rbegin(); it != faltan.rend(); ++it) {
    if (::CreateDirectoryW(W(*it), nullptr)) continue;
    const DWORD e = ::GetLastError();
    // Another process may have made it in the meantime.
    if (e != ERROR_ALREADY_EXISTS || !ExisteCarpeta(*it)) return static_cast<int>(e);
  }
  return 0;
}

bool ReemplazarArchivoPropio(const std::u16string& ruta, std::string_view bytes) {
  // A link (any reparse point) at the name is never followed nor replaced. What else
  // the user may not write, the system itself refuses.
  const DWORD atributos = ::GetFileAttributesW(W(ruta));
  if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return ReemplazarArchivo(ruta, bytes);
}

namespace {

// `esperar`: the file flushed and the rename written through, so that the new content
// survives a crash.
bool ReemplazarEn(const std::u16string& pedida, std::string_view bytes, VersionArchivo* nueva,
                  bool esperar) {
  const std::optional<std::u16string> destino = DestinoFinal(pedida);
  if (!destino) return false;
  const std::u16string& ruta = *destino;
  const DWORD atributos = ::GetFileAttributesW(W(ruta));
  const bool existe = atributos != INVALID_FILE_ATTRIBUTES;
  // A rename would swap a device or a folder for a plain file.
  if (existe && TipoDeEntrada(ruta) != TipoEntrada::Archivo) return false;
  // Windows refuses to replace a read-only file, Wine does not: the rule is kept here
  // so that the attribute means the same on both.
  if (existe && (atributos & FILE_ATTRIBUTE_READONLY)) return false;

  std::u16string tmp;
  Manejador h;
  for (int intento = 0; intento < 16 && !h; ++intento) {
    tmp = ruta + std::u16string(kMarcaTemporal) + Azar();
    // No sharing: nobody reads a half-written file.
    h = Manejador(::CreateFileW(W(tmp), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h && ::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (!h) return false;
  bool ok = EscribirTodo(h.Get(), bytes) && (!esperar || ::FlushFileBuffers(h.Get()));
  // The rename keeps the file itself (its number) and its times: its version now is
  // the one the name will have.
  std::optional<VersionArchivo> escrita;
  if (ok && nueva) ok = FijarHoraDeEscritura(h.Get()) && (escrita = VersionDe(h.Get())).has_value();
  ok = h.Cerrar() && ok;
  // The replaced file's hidden and system marks stay with its name, as its permissions
  // do on Linux.
  if (ok && existe)
    ::SetFileAttributesW(W(tmp), atributos & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  // A rename within the folder, so atomic; write-through returns only once the new
  // name is on the disk. It fails while another process has the old file open without
  // delete sharing (our own readers share only reading): the old file then stays.
  if (ok)
    ok = ::MoveFileExW(W(tmp), W(ruta),
                       MOVEFILE_REPLACE_EXISTING | (esperar ? MOVEFILE_WRITE_THROUGH : 0));
  if (!ok) {
    ::DeleteFileW(W(tmp));
    return false;
  }
  BorrarTemporalesViejos(ruta);
  if (nueva) *nueva = *escrita;
  return true;
}

}  // namespace

bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes, VersionArchivo* nueva) {
  return ReemplazarEn(ruta, bytes, nueva, /*esperar=*/true);
}

bool ReemplazarSinEsperarDisco(const std::u16string& ruta, std::string_view bytes) {
  return ReemplazarEn(ruta, bytes, nullptr, /*esperar=*/false);
}

bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes) {
  // As for reading: anything but a plain file is refused, before and after opening.
  const TipoEntrada tipo = TipoDeEntrada(ruta);
  if (tipo != TipoEntrada::Archivo && tipo != TipoEntrada::Ninguna) return false;
  Manejador h(::CreateFileW(W(ruta), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h || !EsDeDisco(h.Get())) return false;
  const bool ok = EscribirTodo(h.Get(), bytes) && ::FlushFileBuffers(h.Get());
  return h.Cerrar() && ok;
}

ResultadoAgregar AgregarSiEsLaVersion(const std::u16string& ruta, std::string_view bytes,
                                      VersionArchivo& version) {
  // A device put in the file's place is never opened.
  if (TipoDeEntrada(ruta) != TipoEntrada::Archivo) return ResultadoAgregar::OtraVersion;
  // Reading shared only: no other writer gets in between the check and the write.
  // Writing at the end through the file's own position rather than FILE_APPEND_DATA
  // alone, so that a write that fails part-way can be cut back.
  const Manejador archivo(::CreateFileW(W(ruta), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!archivo) {
    const DWORD e = ::GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ResultadoAgregar::OtraVersion
                                                                  : ResultadoAgregar::Fallo;
  }
  const HANDLE h = archivo.Get();
  BY_HANDLE_FILE_INFORMATION info;
  if (!EsDeDisco(h)) return ResultadoAgregar::OtraVersion;
  if (!::GetFileInformationByHandle(h, &info)) return ResultadoAgregar::Fallo;
  if (!(VersionDe(info) == version)) return ResultadoAgregar::OtraVersion;
  // A replace gives the new content to this name only; an append would reach every
  // other name of the file as well.
  if (info.nNumberOfLinks != 1) return ResultadoAgregar::Reemplazar;
  // As for a replace: Windows refuses to write a read-only file, Wine does not.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return ResultadoAgregar::Fallo;
  // Windows promises nothing about a write whose process ends in the middle of it. As
  // on Linux, each write stays within one page of the file, the last page first
  // (TrozosDesdeElFinal says why): a kill between two of them leaves zeros up to a page
  // boundary before the end of the bytes, which the next start takes out. A write past
  // the end of the file fills the gap with zeros, as on Linux.
  const int64_t tamano = VersionDe(info).tamano;
  LARGE_INTEGER fin;
  fin.QuadPart = tamano;
  bool ok = true;
  for (const Trozo& t : TrozosDesdeElFinal(tamano, bytes.size())) {
    LARGE_INTEGER donde;
    donde.QuadPart = tamano + static_cast<int64_t>(t.desde);
    DWORD escritos = 0;
    ok = ok && ::SetFilePointerEx(h, donde, nullptr, FILE_BEGIN) &&
         ::WriteFile(h, bytes.data() + t.desde, static_cast<DWORD>(t.largo), &escritos, nullptr) &&
         escritos == t.largo;
  }
  ok = ok && ::FlushFileBuffers(h);
  if (!ok) {
    // What did get in (a disk that filled part-way) is taken out again, so that the
    // file holds its old content and the same bytes can be added to it later.
    if (::SetFilePointerEx(h, fin, nullptr, FILE_BEGIN) && ::SetEndOfFile(h) &&
        ::FlushFileBuffers(h) && FijarHoraDeEscritura(h))
      if (const auto ahora = VersionDe(h); ahora && ahora->tamano == tamano) version = *ahora;
    return ResultadoAgregar::Fallo;
  }
  const std::optional<VersionArchivo> despues =
      FijarHoraDeEscritura(h) ? VersionDe(h) : std::nullopt;
  if (!despues) return ResultadoAgregar::Fallo;
  version = *despues;
  return ResultadoAgregar::Agregado;
}

bool AcortarSiEsLaVersion(const std::u16string& ruta, int64_t tamano,
                          const VersionArchivo& version) {
  if (TipoDeEntrada(ruta) != TipoEntrada::Archivo) return false;
  const Manejador archivo(::CreateFileW(W(ruta), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!archivo || !EsDeDisco(archivo.Get())) return false;
  const std::optional<VersionArchivo> actual = VersionDe(archivo.Get());
  if (!actual || !(*actual == version)) return false;
  LARGE_INTEGER fin;
  fin.QuadPart = tamano;
  return ::SetFilePointerEx(archivo.Get(), fin, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(archivo.Get()) && ::FlushFileBuffers(archivo.Get());
}

std::optional<std::string> LeerBytesSiExiste(const std::u16string& ruta) {
  if (::GetFileAttributesW(W(ruta)) == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return std::nullopt;
  }
  return LeerBytes(ruta);
}

std::optional<VersionArchivo> VersionDeArchivo(const std::u16string& ruta) {
  if (NombreDeDispositivo(ruta)) return std::nullopt;
  const Manejador h(AbrirParaConsultar(ruta));
  if (!h || !EsDeDisco(h.Get())) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return VersionDe(info);
}

int64_t TamanoArchivoSO(const std::u16string& ruta) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!::GetFileAttributesExW(W(ruta), GetFileExInfoStandard, &d)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
}

std::optional<FechaHora> FechaModificacionSO(const std::u16string& ruta) {
  // Through a handle, so that a link gives its target's time, as on Linux.
  const Manejador h(AbrirParaConsultar(ruta));
  if (!h) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(h.Get(), &info);
  SYSTEMTIME utc, local;
  // The zone's rules of that date, summer time included.
  if (!ok || !::FileTimeToSystemTime(&info.ftLastWriteTime, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return std::nullopt;
  return FechaHora{local.wYear, local.wMonth,  local.wDay,
                   local.wHour, local.wMinute, local.wSecond};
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
