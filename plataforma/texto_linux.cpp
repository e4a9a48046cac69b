/*
 * Converts UTF-16 text to and from bytes in UTF-8, in the locale's code page or in a named
 * character set. AAnsi and DesdeAnsi ask for the locale's codeset on each call, then take a direct
 * path for UTF-8 or ASCII and leave the rest to iconv. A byte of 0x80 or more that a decoder on
 * these paths refuses becomes a lone surrogate, which lets AAnsi restore it. Utf8 and DesdeUtf8
 * keep no such trace and put U+FFFD instead. The codeset follows the program's setlocale call;
 * before one, the C locale applies.
 */
#include "texto.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace plataforma {
namespace {

constexpr char16_t kReemplazo = 0xFFFD;

// Bytes that the code page cannot decode are kept as lone low surrogates
// U+DC80..U+DCFF and written back as the same byte, so a file read and written
// again keeps every byte, even one in another encoding.
constexpr char16_t kEscapeBase = 0xDC00;

bool EsEscape(char32_t c) {
  return c >= 0xDC80 && c <= 0xDCFF;
}

// Walks the code points of UTF-16 text; unpaired surrogates come out as themselves.
template <typename F>
void PorCodigo(std::u16string_view texto, F&& f) {
  for (size_t i = 0; i < texto.size(); ++i) {
    char32_t c = texto[i];
    // The bound is tested before the next unit is read. D83D DE00 joins into 0x10000 + 0xF400 +
    // 0x200, which is U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < texto.size() && texto[i + 1] >= 0xDC00 &&
        texto[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
      ++i;
    }
    f(c);
  }
}

// The caller must have replaced surrogates already. U+00F1 takes the two-byte branch and gives C3
// B1.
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

// A value below 0x10000 is one unit; a larger one becomes a high surrogate with its upper ten bits
// and a low one with the rest.
void AgregarUtf16(std::u16string& s, char32_t c) {
  if (c < 0x10000) {
    s += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    s += static_cast<char16_t>(0xD800 + (c >> 10));
    s += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes UTF-8; a byte that does not start a valid sequence goes to `invalido`.
template <typename F>
std::u16string DecodificarUtf8(std::string_view b, F&& invalido) {
  std::u16string r;
  r.reserve(b.size());
  size_t i = 0;
  while (i < b.size()) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      r += static_cast<char16_t>(c);
      ++i;
      continue;
    }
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
    // A sequence cut at the end of the input is invalid: F0 9F as the last two bytes goes to
    // `invalido` twice.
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
    // These checks need the whole value. ED A0 80 has well-formed continuation bytes but decodes
    // to D800, a surrogate, and is refused.
    if (ok && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (ok) {
      AgregarUtf16(r, cp);
      i += n + 1;
    } else {
      r += invalido(c);
      // Advancing by one byte, not by n + 1, keeps a valid character that follows a broken lead.
      ++i;
    }
  }
  return r;
}

std::string CodesetActual() {
  const char* cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

// Another spelling of the name still works, through iconv.
bool EsUtf8(const std::string& cs) {
  return cs == "UTF-8" || cs == "utf-8" || cs == "utf8";
}
// The first name is what glibc reports for the C locale. An empty name counts as ASCII too, so
// iconv is not asked for a charset without a name.
bool EsAscii(const std::string& cs) {
  return cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs.empty();
}

// Owns one conversion descriptor and closes it once. Copying is disabled because two owners would
// close the same descriptor.
class Iconv {
 public:
  // The target comes first and the source second, as in iconv_open.
  Iconv(const char* a, const char* de) : cd_(iconv_open(a, de)) {}
  ~Iconv() {
    if (Valido()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open signals failure with -1, not with a null pointer.
  bool Valido() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts bytes in `charset` to UTF-16, byte by byte past anything that does not decode.
bool DecodificarConIconv(std::string_view bytes, const std::string& charset, std::u16string& out) {
  // Naming the byte order keeps iconv from writing a byte order mark and matches the
  // low-byte-first reading in `volcar`.
  Iconv cd("UTF-16LE", charset.c_str());
  // An unknown charset leaves `out` untouched, so the caller can fall back.
  if (!cd.Valido()) return false;
  out.clear();
  std::vector<char> buf(4096);
  char* in = const_cast<char*>(bytes.data());
  size_t inleft = bytes.size();
  auto volcar = [&](size_t usados) {
    for (size_t k = 0; k + 1 < usados; k += 2)
      out += static_cast<char16_t>(static_cast<unsigned char>(buf[k]) |
                                   (static_cast<unsigned char>(buf[k + 1]) << 8));
  };
  // iconv moves `in` and `inleft` past what it converted, so each round goes on where the last one
  // stopped.
  while (inleft > 0) {
    char* o = buf.data();
    size_t oleft = buf.size();
    size_t rc = iconv(cd.get(), &in, &inleft, &o, &oleft);
    // Done before the result is looked at: what was converted ahead of a bad byte must come before
    // that byte's mark.
    volcar(buf.size() - oleft);
    if (rc == static_cast<size_t>(-1)) {
      // Just the output buffer was full. It has been emptied above, and the next round uses it
      // from the start.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete at the end): keep the byte and go on.
      out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(*in));
      ++in;
      --inleft;
      // Returns the converter to its initial state, so the byte after the skipped one is decoded
      // afresh.
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  // Bytes that did not decode are no failure; false is kept for a charset iconv does not know.
  return true;
}

std::string CodificarConIconv(std::u16string_view texto, const std::string& charset) {
  Iconv cd(charset.c_str(), "UTF-32LE");
  std::string out;
  if (!cd.Valido()) {
    PorCodigo(texto, [&](char32_t c) { out += c < 0x80 ? static_cast<char>(c) : '?'; });
    return out;
  }
  char tmp[16];
  // One character per call, so one that the charset lacks costs a single '?' and leaves its
  // neighbours alone.
  PorCodigo(texto, [&](char32_t c) {
    // Must come before iconv, which refuses a lone surrogate and would turn the kept byte into
    // '?'.
    if (EsEscape(c)) {
      out += static_cast<char>(c - kEscapeBase);
      return;
    }
    // Little-endian by hand, to match UTF-32LE: U+20AC becomes AC 20 00 00. The last byte is
    // always 0 because code points end at U+10FFFF.
    unsigned char in4[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                            static_cast<unsigned char>(c >> 16), 0};
    char* in = reinterpret_cast<char*>(in4);
    size_t inleft = 4;
    char* o = tmp;
    size_t oleft = sizeof tmp;
    if (iconv(cd.get(), &in, &inleft, &o, &oleft) == static_cast<size_t>(-1)) {
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      out += '?';
    } else {
      // The space used is what was written: for U+20AC in ISO-8859-15, 16 less 15, the one byte
      // A4.
      out.append(tmp, sizeof tmp - oleft);
    }
  });
  return out;
}

}  // namespace

std::string Utf8(std::u16string_view texto) {
  std::string r;
  r.reserve(texto.size());
  PorCodigo(texto, [&](char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = kReemplazo;
    AgregarUtf8(r, c);
  });
  return r;
}

std::u16string DesdeUtf8(std::string_view bytes) {
  return DecodificarUtf8(bytes, [](unsigned char) { return kReemplazo; });
}

std::string AAnsi(std::u16string_view texto) {
  const std::string cs = CodesetActual();
  std::string r;
  if (EsUtf8(cs)) {
    r.reserve(texto.size());
    PorCodigo(texto, [&](char32_t c) {
      // Tested ahead of the surrogate check below, whose range includes the escapes.
      if (EsEscape(c)) {
        r += static_cast<char>(c - kEscapeBase);
      } else {
        if (c >= 0xD800 && c <= 0xDFFF) c = '?';
        AgregarUtf8(r, c);
      }
    });
    return r;
  }
  if (EsAscii(cs)) {
    r.reserve(texto.size());
    PorCodigo(texto, [&](char32_t c) {
      if (EsEscape(c))
        r += static_cast<char>(c - kEscapeBase);
      else
        r += c < 0x80 ? static_cast<char>(c) : '?';
    });
    return r;
  }
  return CodificarConIconv(texto, cs);
}

// Chooses its path by the same tests as AAnsi, so that text read and written under one locale uses
// the same rules both ways.
std::u16string DesdeAnsi(std::string_view bytes) {
  const std::string cs = CodesetActual();
  auto escape = [](unsigned char b) { return static_cast<char16_t>(kEscapeBase + b); };
  if (EsUtf8(cs)) return DecodificarUtf8(bytes, escape);
  if (EsAscii(cs)) {
    std::u16string r;
    r.reserve(bytes.size());
    // With ASCII a byte such as F1 has no meaning and is kept as U+DCF1.
    for (unsigned char b : bytes) r += b < 0x80 ? static_cast<char16_t>(b) : escape(b);
    return r;
  }
  std::u16string r;
  if (DecodificarConIconv(bytes, cs, r)) return r;
  // When iconv does not know the codeset, each byte still gives one character.
  return DesdeLatin1(bytes);
}

std::u16string DesdeLatin1(std::string_view bytes) {
  std::u16string r(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) r[i] = static_cast<unsigned char>(bytes[i]);
  return r;
}

bool DecodificarCharset(std::string_view bytes, const std::string& charset,
                        std::u16string& salida) {
  // iconv implementations commonly take an empty name as the locale's own charset, which is not
  // what the caller named.
  if (charset.empty()) return false;
  return DecodificarConIconv(bytes, charset, salida);
}

// Independent of the locale, so the result does not change with the user's language.
std::u16string MayusculasAscii(std::u16string_view texto) {
  std::u16string r(texto);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return r;
}

}  // namespace plataforma
