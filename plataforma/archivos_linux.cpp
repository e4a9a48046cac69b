#include "archivos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "errores.h"
#include "texto.h"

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
  int fd = ::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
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

}  // namespace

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

int CrearCarpeta(const std::u16string& ruta) {
  if (::mkdir(N(ruta).c_str(), 0777) == 0) return 0;
  return errno;
}

std::string LeerBytes(const std::u16string& ruta) {
  const std::string n = N(ruta);
  int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    throw ErrorAbrirArchivo("Cannot open file \"" + n + "\". " + TextoErrno(e));
  }
  std::string r;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) r.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    r.append(buf, static_cast<size_t>(k));
  }
  ::close(fd);
  return r;
}

bool ReemplazarArchivo(const std::u16string& ruta, std::string_view bytes) {
  const std::string destino = N(ruta);
  const std::string carpeta = CarpetaDe(destino);
  struct stat st;
  const bool existe = ::stat(destino.c_str(), &st) == 0;
  if (existe && S_ISDIR(st.st_mode)) return false;
  std::string tmp = destino + kSufijoTemporal;
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
  mode_t modo;
  if (existe) {
    modo = st.st_mode & 07777;
  } else {
    mode_t um = ::umask(0);
    ::umask(um);
    modo = 0666 & ~um;
  }
  ::fchmod(fd, modo);
  bool ok = EscribirTodo(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), destino.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SincronizarCarpeta(carpeta);
  BorrarTemporalesViejos(carpeta, destino);
  return true;
}

bool AgregarAArchivo(const std::u16string& ruta, std::string_view bytes) {
  int fd = ::open(N(ruta).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = EscribirTodo(fd, bytes) && ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

int64_t TamanoArchivoSO(const std::u16string& ruta) {
  struct stat st;
  if (::stat(N(ruta).c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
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
