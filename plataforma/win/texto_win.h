// The core's UTF-16 text as the wide-character text of the Windows API: the same
// 16-bit units, so only the pointer type changes. Internal to the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline const wchar_t* W(const std::u16string& texto) {
  return reinterpret_cast<const wchar_t*>(texto.c_str());
}

inline std::u16string DesdeW(std::wstring_view texto) {
  return std::u16string(reinterpret_cast<const char16_t*>(texto.data()), texto.size());
}

}  // namespace plataforma
