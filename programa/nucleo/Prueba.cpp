#include "programa/nucleo/Prueba.h"

#include "cotizador/nucleo/PruebaPagina.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "programa/nucleo/Arranque.h"

namespace programa::nucleo {

namespace {

// An address as typed, named in a line of a terminal: without its user part (it may
// hold a password) and without a control character that could drive the terminal.
std::string Nombrada(const std::u16string& direccion) {
  return plataforma::Utf8(plataforma::TextoVisible(
      plataforma::DesdeUtf8(plataforma::DireccionParaMensaje(plataforma::Utf8(direccion), 100))));
}

// The address in force, read from the store without writing to it.
std::u16string DireccionEnUso() {
  plataforma::AlmacenRegistro almacen;
  almacen.FijarRaiz(u"Software\\korvex\\" + std::u16string(kNombrePrograma));
  return ::cotizador::nucleo::DireccionCotizacion(&almacen);
}

}  // namespace

Respuesta ResponderPrueba(const std::optional<std::string>& direccion,
                          const ::cotizador::nucleo::FuncionObtener& obtener) {
  using ::cotizador::nucleo::ResultadoPrueba;
  if (!obtener) return {"", "cambiolo: esta compilación no trae páginas\n", 1};
  const std::u16string pedida = direccion ? plataforma::DesdeUtf8(*direccion) : DireccionEnUso();
  if (direccion && pedida.empty())
    return {"", "cambiolo: falta la dirección después de --probar=\n", 2};
  const ResultadoPrueba r = ::cotizador::nucleo::ProbarPagina(obtener, pedida);
  if (r.fin == ResultadoPrueba::Fin::DireccionInvalida)
    return {"", "cambiolo: «" + Nombrada(pedida) + "» no es una dirección http:// ni https://\n",
            r.Codigo()};
  Respuesta respuesta;
  for (const std::u16string& linea : r.Lineas()) respuesta.salida += plataforma::Utf8(linea) + "\n";
  if (!r.detalle.empty()) respuesta.error = "cambiolo: " + plataforma::Utf8(r.detalle) + "\n";
  respuesta.codigo = r.Codigo();
  return respuesta;
}

}  // namespace programa::nucleo
