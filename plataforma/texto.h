// Text conversions at the edges of the core, which holds text as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// UTF-16 <-> UTF-8, for file names and for the toolkit boundary. Unpaired
// surrogates and invalid bytes become U+FFFD.
std::string Utf8(std::u16string_view texto);
std::u16string DesdeUtf8(std::string_view bytes);

// The system's 8-bit code page (on Windows the ANSI code page). A character the code
// page cannot hold becomes the code page's replacement character, '?'.
std::string AAnsi(std::u16string_view texto);
// Bytes in the system's code page to text. A byte that does not decode is kept as a
// lone surrogate U+DC80..U+DCFF, which AAnsi writes back as the same byte.
std::u16string DesdeAnsi(std::string_view bytes);

// UTF-16LE bytes, as Windows stores text, and back. Code units pass as they are,
// unpaired surrogates included; a last odd byte is left out.
std::string Utf16LE(std::u16string_view texto);
std::u16string DesdeUtf16LE(std::string_view bytes);

// Each byte becomes the character of the same code (ISO-8859-1).
std::u16string DesdeLatin1(std::string_view bytes);

// Decodes bytes in the named character set (an IANA name such as "ISO-8859-1"); false
// when the system does not know it.
bool DecodificarCharset(std::string_view bytes, const std::string& charset, std::u16string& salida);

// Upper-cases a to z only; every other character is unchanged.
std::u16string MayusculasAscii(std::u16string_view texto);

}  // namespace plataforma
