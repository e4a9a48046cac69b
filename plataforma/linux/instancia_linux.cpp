// The session's marker is an exclusive, non-blocking flock on
// $XDG_RUNTIME_DIR/<nombre>.lock (else /tmp/<nombre>-<uid>.lock); the folder's marker a
// flock on <carpeta>/<nombre>.lock, since two sessions of one user (a cron job, an ssh
// login without a runtime folder) can share the data folder on Linux. In /tmp anyone
// can create the name first: a file owned by another user marks nothing of ours.
#include "plataforma/instancia.h"

#include <unistd.h>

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

ResultadoMarca Bloquear(const std::string& ruta) {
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
  return ResultadoMarca::SinManejador;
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
  return Bloquear(Utf8(RutaMarcaInstancia(nombre)));
}

ResultadoMarca CrearMarcaCarpeta(std::u16string_view carpeta, std::u16string_view nombre) {
  if (!NombreValido(nombre) || carpeta.empty()) return ResultadoMarca::SinManejador;
  return Bloquear(Utf8(carpeta) + "/" + Utf8(nombre) + ".lock");
}

}  // namespace plataforma
