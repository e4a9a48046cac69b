#include "plataforma/archivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>

#include "plataforma/archivos_so.h"
#include "plataforma/errores.h"
#include "plataforma/linux/descriptor.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

std::mutex g_ruta_mutex;
std::u16string g_ruta_programa;

std::string N(const std::u16string& ruta) {
  return Utf8(ruta);
}

bool EscribirTodo(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t resto = bytes.size();
  while (resto > 0) {
    ssize_t n = ::write(fd, p, resto);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    resto -= static_cast<size_t>(n);
  }
  return true;
}

std::string CarpetaDe(const std::string& ruta) {
  auto pos = ruta.rfind('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return ruta.substr(0, pos);
}

// Makes a completed rename durable: the folder entry itself must reach the disk.
void SincronizarCarpeta(const std::string& carpeta) {
  if (const Descriptor fd = Abrir(carpeta, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) ::fsync(fd.Fd());
}

// The name a replace must put its new file at. A symbolic link (a journal kept in a
// synced folder, say) is followed to its final target, so that the target changes and
// the link stays; a relative link counts from the link's own folder. A link to a
// missing file leads to that file, which the replace then creates. Nothing for a loop
// or a chain longer than the kernel's own limit of 40.
std::optional<std::string> DestinoFinal(std::string ruta) {
  for (int saltos = 0; saltos <= 40; ++saltos) {
    struct stat st;
    if (::lstat(ruta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return ruta;
    std::string destino(PATH_MAX, '\0');
    const ssize_t n = ::readlink(ruta.c_str(), destino.data(), destino.size());
    if (n <= 0 || n >= PATH_MAX) return std::nullopt;
    destino.resize(static_cast<size_t>(n));
    ruta = destino.front() == '/' ? destino : CarpetaDe(ruta) + "/" + destino;
  }
  return std::nullopt;
}

// The reason given when something other than a plain file stands at a name.
std::string NoEsArchivo(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? TextoErrno(EISDIR) : "Not a regular file";
}

// The suffix mkostemp fills in: ".tmp-" and six characters.
constexpr char kSufijoTemporal[] = ".tmp-XXXXXX";

// A writer killed between creating its temporary file and renaming it leaves the file
// behind, and every such kill would add one. After a good replace, the temporary
// siblings of the same target that have not been touched for a minute are removed:
// only a writer stuck that long could still own one, and its rename then fails
// without harm to the target.
void BorrarTemporalesViejos(const std::string& carpeta, const std::string& destino) {
  const std::string nombre = destino.substr(destino.rfind('/') + 1);
  const std::string prefijo = nombre + ".tmp-";
  DIR* d = ::opendir(carpeta.c_str());
  if (!d) return;
  const time_t limite = ::time(nullptr) - 60;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.size() != nombre.size() + sizeof kSufijoTemporal - 1 ||
        n.substr(0, prefijo.size()) != prefijo)
      continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtime < limite)
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

VersionArchivo VersionDe(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Replaces the plain file at `destino` (or makes it) through a temporary sibling;
// `esperar`: flushes the file and the folder, so that the new content survives a crash.
bool ReemplazarEn(const std::string& destino, std::string_view bytes, VersionArchivo* nueva,
                  bool esperar = true) {
  const std::string carpeta = CarpetaDe(destino);
  struct stat st;
  const bool existe = ::stat(destino.c_str(), &st) == 0;
  // A rename would swap a pipe, a device or a folder for a plain file.
  if (existe && !S_ISREG(st.st_mode)) return false;
  // A rename asks only for the folder's write permission. A read-only file is one the
  // user means to keep as it is, and Windows refuses to open it for writing.
  if (existe && ::faccessat(AT_FDCWD, destino.c_str(), W_OK, AT_EACCESS) != 0) return false;
  std::string tmp = destino + kSufijoTemporal;
  Descriptor fd(::mkostemp(tmp.data(), O_CLOEXEC));
  if (!fd) return false;
  // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
  mode_t modo;
  if (existe) {
    modo = st.st_mode & 07777;
  } else {
    mode_t um = ::umask(0);
    ::umask(um);
    modo = 0666 & ~um;
  }
  ::fchmod(fd.Fd(), modo);
  bool ok = EscribirTodo(fd.Fd(), bytes) && (!esperar || ::fsync(fd.Fd()) == 0);
  struct stat escrito;
  if (ok && nueva) ok = ::fstat(fd.Fd(), &escrito) == 0;
  ok = fd.Cerrar() && ok;
  if (ok) ok = ::rename(tmp.c_str(), destino.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (esperar) SincronizarCarpeta(carpeta);
  BorrarTemporalesViejos(carpeta, destino);
  if (nueva) *nueva = VersionDe(escrito);
  return true;
}

}  // namespace

LectorArchivo::LectorArchivo(const std::u16string& ruta) : manejador_(-1) {
  const std::string n = N(ruta);
  const auto fallo = [&n](const std::string& motivo) {
    return ErrorAbrirArchivo("Cannot open file \"" + n + "\". " + motivo);
  };
  // O_NONBLOCK: a pipe put there between the check and the open must not hold us.
  struct stat st;
  if (::stat(n.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw fallo(NoEsArchivo(st));
  Descriptor fd = Abrir(n, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) throw fallo(TextoErrno(errno));
  if (::fstat(fd.Fd(), &st) != 0) st.st_mode = 0;
  if (!S_ISREG(st.st_mode)) throw fallo(NoEsArchivo(st));
  manejador_ = fd.Soltar();
}

LectorArchivo::~LectorArchivo() {
  ::close(static_cast<int>(manejador_));
}

std::optional<VersionArchivo> LectorArchivo::Version() const {
  struct stat st;
  if (::fstat(static_cast<int>(manejador_), &st) != 0) return std::nullopt;
  return VersionDe(st);
}

size_t LectorArchivo::Leer(char* destino, size_t n) {
  for (;;) {
    const ssize_t k = ::read(static_cast<int>(manejador_), destino, n);
    if (k < 0 && errno == EINTR) continue;
    return k > 0 ? static_cast<size_t>(k) : 0;
  }
}

size_t LectorArchivo::LeerDesde(uint64_t desde, char* destino, size_t n) {
  for (;;) {
    const ssize_t k = ::pread(static_cast<int>(manejador_), destino, n, static_cast<off_t>(desde));
    if (k < 0 && errno == EINTR) continue;
    return k > 0 ? static_cast<size_t>(k) : 0;
  }
}

uint64_t TamanoPagina() {
  return static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

const char16_t kSeparador = u'/';

std::u16string RutaPrograma() {
  {
    std::lock_guard<std::mutex> l(g_ruta_mutex);
    if (!g_ruta_programa.empty()) return g_ruta_programa;
  }
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return u"";
  return DesdeUtf8(std::string_view(buf, static_cast<size_t>(n)));
}

void EstablecerRutaPrograma(std::u16string ruta) {
  std::lock_guard<std::mutex> l(g_ruta_mutex);
  g_ruta_programa = std::move(ruta);
}

std::u16string CarpetaEspecialSO(int32_t csidl) {
  if (csidl != kCsidlLocalAppData) return u"";
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg && xdg[0] == '/') return DesdeUtf8(xdg);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return u"";
  std::string r = home;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return DesdeUtf8(r + "/.local/share");
}

bool AccesoDenegado(int codigo) {
  return codigo == EACCES || codigo == EPERM;
}

bool ExisteArchivo(const std::u16string& ruta) {
  struct stat st;
  return ::stat(N(ruta).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ExisteCarpeta(const std::u16string& ruta) {
  struct stat st;
  return ::stat(N(ruta).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TipoEntrada TipoDeEntrada(const std::u16string& ruta) {
  struct stat st;
  if (::stat(N(ruta).c_str(), &st) != 0) return TipoEntrada::Ninguna;
  if (S_ISREG(st.st_mode)) return TipoEntrada::Archivo;
  return S_ISDIR(st.st_mode) ? TipoEntrada::Carpeta : TipoEntrada::Otra;
}

int CrearCarpeta(const std::u16string& ruta) {
  if (::mkdir(N(ruta).c_str(), 0777) == 0) return 0;
  return errno;
}

// Unlike Windows' local application-data folder, the XDG data home may not exist yet on
// a new account; the XDG rules ask that folders made for it be private (0700).
int CrearCarpetaYPadres(const std::u16string& ruta) {
  const std::string n = N(ruta);
  if (n.empty()) return ENOENT;
  for (size_t fin = n.find('/', 1);; fin = n.find('/', fin + 1)) {
    const std::string parte = n.substr(0, fin);
    struct stat st;
    // A doubled separator gives a part already dealt with.
    if (parte.back() != '/' && !(::stat(parte.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) &&
        ::mkdir(parte.c_str(), 0700) != 0) {
      const int e = errno;
      // Another process may have made it in the meantime.
      if (e != EEXIST || ::stat(parte.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return e;
    }
    if (fin == std::string::npos) return 0;
  }
}

bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes, VersionArchivo* nueva) {
  const auto resuelto = DestinoFinal(N(ruta));
  if (!resuelto) return false;
  return ReemplazarEn(*resuelto, bytes, nueva);
}

bool ReemplazarSinEsperarDisco(const std::u16string& ruta, std::string_view bytes) {
  const auto resuelto = DestinoFinal(N(ruta));
  if (!resuelto) return false;
  return ReemplazarEn(*resuelto, bytes, nullptr, /*esperar=*/false);
}

bool ReemplazarArchivoPropio(const std::u16string& ruta, std::string_view bytes) {
  const std::string n = N(ruta);
  struct stat st;
  // Not stat: whatever stands at the name itself, a link included, must be the user's
  // own plain file. A link planted after this check is replaced by the rename, which
  // never follows it, so nothing is ever written through one.
  if (::lstat(n.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
    return false;
  return ReemplazarEn(n, bytes, nullptr);
}

bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes) {
  const std::string n = N(ruta);
  // As for reading: opening a pipe for writing waits for a reader, and what is written
  // to a device is gone. Checked before opening and again on what was opened.
  struct stat st;
  if (::stat(n.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  Descriptor fd = Abrir(n, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
  if (!fd || ::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const bool ok = EscribirTodo(fd.Fd(), bytes) && ::fsync(fd.Fd()) == 0;
  return fd.Cerrar() && ok;
}

ResultadoAgregar AgregarSiEsLaVersion(const std::u16string& ruta, std::string_view bytes,
                                      VersionArchivo& version) {
  const std::string n = N(ruta);
  // Checked by name first, so that a pipe put in the file's place is never opened.
  struct stat st;
  if (::stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(VersionDe(st) == version))
    return ResultadoAgregar::OtraVersion;
  // Not O_APPEND: each part goes to its own place (pwrite on a file opened for
  // appending would put it at the end, whatever place it is given).
  const Descriptor archivo = Abrir(n, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (!archivo) return errno == ENOENT ? ResultadoAgregar::OtraVersion : ResultadoAgregar::Fallo;
  const int fd = archivo.Fd();
  if (::fstat(fd, &st) != 0) return ResultadoAgregar::Fallo;
  if (!S_ISREG(st.st_mode) || !(VersionDe(st) == version)) return ResultadoAgregar::OtraVersion;
  // A replace gives the new content to this name only; an append would reach every
  // other name of the file as well.
  if (st.st_nlink != 1) return ResultadoAgregar::Reemplazar;
  // One page of the file at a time, the last page first (TrozosDesdeElFinal says why): a
  // kill between two of these writes leaves zeros up to a page boundary before the end
  // of the bytes, which the next start takes out; a kill within one leaves that part
  // whole or absent, as the kernel makes a page's part visible at once.
  bool escrito = true;
  for (const Trozo& t : TrozosDesdeElFinal(st.st_size, bytes.size())) {
    for (size_t hecho = 0; escrito && hecho < t.largo;) {
      const ssize_t k = ::pwrite(fd, bytes.data() + t.desde + hecho, t.largo - hecho,
                                 st.st_size + static_cast<off_t>(t.desde + hecho));
      if (k < 0 && errno == EINTR) continue;
      escrito = k > 0;
      if (escrito) hecho += static_cast<size_t>(k);
    }
  }
  if (!escrito || ::fsync(fd) != 0) {
    // What did get in (a disk that filled part-way) is taken out again, so that the
    // file holds its old content and the same bytes can be added to it later.
    struct stat ahora;
    if (::fstat(fd, &ahora) == 0 && ahora.st_size != st.st_size && ::ftruncate(fd, st.st_size) == 0)
      ::fsync(fd);
    if (::fstat(fd, &ahora) == 0 && ahora.st_size == st.st_size) version = VersionDe(ahora);
    return ResultadoAgregar::Fallo;
  }
  struct stat despues;
  if (::fstat(fd, &despues) != 0) return ResultadoAgregar::Fallo;
  version = VersionDe(despues);
  // Once fsync has succeeded the bytes are on the disk; a failure to close changes
  // nothing of that.
  return ResultadoAgregar::Agregado;
}

bool AcortarSiEsLaVersion(const std::u16string& ruta, int64_t tamano,
                          const VersionArchivo& version) {
  const std::string n = N(ruta);
  struct stat st;
  if (::stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const Descriptor fd = Abrir(n, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd || ::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode) || !(VersionDe(st) == version))
    return false;
  return ::ftruncate(fd.Fd(), static_cast<off_t>(tamano)) == 0 && ::fsync(fd.Fd()) == 0;
}

std::optional<std::string> LeerBytesSiExiste(const std::u16string& ruta) {
  struct stat st;
  // ENOENT: some folder on the way or the name itself is missing; a folder that cannot
  // be searched gives EACCES instead, and the read below says so.
  if (::stat(N(ruta).c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
  return LeerBytes(ruta);
}

std::optional<VersionArchivo> VersionDeArchivo(const std::u16string& ruta) {
  struct stat st;
  if (::stat(N(ruta).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return VersionDe(st);
}

int64_t TamanoArchivoSO(const std::u16string& ruta) {
  struct stat st;
  if (::stat(N(ruta).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::optional<FechaHora> FechaModificacionSO(const std::u16string& ruta) {
  struct stat st;
  if (::stat(N(ruta).c_str(), &st) != 0) return std::nullopt;
  std::tm tm{};
  if (!localtime_r(&st.st_mtime, &tm)) return std::nullopt;
  return FechaHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool BorrarArchivoSO(const std::u16string& ruta) {
  const std::string n = N(ruta);
  struct stat st;
  if (::lstat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(n.c_str()) == 0;
}

bool RenombrarSinReemplazar(const std::u16string& de, const std::u16string& a) {
  // renameat2(RENAME_NOREPLACE) is not offered by every file system; a hard link
  // followed by removing the old name gives the same "never replace" rule.
  const std::string origen = N(de), destino = N(a);
  if (::renameat2(AT_FDCWD, origen.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(origen.c_str(), destino.c_str()) != 0) return false;
  ::unlink(origen.c_str());
  return true;
}

std::string TextoErrno(int codigo) {
  char buf[256];
  return std::string(::strerror_r(codigo, buf, sizeof buf));
}

}  // namespace plataforma
