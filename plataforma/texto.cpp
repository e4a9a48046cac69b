// The conversions that do not depend on the system's code page.
#include "plataforma/texto.h"

#include <cstdint>
#include <cstring>

#include "plataforma/texto_utf.h"

namespace plataforma {
namespace utf {
namespace {

constexpr char16_t kReemplazo = 0xFFFD;

// Writes the shortest form for the value: U+20AC falls in the three-byte range and gives E2 82 AC.
// Surrogates are not checked here and would be encoded as three bytes, so callers replace them
// first.
void AgregarUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8; a byte that does not start a valid sequence goes to `invalido`.
template <typename F>
std::u16string DecodificarUtf8(std::string_view b, F&& invalido) {
  std::u16string r;
  // A byte never yields more than one code unit (four bytes give at most a surrogate pair), so
  // this reserve is enough.
  r.reserve(b.size());
  size_t i = 0;
  while (i < b.size()) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      r += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    // Count of continuation bytes expected. It stays 0 for a stray continuation byte or a lead of
    // F8 and above, which makes the byte invalid below.
    int n = 0;
    char32_t cp = 0;
    char32_t minimo = 0;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F, minimo = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F, minimo = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07, minimo = 0x10000;
    }
    // The last byte of the sequence is at i + n and must exist; this test comes before the loop
    // reads ahead.
    bool ok = n > 0 && i + n < b.size();
    if (ok) {
      for (int k = 1; k <= n; ++k) {
        unsigned char d = static_cast<unsigned char>(b[i + k]);
        if ((d & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (d & 0x3F);
      }
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
    if (ok && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      AgregarUtf16(r, cp);
      i += n + 1;
    } else {
      // Just the lead byte is given up, and decoding resumes at the next one. E2 82 41 makes two
      // calls, for E2 and 82, and then yields 'A'.
      r += invalido(c);
      ++i;
    }
  }
  return r;
}

}  // namespace

// Above U+FFFF the value splits into two halves of ten bits: U+1F600 less 0x10000 is 0xF600, which
// gives D83D DE00. The caller keeps c at or below U+10FFFF.
void AgregarUtf16(std::u16string& s, char32_t c) {
  if (c < 0x10000) {
    s += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    s += static_cast<char16_t>(0xD800 + (c >> 10));
    s += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

std::string AUtf8ConEscapes(std::u16string_view texto) {
  std::string r;
  r.reserve(texto.size());
  PorCodigo(texto, [&](char32_t c) {
    // Escapes lie inside the surrogate range, so they must be recognised before the test below
    // turns surrogates into '?'.
    if (EsEscape(c)) {
      r += static_cast<char>(c - kEscapeBase);
    } else {
      if (c >= 0xD800 && c <= 0xDFFF) c = '?';
      AgregarUtf8(r, c);
    }
  });
  return r;
}

// ASCII bytes always decode, so the escapes made here run from U+DC80 up. An encoded surrogate
// such as ED B2 80 is refused and kept as three escapes, so it cannot be confused with an escape
// itself.
std::u16string DesdeUtf8ConEscapes(std::string_view bytes) {
  return DecodificarUtf8(bytes, Escape);
}

bool DesdeUtf8Valido(std::string_view bytes, std::u16string& salida) {
  // Each byte gives at most one code unit, so the text is written in place and cut to
  // its length at the end: a page is mostly ASCII and this loop runs once a minute.
  salida.resize(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const fin = p + bytes.size();
  char16_t* o = salida.data();
  auto continuacion = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (p < fin) {
    // Eight ASCII bytes at a time: most of a page is markup.
    std::uint64_t ocho;
    // The mask tests the top bit of each byte, so byte order does not matter, and memcpy allows
    // any alignment. The length test must come first, to keep the read inside the input.
    if (fin - p >= 8 && (std::memcpy(&ocho, p, 8), (ocho & 0x8080808080808080u) == 0)) {
      for (int k = 0; k < 8; ++k) o[k] = p[k];
      o += 8;
      p += 8;
      continue;
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      *o++ = c;
      // C0 and C1 are left out because they could only start overlong forms of ASCII.
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (fin - p < 2 || !continuacion(p[1])) return false;
      *o++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // The length is tested before p[1] and p[2] are read; the order of the conditions matters.
      if (fin - p < 3 || !continuacion(p[1]) || !continuacion(p[2])) return false;
      const char32_t cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
      *o++ = static_cast<char16_t>(cp);
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (fin - p < 4 || !continuacion(p[1]) || !continuacion(p[2]) || !continuacion(p[3]))
        return false;
      const char32_t cp =
          ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      // F4 90 80 80 decodes to 0x110000 and fails here, although its lead byte is in range.
      if (cp < 0x10000 || cp > 0x10FFFF) return false;
      *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      p += 4;
    } else {
      // A lead of 80 to C1 or F5 to FF starts no well-formed sequence.
      return false;
    }
  }
  salida.resize(static_cast<size_t>(o - salida.data()));
  return true;
}

}  // namespace utf

// Escapes count as unpaired surrogates here and become U+FFFD; AUtf8ConEscapes is the one that
// restores their bytes.
std::string Utf8(std::u16string_view texto) {
  std::string r;
  r.reserve(texto.size());
  utf::PorCodigo(texto, [&](char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = utf::kReemplazo;
    utf::AgregarUtf8(r, c);
  });
  return r;
}

// One U+FFFD stands for each bad byte, not for each broken sequence: a text that ends in E2 82
// gets two.
std::u16string DesdeUtf8(std::string_view bytes) {
  return utf::DecodificarUtf8(bytes, [](unsigned char) { return utf::kReemplazo; });
}

std::string Utf16LE(std::u16string_view texto) {
  std::string r;
  r.reserve(texto.size() * 2);
  // Shifts and masks fix the order, low byte first, whatever the machine's own: U+20AC becomes AC
  // 20.
  for (char16_t c : texto) {
    r += static_cast<char>(c & 0xFF);
    r += static_cast<char>(c >> 8);
  }
  return r;
}

std::u16string DesdeUtf16LE(std::string_view bytes) {
  std::u16string r;
  r.reserve(bytes.size() / 2);
  // The casts to unsigned char keep a byte of 0x80 or more from spreading its sign over the other
  // half of the unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    r += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return r;
}

std::u16string DesdeLatin1(std::string_view bytes) {
  std::u16string r(bytes.size(), u'\0');
  // Without the cast, where char is signed, E9 would become U+FFE9 instead of U+00E9.
  for (size_t i = 0; i < bytes.size(); ++i) r[i] = static_cast<unsigned char>(bytes[i]);
  return r;
}

// Works on single units without the locale, so the length and the positions in the text stay the
// same.
std::u16string MayusculasAscii(std::u16string_view texto) {
  std::u16string r(texto);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return r;
}

}  // namespace plataforma
