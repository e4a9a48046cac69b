// The core's text (UTF-16, std::u16string) as the toolkit's, at the boundary.
#pragma once

#include <QString>
#include <string_view>

inline QString TextoQt(std::u16string_view t) {
  return QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size()));
}
