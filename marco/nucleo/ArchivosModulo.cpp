#include "marco/nucleo/ArchivosModulo.h"

#include <algorithm>

#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "plataforma/archivos.h"
#include "plataforma/texto.h"

using comun::BorrarArchivo;
using comun::FormatearFechaHora;
using comun::RutaConExtension;
using comun::TamanoArchivo;

namespace marco::nucleo {

namespace {

constexpr int kGeneraciones = 5;
constexpr int kUltimoLimpiado = 100;
constexpr size_t kCorteBase = 4;

std::u16string Generacion(const std::u16string& base, int n) {
  return base + u"_" + plataforma::DesdeUtf8(std::to_string(n)) + u".log";
}

// Moves the full log aside as generation 1. Renames never replace, so a generation
// that cannot be moved up keeps the ones below it, and the log itself, in place.
void Rotar(const std::u16string& ruta) {
  const std::u16string base = ruta.substr(0, ruta.size() - std::min(ruta.size(), kCorteBase));
  for (int i = kGeneraciones; i <= kUltimoLimpiado; ++i) BorrarArchivo(Generacion(base, i));
  for (int n = kGeneraciones - 1; n >= 1; --n)
    plataforma::RenombrarSinReemplazar(Generacion(base, n), Generacion(base, n + 1));
  plataforma::RenombrarSinReemplazar(ruta, Generacion(base, 1));
}

}  // namespace

std::u16string MarcaDeTiempo(const plataforma::FechaHora& momento) {
  return FormatearFechaHora(u"dd/mm/yy hh:mm:ss ", momento);
}

void EscribirLatido(const std::u16string& ruta, const plataforma::Reloj& reloj) noexcept {
  try {
    plataforma::ReemplazarArchivo(ruta, plataforma::AAnsi(MarcaDeTiempo(reloj.Ahora()) + u"\r\n"));
  } catch (...) {
    // A lost heartbeat must not disturb the caller.
  }
}

void BorrarLatido(const std::u16string& ruta) noexcept {
  try {
    BorrarArchivo(ruta);
  } catch (...) {
    // One that cannot be deleted stays, silently.
  }
}

void EscribirLog(std::u16string_view s, const std::u16string& sFileName,
                 const plataforma::Reloj& reloj) noexcept {
  try {
    const std::u16string ruta =
        sFileName.empty() ? RutaConExtension(plataforma::RutaPrograma(), u".log") : sFileName;
    if (TamanoArchivo(ruta) > kUmbralRotacionLog) Rotar(ruta);
    std::u16string linea = MarcaDeTiempo(reloj.Ahora());
    linea += u' ';
    linea += s;
    linea += u"\r\n";
    plataforma::AgregarAArchivo(ruta, plataforma::AAnsi(linea));
  } catch (...) {
    // Logging must never disturb the work that calls it.
  }
}

}  // namespace marco::nucleo
