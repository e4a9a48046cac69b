// The autostart entry of the freedesktop rules: a desktop entry in
// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart), named by the program's own
// desktop-entry id so that it stands in for the installed entry, started at login by
// every desktop that follows them.
#include <cerrno>
#include <string>
#include <string_view>

#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/inicio_sesion.h"
#include "plataforma/linux/xdg.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

// Empty when there is no home folder to keep it in.
std::string CarpetaAutoarranque() {
  const std::string base = CarpetaConfiguracionXdg();
  return base.empty() ? std::string() : base + "/autostart";
}

std::string RutaEntrada(const ProgramaInicio& p) {
  const std::string carpeta = CarpetaAutoarranque();
  return carpeta.empty() ? std::string() : carpeta + "/" + Utf8(p.id) + ".desktop";
}

// The path is the program's own place, which its user chose: any character a file name
// may hold can be in it. As one argument of an Exec line it is quoted, and inside the
// quotes '"', '`', '$' and '\' take a backslash; '%' starts a field code anywhere in
// the line and is written "%%". Without this a path with a space would start another
// program, or run part of the path as a command where a launcher hands the line to a
// shell.
std::string ArgumentoExec(std::string_view ruta) {
  std::string r = "\"";
  for (char c : ruta) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') r += '\\';
    if (c == '%') r += '%';
    r += c;
  }
  return r + "\"";
}

// A value of type string in the file: the file's own escapes come on top of the
// quoting, so each backslash is written twice ("\\$" stands for "\$", which the
// quoting reads as "$").
std::string ValorTexto(std::string_view v) {
  std::string r;
  for (char c : v) {
    if (c == '\\') r += '\\';
    r += c;
  }
  return r;
}

// A line break in a value would end it, and the rules allow no other control
// character in an entry.
void ComprobarTexto(std::u16string_view texto, const char* que) {
  for (char16_t c : texto)
    if (c < 0x20 || c == 0x7F)
      throw Error(std::string("The ") + que +
                  " holds a control character and cannot go into an autostart entry");
}

}  // namespace

bool InicioSesionDisponible() {
  return !CarpetaAutoarranque().empty();
}

std::u16string UbicacionInicioSesion(const ProgramaInicio& programa) {
  return DesdeUtf8(RutaEntrada(programa));
}

// The freedesktop rules keep no list of the user's own beside the entries.
bool InicioApagadoEnElSistema(const ProgramaInicio&) {
  return false;
}

bool IniciaConSesion(const ProgramaInicio& programa) {
  const std::string ruta = RutaEntrada(programa);
  return !ruta.empty() && ExisteArchivo(DesdeUtf8(ruta));
}

void FijarInicioConSesion(const ProgramaInicio& programa, bool iniciar) {
  const std::string ruta = RutaEntrada(programa);
  if (ruta.empty()) throw Error("No home folder to keep the autostart entry in");
  if (programa.id.empty() || programa.id.find(u'/') != std::u16string::npos)
    throw Error("Not a desktop entry id: " + Utf8(programa.id));
  if (!iniciar) {
    if (!ExisteArchivo(DesdeUtf8(ruta))) return;
    if (!BorrarArchivoSO(DesdeUtf8(ruta)))
      throw ErrorES("Cannot remove \"" + ruta + "\". " + TextoErrno(errno), errno);
    return;
  }
  ComprobarTexto(programa.ruta, "program's path");
  ComprobarTexto(programa.nombre, "name");
  ComprobarTexto(programa.comentario, "comment");
  const std::string carpeta = CarpetaAutoarranque();
  if (const int e = CrearCarpetaYPadres(DesdeUtf8(carpeta)))
    throw ErrorES("Cannot create \"" + carpeta + "\". " + TextoErrno(e), e);
  std::string entrada = "[Desktop Entry]\nType=Application\n";
  entrada += "Name=" + ValorTexto(Utf8(programa.nombre)) + "\n";
  if (!programa.comentario.empty())
    entrada += "Comment=" + ValorTexto(Utf8(programa.comentario)) + "\n";
  entrada += "Exec=" + ValorTexto(ArgumentoExec(Utf8(programa.ruta))) + "\n";
  // The file itself, unquoted (a plain value, not a command line): a session skips an
  // entry whose program is gone, as after the package's removal, instead of trying it
  // at every login.
  entrada += "TryExec=" + ValorTexto(Utf8(programa.ruta)) + "\n";
  entrada += "Icon=" + ValorTexto(Utf8(programa.id)) + "\nTerminal=false\n";
  // Another user's file or a link at the name is never written through.
  if (!ReemplazarArchivoPropio(DesdeUtf8(ruta), entrada))
    throw ErrorES("Cannot write \"" + ruta + "\". " + TextoErrno(errno), errno);
}

}  // namespace plataforma
