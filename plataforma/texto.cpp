// The conversions that are the same on every system.
#include "texto.h"

namespace plataforma {

std::string Utf16LE(std::u16string_view texto) {
  std::string r;
  r.reserve(texto.size() * 2);
  for (char16_t c : texto) {
    r += static_cast<char>(c & 0xFF);
    r += static_cast<char>(c >> 8);
  }
  return r;
}

std::u16string DesdeUtf16LE(std::string_view bytes) {
  std::u16string r;
  r.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    r += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return r;
}

}  // namespace plataforma
