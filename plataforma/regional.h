// Locale identifiers and regional settings. On Windows these are the system calls of
// the same names; here the settings live in the emulated registry, under
// "Control Panel\International" with the value names Windows uses there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/registro.h"

namespace plataforma {

using LCID = uint32_t;
using LCTYPE = uint32_t;

// The pseudo-identifiers Windows accepts for "the current user's locale" and "the
// system default locale" (LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT). The stand-ins
// hand these out, so that SetLocaleInfoW can tell which settings are meant even when
// both locales are the same language.
inline constexpr LCID kLocaleUserDefault = 0x0400;
inline constexpr LCID kLocaleSystemDefault = 0x0800;

// Settings, with the values of the Windows macros LOCALE_S*: named apart from them so
// that a file that includes <windows.h> can use both.
inline constexpr LCTYPE kLocaleSList = 0x0000000C;
inline constexpr LCTYPE kLocaleSDecimal = 0x0000000E;
inline constexpr LCTYPE kLocaleSThousand = 0x0000000F;
inline constexpr LCTYPE kLocaleSMonDecimalSep = 0x00000016;
inline constexpr LCTYPE kLocaleSMonThousandSep = 0x00000017;
inline constexpr LCTYPE kLocaleSDate = 0x0000001D;
inline constexpr LCTYPE kLocaleSTime = 0x0000001E;
inline constexpr LCTYPE kLocaleSTimeFormat = 0x00001003;

// The current user's locale: the user hive (HKEY_CURRENT_USER).
LCID GetUserDefaultLCID();
// The system default locale: the hive of HKEY_USERS\.DEFAULT, since a user process
// cannot change system-wide settings on this system.
LCID GetSystemDefaultLCID();

// Writes one setting of the locale. Non-zero on success; zero when the locale or the
// setting is not one of the above, the value is missing, or the hive cannot be written
// (its key cannot be opened or created, its file cannot be replaced). A time format
// also sets what Windows derives from it: the time separator, the 12/24-hour clock, the
// hours' leading zero and the AM/PM mark's place (sTime, iTime, iTLZero, iTimePrefix).
int SetLocaleInfoW(LCID locale, LCTYPE tipo, const char16_t* valor);

// One setting of one locale, as SetLocaleInfoW takes it.
struct AjusteLocale {
  LCID locale;
  LCTYPE tipo;
  const char16_t* valor;
};

// The settings in their order, with the end result of one SetLocaleInfoW each. Where
// the settings live in files, those in a row for one locale are written at once, and
// not at all when they leave what is stored: a start that finds them in place writes
// nothing. Gives how many took effect from the first: all of them, or the index of the
// one that failed, those before it being in place (UltimoFalloColmena says why).
size_t EstablecerAjustesLocale(const std::vector<AjusteLocale>& ajustes);

// Why the last SetLocaleInfoW or EstablecerAjustesLocale of this thread failed, when the fault lies
// in a hive file (as Windows keeps a failure's cause for GetLastError): the file, whether it could
// not be read (such a file is left as it is) or not written, and the line that cannot be read when
// one line is at fault. Nothing after a success or for any other cause.
struct FalloColmena {
  std::u16string archivo;
  bool lectura = false;
  size_t linea = 0;  // from 1; 0 when no one line is at fault
  std::u16string textoLinea;
};
std::optional<FalloColmena> UltimoFalloColmena();

// The current user's regional values that the program's formatting takes, each as
// stored; nothing when it is missing, empty, not text, or the hive cannot be read.
struct ValoresRegionales {
  std::optional<std::u16string> decimal;  // sDecimal
  std::optional<std::u16string> miles;    // sThousand
  std::optional<std::u16string> fecha;    // sDate
  std::optional<std::u16string> hora;     // sTime
};
ValoresRegionales LeerValoresRegionalesUsuario();

// The separators of the system's own locale, for a setting the user has not stored.
struct SeparadoresSistema {
  char16_t decimal = u'.';
  char16_t miles = u',';
  char16_t fecha = u'/';
  char16_t hora = u':';
};
SeparadoresSistema LeerSeparadoresSistema();

// The user's regional settings, below HKEY_CURRENT_USER.
inline constexpr std::u16string_view kClaveInternacional = u"Control Panel\\International";

// Every value of the current user's "Control Panel\International" key as stored, in
// the file's order: the regional settings have changed only when these have. Nothing
// when the hive cannot be read, for instance half-way through a hand edit.
using AjustesInternacionales = std::vector<std::pair<std::u16string, ValorRegistro>>;
std::optional<AjustesInternacionales> AjustesInternacionalesUsuario();

// The files that hold the regional settings of the current user, to watch for changes
// made while the program runs. A hive is replaced as a whole on every write, so a
// watcher must watch the folder as well and watch the file again after each change.
struct ArchivosRegionales {
  std::u16string carpeta;
  std::u16string archivo;
};
ArchivosRegionales ArchivosRegionalesUsuario();

}  // namespace plataforma
