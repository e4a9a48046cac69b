#include "cotizador/nucleo/ValoresAlmacen.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "plataforma/almacen_registro.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

#ifndef CAMBIOLO_URL_COTIZACION
#error "CAMBIOLO_URL_COTIZACION must come from the build"
#endif

namespace {

// Values at the store's root, and their defaults.
constexpr char16_t kRaiz[] = u"";
constexpr char16_t kValorDireccion[] = u"URL";
constexpr char16_t kDireccionPorDefecto[] = u"";  // the build's address
constexpr char16_t kValorAvisos[] = u"Avisos";
constexpr bool kAvisosPorDefecto = true;
constexpr char16_t kValorUmbral[] = u"AvisoUmbral";
constexpr char16_t kUmbralPorDefecto[] = u"0";  // any change
constexpr char16_t kValorNiveles[] = u"AvisoNiveles";
constexpr char16_t kNivelesPorDefecto[] = u"";  // none
constexpr char16_t kValorMinutos[] = u"MinutosRefresco";
constexpr int kMinutosPorDefecto = 1;
constexpr char16_t kValorSeguirEnBandeja[] = u"SeguirEnBandeja";
constexpr bool kSeguirEnBandejaPorDefecto = false;  // closing ends the program
constexpr char16_t kValorAjustarRegional[] = u"AjustarRegional";
// A user who never chose gets the start that writes the regional settings.
constexpr bool kAjustarRegionalPorDefecto = true;
// The window's place, under its name.
constexpr char16_t kSubrutaVentana[] = u"Main";
constexpr char16_t kValorIzquierda[] = u"Left";
constexpr char16_t kValorArriba[] = u"Top";

}  // namespace

std::u16string DireccionGuardada(const plataforma::AlmacenRegistro& almacen) {
  return almacen.LeerTexto(kRaiz, kValorDireccion, kDireccionPorDefecto);
}

void GuardarDireccion(plataforma::AlmacenRegistro& almacen, std::u16string_view direccion) {
  almacen.EscribirTexto(kRaiz, kValorDireccion, direccion);
}

std::optional<std::u16string> DireccionDelEntorno() {
  // Testing the first character makes a variable set to empty text count as unset.
  if (const char* url = std::getenv("CAMBIOLO_URL"); url && *url) return plataforma::DesdeUtf8(url);
  return std::nullopt;
}

std::u16string DireccionCotizacion(const plataforma::AlmacenRegistro* almacen) {
  if (auto url = DireccionDelEntorno()) return *url;
  // A null store is allowed and skips this step. A missing address and a saved empty one both read
  // as empty, so both fall through to the build's.
  if (almacen)
    if (std::u16string guardada = DireccionGuardada(*almacen); !guardada.empty()) return guardada;
  return plataforma::DesdeUtf8(CAMBIOLO_URL_COTIZACION);
}

AjustesAviso LeerAjustesAviso(const plataforma::AlmacenRegistro& almacen) {
  AjustesAviso a;
  a.activo = almacen.LeerBooleano(kRaiz, kValorAvisos, kAvisosPorDefecto);
  // Each text is parsed on its own: one that fails leaves only its own field at the initial value
  // of AjustesAviso.
  if (auto u = DecimasDesdeTexto(almacen.LeerTexto(kRaiz, kValorUmbral, kUmbralPorDefecto)))
    a.umbralDecimas = *u;
  if (auto n = NivelesDesdeTexto(almacen.LeerTexto(kRaiz, kValorNiveles, kNivelesPorDefecto)))
    a.niveles = *n;
  return a;
}

void GuardarAjustesAviso(plataforma::AlmacenRegistro& almacen, const AjustesAviso& ajustes) {
  almacen.EscribirBooleano(kRaiz, kValorAvisos, ajustes.activo);
  // These texts must stay in a form the parsers in LeerAjustesAviso accept, or the setting is lost
  // on the next read.
  almacen.EscribirTexto(kRaiz, kValorUmbral, TextoDecimas(ajustes.umbralDecimas));
  almacen.EscribirTexto(kRaiz, kValorNiveles, TextoNiveles(ajustes.niveles));
}

namespace {

bool MinutosPermitidos(int minutos) {
  for (int m : kMinutosRefresco)
    if (m == minutos) return true;
  return false;
}

}  // namespace

int LeerMinutosRefresco(const plataforma::AlmacenRegistro& almacen) {
  // A hand-edited or foreign value could ask for a refresh every second or never; only
  // the periods the dialog offers are taken.
  const int32_t m = almacen.LeerEntero(kRaiz, kValorMinutos, kMinutosPorDefecto);
  return MinutosPermitidos(m) ? m : kMinutosPorDefecto;
}

void GuardarMinutosRefresco(plataforma::AlmacenRegistro& almacen, int minutos) {
  if (!MinutosPermitidos(minutos))
    throw std::invalid_argument("refresh period not offered: " + std::to_string(minutos));
  almacen.EscribirEntero(kRaiz, kValorMinutos, minutos);
}

bool LeerSeguirEnBandeja(const plataforma::AlmacenRegistro& almacen) {
  return almacen.LeerBooleano(kRaiz, kValorSeguirEnBandeja, kSeguirEnBandejaPorDefecto);
}

void GuardarSeguirEnBandeja(plataforma::AlmacenRegistro& almacen, bool seguir) {
  almacen.EscribirBooleano(kRaiz, kValorSeguirEnBandeja, seguir);
}

bool LeerAjustarRegional(const plataforma::AlmacenRegistro& almacen) {
  return almacen.LeerBooleano(kRaiz, kValorAjustarRegional, kAjustarRegionalPorDefecto);
}

void GuardarAjustarRegional(plataforma::AlmacenRegistro& almacen, bool ajustar) {
  // A number, 1 or 0, as one set by hand in a .reg file would be.
  almacen.EscribirEntero(kRaiz, kValorAjustarRegional, ajustar ? 1 : 0);
}

std::optional<PosicionVentana> LeerPosicion(const plataforma::AlmacenRegistro& almacen) {
  // INT32_MIN marks a missing value, since zero and negative coordinates are real places: Left
  // -1200 with Top 80 is returned, Left without Top is not.
  const int32_t x = almacen.LeerEntero(kSubrutaVentana, kValorIzquierda, INT32_MIN);
  const int32_t y = almacen.LeerEntero(kSubrutaVentana, kValorArriba, INT32_MIN);
  if (x == INT32_MIN || y == INT32_MIN) return std::nullopt;
  return PosicionVentana{x, y};
}

// Both in one write of the store, and none when the window closes where it opened.
void GuardarPosicion(plataforma::AlmacenRegistro& almacen, PosicionVentana posicion) {
  almacen.EscribirEnteros(kSubrutaVentana, {{std::u16string(kValorIzquierda), posicion.x},
                                            {std::u16string(kValorArriba), posicion.y}});
}

}  // namespace cotizador::nucleo
