// The journal file's loading: any bytes give a text whose every line break is CR LF,
// as many breaks as the file had, and loading that text again changes nothing. The
// journal kept as bytes reads as that text, line by line too, and a line added to it
// adds what the text rule adds.
#include <clocale>
#include <string>

#include "Diario.h"
#include "comprobar.h"
#include "texto.h"

namespace {

// Line breaks as the journal counts them: CR LF, a lone CR or a lone LF is one.
size_t Saltos(std::u16string_view t) {
  size_t n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    if (t[i] == u'\r' || t[i] == u'\n') ++n;
  }
  return n;
}

void Comprobar(std::string_view bytes) {
  const std::u16string texto = TextoDiarioDesdeBytes(bytes);
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'\r') COMPROBAR(i + 1 < texto.size() && texto[i + 1] == u'\n');
    if (texto[i] == u'\n') COMPROBAR(i > 0 && texto[i - 1] == u'\r');
  }
  COMPROBAR(Saltos(texto) == Saltos(plataforma::DesdeAnsi(bytes)));
  COMPROBAR(NormalizarSaltos(texto) == texto);
  // The journal is saved in the code page and loaded again at the next start: the
  // text must survive that trip.
  COMPROBAR(TextoDiarioDesdeBytes(plataforma::AAnsi(texto)) == texto);

  Diario diario;
  diario.Cargar(std::string(bytes));
  COMPROBAR(plataforma::DesdeAnsi(diario.Bytes()) == texto);
  COMPROBAR(diario.IgualAlCargado() == (diario.Bytes() == bytes));
  std::string juntas;
  for (size_t i = 0; i < diario.Lineas(); ++i) {
    if (i > 0) juntas += "\r\n";
    juntas += diario.Linea(i);
  }
  COMPROBAR(juntas == diario.Bytes());
  const std::u16string linea = u"14/03 10:25 VENTA 1050 -> 1060";
  const size_t lineas = diario.Lineas();
  COMPROBAR(diario.Agregar(linea) == AgregadoAlDiario(texto, linea));
  COMPROBAR(diario.Texto() == texto + AgregadoAlDiario(texto, linea));
  COMPROBAR(diario.Lineas() == lineas + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
  // The code page is the C library's: a plain ASCII one and UTF-8 behave apart.
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_CTYPE, locale);
    Comprobar(bytes);
  }
  return 0;
}
