#include "comun/Arranque_u.h"

#include <vector>

#include "comun/Defines_u.h"
#include "comun/Funcion_u.h"
#include "plataforma/errores.h"
#include "plataforma/regional.h"

namespace comun {

namespace {

std::u16string g_carpetaAplicacion;
std::u16string g_carpetaDatos;

// Marks whose locale a row is for; the real identifiers are asked for at run time, so a constexpr
// table cannot hold them.
enum class Locale { Sistema, Usuario };

struct AjusteRegional {
  Locale locale;
  plataforma::LCTYPE tipo;
  const char16_t* valor;
  const char* error;
};

// So that numbers and times read and written on this machine take one form. The texts
// are shown to the user as they stand; the monetary rows share those of the plain ones.
constexpr AjusteRegional kAjustes[] = {
    {Locale::Sistema, plataforma::kLocaleSDecimal, u".",
     "No pudo establecerse el punto decimal del sistema = '.'"},
    {Locale::Sistema, plataforma::kLocaleSThousand, u",",
     "No pudo establecerse el separador de miles para del sistema = ','"},
    {Locale::Sistema, plataforma::kLocaleSMonDecimalSep, u".",
     "No pudo establecerse el punto decimal del sistema = '.'"},
    {Locale::Sistema, plataforma::kLocaleSMonThousandSep, u",",
     "No pudo establecerse el separador de miles para del sistema = ','"},
    {Locale::Sistema, plataforma::kLocaleSTimeFormat, u"HH:mm:ss",
     "No pudo establecerse el formato de la hora para el sistema = 'HH:mm:ss'"},
    {Locale::Sistema, plataforma::kLocaleSList, u";",
     "No pudo establecerse el separador de listas para el sistema = ';'"},
    {Locale::Usuario, plataforma::kLocaleSDecimal, u".",
     "No pudo establecerse el separador decimal para el usuario actual = '.'"},
    {Locale::Usuario, plataforma::kLocaleSThousand, u",",
     "No pudo establecerse el separador de miles para el usuario actual = ','"},
    {Locale::Usuario, plataforma::kLocaleSTime, u".",
     "No pudo establecerse el separador de la hora para el usuario actual = '.'"},
    {Locale::Usuario, plataforma::kLocaleSTimeFormat, u"HH:mm:ss",
     "No pudo establecerse el formato de la hora para el usuario actual = 'HH:mm:ss'"},
    {Locale::Usuario, plataforma::kLocaleSList, u";",
     "No pudo establecerse el separador de listas para el usuario actual = ';'"},
};

}  // namespace

void InicializarFuncion(bool ajustarRegional) {
  g_carpetaAplicacion = CarpetaAplicacion();
  g_carpetaDatos = CarpetaDatos();
  // Otherwise every start replaces, for every program of the machine, what the user
  // chose (an Argentine decimal comma, for one).
  if (!ajustarRegional) return;
  const plataforma::LCID usuario = plataforma::GetUserDefaultLCID();
  const plataforma::LCID sistema = plataforma::GetSystemDefaultLCID();
  std::vector<plataforma::AjusteLocale> ajustes;
  for (const AjusteRegional& a : kAjustes)
    ajustes.push_back({a.locale == Locale::Sistema ? sistema : usuario, a.tipo, a.valor});
  // All in their order; a start that finds them in place writes nothing.
  const size_t hechos = plataforma::EstablecerAjustesLocale(ajustes);
  if (hechos < ajustes.size()) throw plataforma::Error(kAjustes[hechos].error);
}

void InicializarFuncion() {
  InicializarFuncion(true);
}

// Returns a reference to the stored string, so running InicializarFuncion again changes what a
// holder sees.
const std::u16string& CarpetaAplicacionFijada() {
  return g_carpetaAplicacion;
}

const std::u16string& CarpetaDatosFijada() {
  return g_carpetaDatos;
}

// Uses a constant rather than reading the regional setting back.
void InicializarDefines() {
  FijarSeparadorDecimal(u'.');
}

void ConfiguracionDeCarga(bool ajustarRegional) {
  InicializarFuncion(ajustarRegional);
  InicializarDefines();
}

void ConfiguracionDeCarga() {
  ConfiguracionDeCarga(true);
}

}  // namespace comun
