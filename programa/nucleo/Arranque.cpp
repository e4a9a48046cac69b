#include "programa/nucleo/Arranque.h"

#include <exception>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/cadenas.h"
#include "plataforma/instancia.h"
#include "plataforma/texto.h"

namespace programa::nucleo {

bool OtraInstanciaActiva(const std::u16string& titulo, const std::u16string& carpetaDatos) {
  using plataforma::ResultadoMarca;
  // A marker file of another user (anyone can create names in /tmp) marks nothing of
  // ours; the data folder's marker below still keeps this user to one instance.
  const ResultadoMarca sesion = plataforma::CrearMarcaInstancia(titulo);
  if (sesion != ResultadoMarca::Creada && sesion != ResultadoMarca::Ajena) return true;
  // Two sessions of one user (another runtime folder, or none: a cron job, an ssh
  // login) share the data folder, and two instances there would rewrite the same
  // journal, each from its own copy. A folder where no marker can be made (a read-only
  // one) refuses nothing: its files are replaced through the folder, so neither
  // instance can rewrite them there.
  return plataforma::CrearMarcaCarpeta(carpetaDatos, titulo) == ResultadoMarca::YaExiste;
}

bool AjustarRegionalAlIniciar(const std::u16string& titulo) {
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\" + titulo);
  try {
    return ::cotizador::nucleo::LeerAjustarRegional(almacen);
  } catch (const std::exception&) {
    // A hive that cannot be read: the described start, whose writing then tells why.
    return true;
  }
}

std::u16string MensajeFalloDeCarga(std::u16string_view motivo,
                                   const std::optional<plataforma::FalloColmena>& fallo) {
  std::u16string m(motivo);
  if (!fallo) return m;
  if (!fallo->lectura) return m + u"\nNo se puede escribir " + fallo->archivo;
  if (fallo->linea == 0) return m + u"\nNo se puede leer " + fallo->archivo;
  // A hive line can be as long as a whole value, and a lone CR can sit inside one.
  std::u16string linea = fallo->textoLinea;
  for (char16_t& c : linea)
    if (c == u'\t') c = u' ';
  return m + u"\nNo se puede leer " + fallo->archivo + u", línea " +
         plataforma::Numero(static_cast<int64_t>(fallo->linea)) + u": " +
         plataforma::TextoVisible(linea, 160);
}

std::u16string LineaFalloDeArranque(std::u16string_view mensaje) {
  std::u16string linea = u"Cambiolo: ";
  for (char16_t c : mensaje) {
    if (c == u'\n')
      linea += u" \u2014 ";
    else
      linea += c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) ? u' ' : c;
  }
  return linea + u"\n";
}

}  // namespace programa::nucleo
