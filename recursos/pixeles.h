// The pictures a start shows, compiled into the program as the pixels the screen takes
// (recursos/herramientas/pixeles_recursos.cpp writes them from the PNG files at build
// time), so that a start decodes and converts none of them.
#pragma once

#include <cstdint>
#include <string_view>

struct PixelesRecurso {
  const char* nombre;  // as the picture is named among the embedded ones
  int ancho, alto;
  bool alfa;              // premultiplied ARGB32 when true; RGB32 (opaque) when false
  const uint32_t* datos;  // rows of `ancho` pixels, top first
};

// The picture of that name, or nullptr when it is not among them.
const PixelesRecurso* BuscarPixeles(std::string_view nombre);
