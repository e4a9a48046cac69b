// The page's UTF-8 decoded in one pass agrees with iconv on any bytes: whatever the quick
// decoding takes as well formed, iconv converts whole, to the same text. (What it refuses
// goes to iconv itself.)
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "comprobar.h"
#include "plataforma/texto_utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
  std::u16string rapido;
  if (!plataforma::utf::DesdeUtf8Valido(bytes, rapido)) return 0;

  static const iconv_t conversor = iconv_open("UTF-16LE", "UTF-8");
  COMPROBAR(conversor != reinterpret_cast<iconv_t>(-1));
  iconv(conversor, nullptr, nullptr, nullptr, nullptr);
  // At most one UTF-16 unit per byte, as in the quick decoding.
  std::u16string referencia(largo, u'\0');
  char* entrada = const_cast<char*>(bytes.data());
  size_t quedaEntrada = largo;
  char* salida = reinterpret_cast<char*>(referencia.data());
  size_t quedaSalida = largo * sizeof(char16_t);
  const size_t r = iconv(conversor, &entrada, &quedaEntrada, &salida, &quedaSalida);
  COMPROBAR(r != static_cast<size_t>(-1) && quedaEntrada == 0);
  referencia.resize(largo - quedaSalida / sizeof(char16_t));
  COMPROBAR(rapido == referencia);
  return 0;
}
