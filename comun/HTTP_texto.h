// ASCII-only text helpers for protocol text (header names, schemes, host names),
// which compare without case whatever the locale.
#pragma once

#include <string>
#include <string_view>

inline char MinusculaAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline std::string MinusculasAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = MinusculaAscii(c);
  return r;
}

inline bool IgualSinCaso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}
