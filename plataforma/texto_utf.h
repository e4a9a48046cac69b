// The pieces of the text conversions that every system shares: UTF-8 both ways and
// the escape that keeps undecodable bytes. Internal to the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace plataforma::utf {

// Bytes that the code page cannot decode are kept as lone low surrogates
// U+DC80..U+DCFF and written back as the same byte, so a file read and written
// again keeps every byte, even one in another encoding.
inline constexpr char16_t kEscapeBase = 0xDC00;

inline bool EsEscape(char32_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

inline char16_t Escape(unsigned char byte) {
  return static_cast<char16_t>(kEscapeBase + byte);
}

// Walks the code points of UTF-16 text; unpaired surrogates come out as themselves.
template <typename F>
void PorCodigo(std::u16string_view texto, F&& f) {
  for (size_t i = 0; i < texto.size(); ++i) {
    char32_t c = texto[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < texto.size() && texto[i + 1] >= 0xDC00 &&
        texto[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
      ++i;
    }
    f(c);
  }
}

void AgregarUtf16(std::u16string& s, char32_t c);

// The code page's text when the code page is UTF-8: escapes go back to their byte and
// an unpaired surrogate, which UTF-8 cannot hold, becomes '?'.
std::string AUtf8ConEscapes(std::u16string_view texto);
// UTF-8 bytes to text, a byte that does not start a valid sequence kept as its escape.
std::u16string DesdeUtf8ConEscapes(std::string_view bytes);
// Well-formed UTF-8 to text in one pass; false (and `salida` unspecified) when any byte
// is not part of a well-formed sequence: no overlong forms, surrogates or code points
// past U+10FFFF, no sequence cut at the end.
bool DesdeUtf8Valido(std::string_view bytes, std::u16string& salida);

}  // namespace plataforma::utf
