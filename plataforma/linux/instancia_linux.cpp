// The session's marker is an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock); the folder's marker a
// flock on <carpeta>/<nombre>.lock, since two sessions of one user (a cron job, an ssh
// login without a runtime folder) can share the data folder on Linux. In /tmp anyone
// can create the name first: a file owned by another user marks nothing of ours.
#include "plataforma/instancia.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "plataforma/linux/descriptor.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

// A name that would reach another folder, or be cut short at a zero character, is
// refused rather than followed.
bool NombreValido(std::u16string_view nombre) {
  return !nombre.empty() &&
         nombre.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

// Whether `carpeta` is another user's: owned by someone else, or not even to be looked
// at (a folder on the way this user cannot search). A runtime folder left in the
// environment by `su` names root's /run/user/0; a marker that cannot be made there says
// nothing about an instance of this user's. A folder that is missing, or where a file
// stands, is nobody's: no handle, as before.
bool CarpetaAjena(const std::string& carpeta) {
  struct stat st {};
  if (::stat(carpeta.c_str(), &st) != 0) return errno == EACCES;
  return S_ISDIR(st.st_mode) && st.st_uid != ::geteuid();
}

ResultadoMarca Bloquear(const std::string& carpeta, const std::string& ruta) {
  CerrojoArchivo cerrojo(ruta, /*esperar=*/false);
  switch (cerrojo.Resultado()) {
    case CerrojoArchivo::Estado::Tomado:
      cerrojo.RetenerHastaElFin();  // the marker lasts as long as the process
      return ResultadoMarca::Creada;
    case CerrojoArchivo::Estado::Ocupado:
      return ResultadoMarca::YaExiste;
    case CerrojoArchivo::Estado::Ajeno:
      return ResultadoMarca::Ajena;
    case CerrojoArchivo::Estado::SinAcceso:
      break;
  }
  return CarpetaAjena(carpeta) ? ResultadoMarca::Ajena : ResultadoMarca::SinManejador;
}

}  // namespace

std::u16string RutaMarcaInstancia(std::u16string_view nombre) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The XDG rules ignore a relative path; without the runtime folder, /tmp is shared
  // by every user, so the user's id keeps the names apart.
  if (runtime && runtime[0] == '/') {
    std::string carpeta = runtime;
    while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
    return DesdeUtf8(carpeta) + u"/" + std::u16string(nombre) + u".lock";
  }
  return u"/tmp/" + std::u16string(nombre) + u"-" +
         DesdeUtf8(std::to_string(static_cast<unsigned long>(::getuid()))) + u".lock";
}

ResultadoMarca CrearMarcaInstancia(std::u16string_view nombre) {
  if (!NombreValido(nombre)) return ResultadoMarca::SinManejador;
  const std::string ruta = Utf8(RutaMarcaInstancia(nombre));
  return Bloquear(ruta.substr(0, ruta.rfind('/')), ruta);
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty()) return ResultadoMarca::SinManejador;
  return Bloquear(Utf8(carpeta), Utf8(carpeta) + "/" + Utf8(nombre) + ".lock");
}

}  // namespace plataforma
