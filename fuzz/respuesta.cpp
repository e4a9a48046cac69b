// The HTTP client's answer path on raw bytes: any bytes are either refused with
// ErrorRespuestaHTTP or give an answer within the limits, and feeding them in pieces
// of any size gives the same result as feeding them whole.
#include <string>

#include "comprobar.h"
#include "red/HTTP_respuesta.h"
#include "red/errores.h"

using red::AnalizarRespuesta;
using red::ErrorRespuestaHTTP;
using red::kLimiteCuerpoHTTP;
using red::LectorRespuesta;
using red::RespuestaHTTP;

namespace {

struct Resultado {
  bool valido = false;
  RespuestaHTTP respuesta;
};

// The bytes in pieces whose sizes come from `cortes`, then the close.
Resultado PorTrozos(std::string_view bytes, std::string_view cortes) {
  Resultado r;
  try {
    LectorRespuesta lector;
    bool completa = false;
    size_t i = 0, c = 0;
    while (!completa && i < bytes.size()) {
      size_t n = cortes.empty() ? bytes.size()
                                : 1 + static_cast<unsigned char>(cortes[c++ % cortes.size()]);
      n = std::min(n, bytes.size() - i);
      completa = lector.Agregar(bytes.substr(i, n));
      i += n;
    }
    if (!completa) lector.Cerrar();
    r.respuesta = lector.Tomar();
    r.valido = true;
  } catch (const ErrorRespuestaHTTP&) {
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  // The first byte's worth of bytes choose the piece sizes; the rest is the answer.
  std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  if (entrada.empty()) return 0;
  const size_t n = std::min<size_t>(static_cast<unsigned char>(entrada[0]) % 8, entrada.size() - 1);
  const std::string_view cortes = entrada.substr(1, n);
  const std::string_view bytes = entrada.substr(1 + n);

  Resultado entero;
  try {
    entero.respuesta = AnalizarRespuesta(bytes);
    entero.valido = true;
  } catch (const ErrorRespuestaHTTP&) {
  }
  const Resultado trozos = PorTrozos(bytes, cortes);
  COMPROBAR(entero.valido == trozos.valido);
  if (!entero.valido) return 0;

  const RespuestaHTTP& a = entero.respuesta;
  const RespuestaHTTP& b = trozos.respuesta;
  COMPROBAR(a.estado >= 0 && a.estado <= 999);
  COMPROBAR(a.cuerpo.size() <= kLimiteCuerpoHTTP);
  COMPROBAR(a.cuerpo.size() <= bytes.size());
  COMPROBAR(a.estado == b.estado && a.lineaEstado == b.lineaEstado);
  COMPROBAR(a.cabeceras == b.cabeceras);
  COMPROBAR(a.cuerpo == b.cuerpo && a.texto == b.texto);
  return 0;
}
