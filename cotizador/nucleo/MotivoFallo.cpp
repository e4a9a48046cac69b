/*
 * Turns an exception into a reason for the failure, and the reason into Spanish wording for the
 * user. ClasificarFallo yields a Fallo, which can carry the site's error number or a proxy name
 * for the texts that use them. TextoFallo makes a full sentence of it, naming the site through
 * HostDe, and TextoFalloBreve a short phrase that needs no address. No state is kept between
 * calls.
 */
#include "cotizador/nucleo/MotivoFallo.h"

#include <algorithm>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

Fallo ClasificarFallo(const std::exception& e) {
  // dynamic_cast on a pointer gives null for another type instead of throwing, so the types can be
  // tried in turn. A FalloObtencion brings its own reason; the rest are mapped from their type
  // alone, and an unknown one ends as Otro.
  if (const auto* f = dynamic_cast<const FalloObtencion*>(&e)) return f->Motivo();
  if (dynamic_cast<const plataforma::ErrorConversion*>(&e)) return {MotivoFallo::PrecioIlegible};
  if (dynamic_cast<const plataforma::ErrorPerfil*>(&e) ||
      dynamic_cast<const plataforma::ErrorES*>(&e))
    return {MotivoFallo::GuardarPrecios};
  return {MotivoFallo::Otro};
}

// The order of the cuts matters. The scheme goes first, so that its slashes do not end the host,
// and the path next, so that an "@" inside it is not taken for the end of the user name.
// "u@sitio:8080/a" becomes "u@sitio:8080", then "sitio:8080", then "sitio". Without a scheme, the
// host is read from the first character.
std::u16string HostDe(std::u16string_view direccion) {
  const size_t esquema = direccion.find(u"://");
  std::u16string_view resto =
      esquema == std::u16string_view::npos ? direccion : direccion.substr(esquema + 3);
  resto = resto.substr(0, std::min(resto.find_first_of(u"/?#"), resto.size()));
  if (const size_t arroba = resto.rfind(u'@'); arroba != std::u16string_view::npos)
    resto.remove_prefix(arroba + 1);
  // The port goes; an IPv6 literal keeps its brackets and the colons inside them.
  const size_t corchete = resto.rfind(u']');
  const size_t dosPuntos = resto.rfind(u':');
  // In "[a:b]:80" the bracket is at 4 and the last colon at 5, so the port is cut; in "[a:b]" the
  // last colon is at 2 and stays.
  if (dosPuntos != std::u16string_view::npos &&
      (corchete == std::u16string_view::npos || dosPuntos > corchete))
    resto = resto.substr(0, dosPuntos);
  return std::u16string(resto);
}

std::u16string TextoFallo(const Fallo& fallo, std::u16string_view direccion) {
  std::u16string h = HostDe(direccion);
  // An empty address, or one such as "/x", has no host; general words fill its place so that the
  // sentences below still read whole.
  if (h.empty()) h = u"el sitio de la cotización";
  const std::u16string pagina = u"La página de " + h;
  std::u16string t;
  // There is no default: a reason without a case here would leave t empty, whereas TextoFalloBreve
  // would still give its general phrase.
  switch (fallo.motivo) {
    case MotivoFallo::SinConexion:
      t = u"No se pudo conectar con " + h + u": ¿hay conexión a Internet?";
      break;
    case MotivoFallo::SinRespuesta:
      t = h + u" no respondió a tiempo.";
      break;
    case MotivoFallo::Certificado:
      t = u"El certificado de " + h + u" no es válido para ese sitio.";
      break;
    case MotivoFallo::ConexionSegura:
      t = u"No se pudo establecer una conexión segura con " + h + u".";
      break;
    case MotivoFallo::ErrorDelSitio:
      t = h + u" respondió con el error " + plataforma::Numero(fallo.estado) + u".";
      break;
    case MotivoFallo::RespuestaDanada:
      t = u"La respuesta de " + h + u" llegó incompleta, dañada o demasiado grande.";
      break;
    case MotivoFallo::RedireccionInsegura:
      t = h + u" redirige a una dirección sin cifrar (http), que no se sigue.";
      break;
    case MotivoFallo::DireccionInvalida:
      // Tests the address itself, since h is no longer empty by now. A missing address is asked
      // for, while a wrong one is quoted back in the form DireccionParaMensaje gives it.
      t = direccion.empty()
              ? std::u16string(u"Falta la dirección de la página: escríbala en Preferencias.")
              : u"La dirección «" +
                    plataforma::DesdeUtf8(
                        plataforma::DireccionParaMensaje(plataforma::Utf8(direccion), 100)) +
                    u"» no es válida: corríjala en Preferencias.";
      break;
    case MotivoFallo::Proxy:
      // The proxy's name is optional: without it the sentence starts "El proxy no dio paso a".
      t = (fallo.proxy.empty() ? std::u16string(u"El proxy") : u"El proxy " + fallo.proxy) +
          u" no dio paso a " + h + u": revise la configuración del proxy.";
      break;
    case MotivoFallo::SinPrecios:
      t = pagina + u" llegó sin los precios.";
      break;
    case MotivoFallo::SinCompra:
      t = pagina + u" llegó sin el precio de compra.";
      break;
    case MotivoFallo::SinVenta:
      t = pagina + u" llegó sin el precio de venta.";
      break;
    case MotivoFallo::PrecioIlegible:
      t = pagina + u" trae un precio que no se puede leer.";
      break;
    case MotivoFallo::GuardarPrecios:
      t = u"No se pudieron guardar los precios: ¿está lleno el disco o protegida la carpeta de "
          u"datos?";
      break;
    case MotivoFallo::Otro:
      t = u"La actualización falló; el detalle está en la salida de errores.";
      break;
  }
  // The one exit for all reasons, so the host, the proxy name and the quoted address inserted
  // above all pass through TextoVisible.
  return plataforma::TextoVisible(t);
}

std::u16string TextoFalloBreve(const Fallo& fallo) {
  switch (fallo.motivo) {
    case MotivoFallo::SinConexion:
      return u"sin conexión";
    case MotivoFallo::SinRespuesta:
      return u"el sitio no responde";
    case MotivoFallo::Certificado:
      return u"certificado no válido";
    case MotivoFallo::ConexionSegura:
      return u"sin conexión segura";
    case MotivoFallo::ErrorDelSitio:
      // With an estado of 503 this reads "error 503 del sitio".
      return u"error " + plataforma::Numero(fallo.estado) + u" del sitio";
    case MotivoFallo::RespuestaDanada:
      return u"respuesta dañada";
    case MotivoFallo::RedireccionInsegura:
      return u"redirección sin cifrar";
    case MotivoFallo::DireccionInvalida:
      return u"dirección no válida";
    case MotivoFallo::Proxy:
      return u"el proxy no da paso";
    case MotivoFallo::SinPrecios:
      return u"página sin precios";
    case MotivoFallo::SinCompra:
      return u"página sin compra";
    case MotivoFallo::SinVenta:
      return u"página sin venta";
    case MotivoFallo::PrecioIlegible:
      return u"precio ilegible";
    case MotivoFallo::GuardarPrecios:
      return u"no se pudieron guardar";
    case MotivoFallo::Otro:
      // Otro shares the general phrase after the switch, which also serves any value without a
      // case, so the result is never empty.
      break;
  }
  return u"falló la actualización";
}

}  // namespace cotizador::nucleo
