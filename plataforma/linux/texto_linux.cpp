#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <vector>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"
#include "plataforma/texto_utf.h"

namespace plataforma {
namespace {

using utf::Escape;

// The system code page is the character set of the C library's locale (LC_CTYPE).
std::string CodesetActual() {
  const char* cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

bool EsUtf8(const std::string& cs) {
  return cs == "UTF-8" || cs == "utf-8" || cs == "utf8";
}
bool EsAscii(const std::string& cs) {
  return cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs.empty();
}

class Iconv {
 public:
  Iconv(const char* a, const char* de) : cd_(iconv_open(a, de)) {}
  ~Iconv() {
    if (Valido()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Valido() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts bytes in `charset` to UTF-16, byte by byte past anything that does not decode.
bool DecodificarConIconv(std::string_view bytes, const std::string& charset, std::u16string& out) {
  Iconv cd("UTF-16LE", charset.c_str());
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
  while (inleft > 0) {
    char* o = buf.data();
    size_t oleft = buf.size();
    size_t rc = iconv(cd.get(), &in, &inleft, &o, &oleft);
    volcar(buf.size() - oleft);
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete at the end): keep the byte and go on.
      out += Escape(static_cast<unsigned char>(*in));
      ++in;
      --inleft;
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return true;
}

std::string CodificarConIconv(std::u16string_view texto, const std::string& charset) {
  Iconv cd(charset.c_str(), "UTF-32LE");
  std::string out;
  if (!cd.Valido()) {
    utf::PorCodigo(texto, [&](char32_t c) { out += c < 0x80 ? static_cast<char>(c) : '?'; });
    return out;
  }
  char tmp[16];
  utf::PorCodigo(texto, [&](char32_t c) {
    if (utf::EsEscape(c)) {
      out += static_cast<char>(c - utf::kEscapeBase);
      return;
    }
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
      out.append(tmp, sizeof tmp - oleft);
    }
  });
  return out;
}

}  // namespace

std::string AAnsi(std::u16string_view texto) {
  const std::string cs = CodesetActual();
  if (EsUtf8(cs)) return utf::AUtf8ConEscapes(texto);
  if (EsAscii(cs)) {
    std::string r;
    r.reserve(texto.size());
    utf::PorCodigo(texto, [&](char32_t c) {
      if (utf::EsEscape(c))
        r += static_cast<char>(c - utf::kEscapeBase);
      else
        r += c < 0x80 ? static_cast<char>(c) : '?';
    });
    return r;
  }
  return CodificarConIconv(texto, cs);
}

std::u16string DesdeAnsi(std::string_view bytes) {
  const std::string cs = CodesetActual();
  if (EsUtf8(cs)) return utf::DesdeUtf8ConEscapes(bytes);
  if (EsAscii(cs)) {
    std::u16string r;
    r.reserve(bytes.size());
    for (unsigned char b : bytes) r += b < 0x80 ? static_cast<char16_t>(b) : Escape(b);
    return r;
  }
  std::u16string r;
  if (DecodificarConIconv(bytes, cs, r)) return r;
  return DesdeLatin1(bytes);
}

bool DecodificarCharset(std::string_view bytes, const std::string& charset,
                        std::u16string& salida) {
  if (charset.empty()) return false;
  // Nearly every page is UTF-8. For well-formed bytes iconv's answer is the plain
  // decoding, and iconv costs a module load and a two-step conversion: about a sixth of
  // a whole fetch's CPU for a 300 KB page. Anything malformed still goes to iconv, so a
  // stray byte is kept exactly as before.
  if ((IgualSinCasoAscii(charset, "UTF-8") || IgualSinCasoAscii(charset, "UTF8")) &&
      utf::DesdeUtf8Valido(bytes, salida))
    return true;
  return DecodificarConIconv(bytes, charset, salida);
}

}  // namespace plataforma
