// Text helpers that every OS shares: trimming, ASCII-only case for protocol and file
// format names (which compare without case whatever the locale), strict whole numbers.
#pragma once

#include <cstdint>
#include <exception>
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

// How much of a text from outside (a page, a server's answer, an address, a failure
// that quotes them) is shown.
inline constexpr size_t kMaximoVisible = 300;

// A text from outside made fit for a tooltip, a message box, standard error or a log
// line: every control character (C0, DEL, C1, line and paragraph separators) becomes
// U+FFFD, so no byte can drive a terminal or break the line, and a text longer than
// `maximo` characters is cut there with "…" (never inside a surrogate pair). It is
// still plain text: a window shows it as such, never as markup.
std::u16string TextoVisible(std::u16string_view texto, size_t maximo = kMaximoVisible);

// How much of a failure's message an error box or a start's failure report shows.
inline constexpr size_t kMaximoFallo = 4 * kMaximoVisible;

// A failure's message as a window, a box or standard error shows it: the program's
// failures carry their message as UTF-8, and it may quote a page, a line of a user's
// file or a store's text, so it is made visible as any text from outside.
std::u16string TextoDeFallo(const std::exception& e);

// An address as a message may name it: without the user part of its authority
// ("https://user:secret@host/" gives "https://host/"), cut after `maximo` bytes (at a
// character's start) with "…".
std::string DireccionParaMensaje(std::string_view direccion, size_t maximo = 200);

}  // namespace plataforma
