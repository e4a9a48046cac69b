/*
 * Wraps the platform layer's file operations and derives the paths the program works with. It
 * holds no state, so the functions can be called in any order. Paths come either from cutting the
 * program file's path or from a special folder of the system, and only CarpetaDatos creates
 * anything on disk for them.
 */
#include "comun/Funcion_u.h"

#include <exception>

#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

namespace comun {

std::string LeerArchivo(const std::u16string& ruta) {
  return plataforma::LeerBytes(ruta);
}

void GrabarArchivo(const std::u16string& ruta, const std::u16string& contenido, bool soloPropio) {
  try {
    // A failed replace leaves the earlier file whole; like the write itself, it is
    // not reported.
    const std::string bytes = plataforma::AAnsi(contenido);
    if (soloPropio)
      plataforma::ReemplazarArchivoPropio(ruta, bytes);
    else
      plataforma::ReemplazarArchivo(ruta, bytes);
  } catch (const std::exception& e) {
    throw plataforma::Error(std::string("Error ") + e.what());
  }
}

std::u16string CarpetaAplicacion() {
  const std::u16string ruta = plataforma::RutaPrograma();
  auto pos = ruta.rfind(plataforma::kSeparador);
  // A path with no separator has no folder part to return.
  if (pos == std::u16string::npos) return u"";
  return ruta.substr(0, pos);
}

std::u16string CarpetaEspecial(int32_t identificador) {
  return plataforma::CarpetaEspecialSO(identificador);
}

std::u16string RutaCarpetaDatos() {
  const std::u16string local = CarpetaEspecial(plataforma::kCsidlLocalAppData);
  return local.empty() ? u"" : local + plataforma::kSeparador + u"korvex";
}

std::u16string CarpetaDatos() {
  std::u16string ruta =
      CarpetaEspecial(plataforma::kCsidlLocalAppData) + plataforma::kSeparador + u"korvex";
  if (!plataforma::ExisteCarpeta(ruta)) {
    // On Windows the parent always exists; a new Linux account may lack it.
    int e = plataforma::CrearCarpetaYPadres(ruta);
    // Nonzero is the system's error code; the exception carries it along with the message.
    if (e != 0) {
      if (plataforma::AccesoDenegado(e)) throw plataforma::ErrorES("File access denied", e);
      throw plataforma::ErrorES("I/O error " + std::to_string(e), e);
    }
  }
  return ruta;
}

std::u16string RutaConExtension(std::u16string_view rutaPrograma, std::u16string_view extension) {
  std::u16string r(rutaPrograma);
  auto barra = r.rfind(plataforma::kSeparador);
  auto punto = r.rfind(u'.');
  // A dot counts only after the last separator, so a folder's dot is left alone: with ".log",
  // "/opt/v1.2/app" becomes "/opt/v1.2/app.log".
  if (punto != std::u16string::npos && (barra == std::u16string::npos || punto > barra))
    r.erase(punto);
  return r + std::u16string(extension);
}

int64_t TamanoArchivo(const std::u16string& ruta) {
  return plataforma::TamanoArchivoSO(ruta);
}

void BorrarArchivo(const std::u16string& ruta) {
  if (plataforma::ExisteArchivo(ruta)) plataforma::BorrarArchivoSO(ruta);
}

}  // namespace comun
