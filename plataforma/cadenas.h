// Text helpers that every OS shares: trimming, ASCII-only case for protocol and file
// format names (which compare without case whatever the locale), strict whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plataforma {

// `s` without the characters of `blancos` at either end.
std::string_view Recortar(std::string_view s, std::string_view blancos = " \t");
std::u16string_view Recortar(std::u16string_view s, std::u16string_view blancos = u" \t");

char MinusculaAscii(char c);
std::string MinusculasAscii(std::string_view s);
// Equal when only the case of A to Z differs.
bool IgualSinCasoAscii(std::string_view a, std::string_view b);

// Strict whole-number conversion: leading blanks, an optional sign, decimal digits
// within the signed 32-bit range, and nothing after them. Hexadecimal forms are not
// accepted. Returns nothing for any other text.
std::optional<int32_t> EnteroEstricto(std::u16string_view texto);

// The decimal digits of `v`, with a minus sign before them when it is negative.
std::u16string Numero(int64_t v);

}  // namespace plataforma
