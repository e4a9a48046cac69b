#include <windows.h>

#include <cctype>
#include <string>

#include "plataforma/texto.h"
#include "plataforma/texto_utf.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

using utf::Escape;

// Bytes in a code page to text. A character that does not decode keeps its bytes as
// escapes, as on Linux, so a file read and written back keeps every byte.
std::u16string Decodificar(std::string_view bytes, UINT pagina) {
  if (pagina == CP_UTF8) return utf::DesdeUtf8ConEscapes(bytes);
  if (bytes.empty()) return u"";
  // Most text decodes whole, in one call.
  if (bytes.size() < 0x7FFFFFFF) {
    const int n = ::MultiByteToWideChar(pagina, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, 0);
    if (n > 0) {
      std::wstring r(static_cast<size_t>(n), L'\0');
      ::MultiByteToWideChar(pagina, MB_ERR_INVALID_CHARS, bytes.data(),
                            static_cast<int>(bytes.size()), r.data(), n);
      return DesdeW(r);
    }
  }
  // Otherwise character by character: one byte, or two where the code page has a
  // lead byte.
  std::u16string r;
  r.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const size_t largo = ::IsDBCSLeadByteEx(pagina, b) && i + 1 < bytes.size() ? 2 : 1;
    wchar_t w[2];
    const int n = ::MultiByteToWideChar(pagina, MB_ERR_INVALID_CHARS, bytes.data() + i,
                                        static_cast<int>(largo), w, 2);
    if (n > 0) {
      r.append(reinterpret_cast<const char16_t*>(w), static_cast<size_t>(n));
    } else {
      for (size_t k = 0; k < largo; ++k) r += Escape(static_cast<unsigned char>(bytes[i + k]));
    }
    i += largo;
  }
  return r;
}

// Text to the ANSI code page. WC_NO_BEST_FIT_CHARS: a character the page lacks becomes
// its replacement character, never a look-alike ("ā" must not turn into "a").
std::string CodificarAnsi(std::u16string_view texto, UINT pagina) {
  if (pagina == CP_UTF8) return utf::AUtf8ConEscapes(texto);
  std::string r;
  r.reserve(texto.size());
  std::u16string tramo;  // characters waiting to be converted together
  auto volcar = [&] {
    if (tramo.empty()) return;
    const wchar_t* w = W(tramo);
    const int n =
        ::WideCharToMultiByte(pagina, WC_NO_BEST_FIT_CHARS, w, static_cast<int>(tramo.size()),
                              nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      const size_t antes = r.size();
      r.resize(antes + static_cast<size_t>(n));
      ::WideCharToMultiByte(pagina, WC_NO_BEST_FIT_CHARS, w, static_cast<int>(tramo.size()),
                            r.data() + antes, n, nullptr, nullptr);
    }
    tramo.clear();
  };
  utf::PorCodigo(texto, [&](char32_t c) {
    if (utf::EsEscape(c)) {
      volcar();
      r += static_cast<char>(c - utf::kEscapeBase);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c >= 0x10000) {
      // No ANSI code page holds a character beyond the 16-bit plane (nor an unpaired
      // surrogate); the call would give one '?' for each of its two units.
      volcar();
      r += '?';
    } else {
      utf::AgregarUtf16(tramo, c);
    }
  });
  volcar();
  return r;
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The Windows code page of a character set's IANA name; 0 when there is none.
UINT PaginaDeCharset(const std::string& charset) {
  const std::string n = Minusculas(charset);
  struct Nombre {
    const char* nombre;
    UINT pagina;
  };
  static constexpr Nombre kNombres[] = {
      {"utf-8", CP_UTF8},    {"utf8", CP_UTF8},     {"us-ascii", 20127},
      {"ascii", 20127},      {"iso-8859-1", 28591}, {"latin1", 28591},
      {"iso_8859-1", 28591}, {"l1", 28591},         {"iso-8859-15", 28605},
      {"latin-9", 28605},    {"koi8-r", 20866},     {"koi8-u", 21866},
      {"shift_jis", 932},    {"windows-31j", 932},  {"euc-jp", 20932},
      {"gb2312", 936},       {"gbk", 936},          {"gb18030", 54936},
      {"big5", 950},         {"euc-kr", 51949},     {"ks_c_5601-1987", 949},
      {"macintosh", 10000},  {"ibm437", 437},       {"ibm850", 850},
  };
  for (const Nombre& e : kNombres)
    if (n == e.nombre) return e.pagina;
  auto numero = [&](std::string_view prefijo) -> UINT {
    if (n.size() <= prefijo.size() || n.compare(0, prefijo.size(), prefijo) != 0) return 0;
    UINT v = 0;
    for (size_t i = prefijo.size(); i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i])) || v > 100000) return 0;
      v = v * 10 + static_cast<UINT>(n[i] - '0');
    }
    return v;
  };
  if (UINT v = numero("windows-")) return v;
  if (UINT v = numero("cp")) return v;
  if (UINT v = numero("iso-8859-"); v >= 2 && v <= 16) return 28590 + v;
  return 0;
}

}  // namespace

std::string AAnsi(std::u16string_view texto) {
  return CodificarAnsi(texto, ::GetACP());
}

std::u16string DesdeAnsi(std::string_view bytes) {
  return Decodificar(bytes, ::GetACP());
}

bool DecodificarCharset(std::string_view bytes, const std::string& charset,
                        std::u16string& salida) {
  const UINT pagina = PaginaDeCharset(charset);
  if (pagina == 0 || !::IsValidCodePage(pagina)) return false;
  salida = Decodificar(bytes, pagina);
  return true;
}

}  // namespace plataforma
