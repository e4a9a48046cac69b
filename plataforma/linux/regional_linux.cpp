#include "plataforma/regional.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/errores.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

namespace plataforma {
namespace {

thread_local std::optional<FalloColmena> t_ultimoFallo;

std::optional<Colmena> ColmenaDe(LCID locale) {
  if (locale == kLocaleUserDefault) return Colmena::UsuarioActual;
  if (locale == kLocaleSystemDefault) return Colmena::UsuariosPorDefecto;
  return std::nullopt;
}

const char16_t* NombreValor(LCTYPE tipo) {
  switch (tipo) {
    case kLocaleSList:
      return u"sList";
    case kLocaleSDecimal:
      return u"sDecimal";
    case kLocaleSThousand:
      return u"sThousand";
    case kLocaleSMonDecimalSep:
      return u"sMonDecimalSep";
    case kLocaleSMonThousandSep:
      return u"sMonThousandSep";
    case kLocaleSDate:
      return u"sDate";
    case kLocaleSTime:
      return u"sTime";
    case kLocaleSTimeFormat:
      return u"sTimeFormat";
    default:
      return nullptr;
  }
}

// The first separator of a strftime pattern such as "%d/%m/%y" or "%H:%M:%S".
char16_t SeparadorDePatron(const char* patron, char16_t defecto) {
  if (!patron) return defecto;
  for (const char* p = patron; *p; ++p) {
    if (*p == '%') {
      if (p[1]) ++p;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80 && !std::isalnum(c) && c != ' ') return static_cast<char16_t>(c);
  }
  return defecto;
}

// The first character of a C library locale value (in the locale's code set), or
// `defecto` when it is empty.
char16_t PrimeroPosix(const char* valor, char16_t defecto) {
  const std::u16string t = DesdeAnsi(valor ? valor : "");
  return t.empty() ? defecto : t[0];
}

// What Windows sets from a time format besides the format itself: the separator after
// the hours (sTime), the 24-hour clock (iTime), the hours' leading zero (iTLZero) and
// the AM/PM mark before the time (iTimePrefix). Nothing for a format without hours
// followed by minutes.
std::vector<std::pair<const char16_t*, std::u16string>> DerivadosDelFormatoDeHora(
    std::u16string_view formato) {
  const size_t hora = formato.find_first_of(u"Hh");
  if (hora == std::u16string_view::npos) return {};
  size_t finHora = hora;
  while (finHora < formato.size() && formato[finHora] == formato[hora]) ++finHora;
  const size_t minutos = formato.find(u'm', finHora);
  if (minutos == std::u16string_view::npos || minutos == finHora) return {};
  const size_t marca = formato.find(u't');
  return {{u"sTime", std::u16string(formato.substr(finHora, minutos - finHora))},
          {u"iTime", formato[hora] == u'H' ? u"1" : u"0"},
          {u"iTLZero", finHora - hora > 1 ? u"1" : u"0"},
          {u"iTimePrefix", marca != std::u16string_view::npos && marca < hora ? u"1" : u"0"}};
}

}  // namespace

// The C library's locale (LC_NUMERIC, LC_TIME) as set by setlocale(LC_ALL, "").
SeparadoresSistema LeerSeparadoresSistema() {
  SeparadoresSistema s;
  s.decimal = PrimeroPosix(nl_langinfo(RADIXCHAR), s.decimal);
  s.miles = PrimeroPosix(nl_langinfo(THOUSEP), s.miles);
  s.fecha = SeparadorDePatron(nl_langinfo(D_FMT), s.fecha);
  s.hora = SeparadorDePatron(nl_langinfo(T_FMT), s.hora);
  return s;
}

LCID GetUserDefaultLCID() {
  return kLocaleUserDefault;
}

LCID GetSystemDefaultLCID() {
  return kLocaleSystemDefault;
}

namespace {

using Valores = std::vector<std::pair<std::u16string, ValorRegistro>>;

ValorRegistro Texto(std::u16string texto) {
  ValorRegistro v;
  v.tipo = TipoValor::Texto;
  v.texto = std::move(texto);
  return v;
}

// What one setting writes: its own value and, for a time format, the ones Windows
// derives from it, so that a time separator written before the format does not
// outlive it; the program's start relies on that.
Valores ValoresDeAjuste(const AjusteLocale& a) {
  Valores v{{NombreValor(a.tipo), Texto(a.valor)}};
  if (a.tipo == kLocaleSTimeFormat)
    for (auto& [derivado, texto] : DerivadosDelFormatoDeHora(a.valor))
      v.emplace_back(derivado, Texto(std::move(texto)));
  return v;
}

// The value that `nombre` holds among `valores` (without regard to case, as the
// registry matches names): the last one given, or none.
const ValorRegistro* Buscar(const Valores& valores, std::u16string_view nombre) {
  const std::u16string buscado = MayusculasAscii(nombre);
  for (auto it = valores.rbegin(); it != valores.rend(); ++it)
    if (MayusculasAscii(it->first) == buscado) return &it->second;
  return nullptr;
}

// Whether the setting's values end the run (`final`) as they are stored: then writing
// the run would change nothing that the setting stands for.
bool EnSuSitio(const AjustesInternacionales& guardados, const Valores& final,
               const Valores& delAjuste) {
  for (const auto& [nombre, valor] : delAjuste) {
    const ValorRegistro* guardado = Buscar(guardados, nombre);
    if (!guardado || !(*guardado == *Buscar(final, nombre))) return false;
  }
  return true;
}

}  // namespace

// Each hive file is replaced as a whole, two flushes to disk and a rename, and a start
// finds its values in place nearly always: the settings of one locale in a row are
// written at once, and only when they change what is stored. Row by row the time
// format would write the user's time separator back after the row before it changed
// it, so only the end result of the run is compared.
size_t EstablecerAjustesLocale(const std::vector<AjusteLocale>& ajustes) {
  t_ultimoFallo.reset();
  size_t i = 0;
  while (i < ajustes.size()) {
    const std::optional<Colmena> colmena = ColmenaDe(ajustes[i].locale);
    if (!colmena || !NombreValor(ajustes[i].tipo) || !ajustes[i].valor) return i;
    // The run: the settings in a row for this locale, up to one that cannot be named.
    size_t fin = i;
    Valores valores;
    for (; fin < ajustes.size() && ColmenaDe(ajustes[fin].locale) == colmena &&
           NombreValor(ajustes[fin].tipo) && ajustes[fin].valor;
         ++fin)
      for (auto& v : ValoresDeAjuste(ajustes[fin])) valores.push_back(std::move(v));
    AjustesInternacionales guardados;
    try {
      guardados = ValoresDeClave(*colmena, kClaveInternacional);
      ClaveRegistro::Nombrada(*colmena, kClaveInternacional).EscribirVarios(valores);
    } catch (const ErrorColmena& e) {
      t_ultimoFallo = FalloColmena{e.Archivo(), true, e.Linea(), e.TextoLinea()};
      return i;
    } catch (const ErrorRegistro&) {
      // The folder or the file could not be written: the first setting of the run that
      // had to be is the one that failed; those before it were in place already.
      const std::u16string archivo = RutaColmena(*colmena);
      if (!archivo.empty()) t_ultimoFallo = FalloColmena{archivo, false, 0, u""};
      while (i + 1 < fin && EnSuSitio(guardados, valores, ValoresDeAjuste(ajustes[i]))) ++i;
      return i;
    }
    i = fin;
  }
  return i;
}

int SetLocaleInfoW(LCID locale, LCTYPE tipo, const char16_t* valor) {
  return EstablecerAjustesLocale({{locale, tipo, valor}}) == 1 ? 1 : 0;
}

std::optional<FalloColmena> UltimoFalloColmena() {
  return t_ultimoFallo;
}

ValoresRegionales LeerValoresRegionalesUsuario() {
  ValoresRegionales r;
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, kClaveInternacional, false);
  if (!clave) return r;
  auto leer = [&](std::u16string_view nombre) -> std::optional<std::u16string> {
    try {
      std::u16string t = clave->LeerTexto(nombre);
      if (!t.empty()) return t;
    } catch (const ErrorRegistro&) {
      // Not text, or the hive became unreadable: the formatting falls back.
    }
    return std::nullopt;
  };
  r.decimal = leer(u"sDecimal");
  r.miles = leer(u"sThousand");
  r.fecha = leer(u"sDate");
  r.hora = leer(u"sTime");
  return r;
}

ArchivosRegionales ArchivosRegionalesUsuario() {
  ArchivosRegionales r;
  r.archivo = RutaColmena(Colmena::UsuarioActual);
  const size_t pos = r.archivo.rfind(u'/');
  if (pos != std::u16string::npos) r.carpeta = r.archivo.substr(0, pos);
  return r;
}

}  // namespace plataforma
