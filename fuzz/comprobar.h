// What the fuzz targets share: a check that stops the run with a message, so that
// libFuzzer keeps the input that broke a property, and the splitting of one input
// into several fields.
#pragma once

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define COMPROBAR(condicion)                                                     \
  do {                                                                           \
    if (!(condicion)) {                                                          \
      std::fprintf(stderr, "%s:%d: falla %s\n", __FILE__, __LINE__, #condicion); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

// Hands out the input's fields in turn, split at a separator byte; the last field
// takes the rest.
class Campos {
 public:
  Campos(const uint8_t* datos, size_t largo)
      : resto_(reinterpret_cast<const char*>(datos), largo) {}

  std::string_view Siguiente(char separador = '\x01') {
    const auto p = resto_.find(separador);
    std::string_view campo = resto_.substr(0, p);
    resto_ = p == std::string_view::npos ? std::string_view() : resto_.substr(p + 1);
    return campo;
  }
  std::string_view Resto() const { return resto_; }

 private:
  std::string_view resto_;
};

// Runs `comprobar` under each kind of code page the C library may give: a plain ASCII
// one and UTF-8 behave apart.
template <typename F>
void EnCadaPaginaDeCodigos(F&& comprobar) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_CTYPE, locale);
    comprobar();
  }
}
