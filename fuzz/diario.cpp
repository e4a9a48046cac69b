// The journal file's loading: any bytes are kept as they are and give a text whose
// every line break is CR LF, as many breaks as the file had, and saving and loading it
// again changes nothing. The journal reads as that text line by line too, the same
// lines whether found from the start or from the end back, and a line added to it
// comes last, one line more.
#include <clocale>
#include <string>
#include <vector>

#include "comprobar.h"
#include "cotizador/nucleo/Diario.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::NormalizarSaltos;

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

// The bytes with every break made CR LF, and split at them: the plain reading.
std::vector<std::string> LineasLlanas(std::string_view b) {
  std::vector<std::string> r(1);
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] == '\r' || b[i] == '\n') {
      if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
      r.emplace_back();
    } else {
      r.back() += b[i];
    }
  }
  return r;
}

void Comprobar(std::string_view bytes) {
  Diario diario;
  diario.Cargar(std::string(bytes));
  const std::u16string texto = diario.Texto();
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'\r') COMPROBAR(i + 1 < texto.size() && texto[i + 1] == u'\n');
    if (texto[i] == u'\n') COMPROBAR(i > 0 && texto[i - 1] == u'\r');
  }
  COMPROBAR(Saltos(texto) == Saltos(plataforma::DesdeAnsi(bytes)));
  COMPROBAR(NormalizarSaltos(texto) == texto);
  COMPROBAR(diario.Bytes() == bytes);
  // The journal is saved as its bytes, or as its text in the code page, and loaded
  // again at the next start: either way it must come back unchanged.
  for (const std::string& guardado : {std::string(diario.Bytes()), plataforma::AAnsi(texto)}) {
    Diario otra;
    otra.Cargar(guardado);
    COMPROBAR(otra.Texto() == texto);
  }
  const std::vector<std::string> llanas = LineasLlanas(bytes);
  {
    Diario desdeElFinal;
    desdeElFinal.Cargar(bytes);
    for (size_t k = 0; k < llanas.size(); ++k)
      COMPROBAR(desdeElFinal.LineaDesdeElFinal(k) == llanas[llanas.size() - 1 - k]);
    COMPROBAR(!desdeElFinal.LineaDesdeElFinal(llanas.size()));
    COMPROBAR(desdeElFinal.Entero());
  }
  COMPROBAR(diario.Lineas() == llanas.size());
  for (size_t i = 0; i < diario.Lineas(); ++i) COMPROBAR(diario.Linea(i) == llanas[i]);

  // A line added goes at the end, after a break of its own, and is one line more.
  const std::u16string linea = u"14/03 10:25 VENTA 1050 -> 1060";
  const size_t lineas = diario.Lineas();
  const bool trasSalto = texto.empty() || texto.back() == u'\n';
  const std::u16string agregado = diario.Agregar(linea);
  COMPROBAR(agregado == (trasSalto ? linea + u"\r\n" : u"\r\n" + linea));
  COMPROBAR(diario.Texto() == texto + agregado);
  COMPROBAR(diario.Lineas() == lineas + 1);
  COMPROBAR(diario.Linea(trasSalto ? lineas - 1 : lineas) == plataforma::AAnsi(linea));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
  EnCadaPaginaDeCodigos([&] { Comprobar(bytes); });
  return 0;
}
