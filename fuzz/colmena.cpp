// The emulated registry's hive text: whatever the reader accepts, the writer turns
// into text that the reader takes back to the same keys and values, and writing that
// again gives the same text; every key and value read is found by its own name.
#include <string>

#include "comprobar.h"
#include "plataforma/errores.h"
#include "plataforma/registro_formato.h"

namespace {

bool Iguales(const plataforma::ContenidoColmena& a, const plataforma::ContenidoColmena& b) {
  if (a.Secciones().size() != b.Secciones().size()) return false;
  for (size_t i = 0; i < a.Secciones().size(); ++i) {
    const auto& x = a.Secciones()[i];
    const auto& y = b.Secciones()[i];
    if (x.Ruta() != y.Ruta() || x.Valores().size() != y.Valores().size()) return false;
    for (size_t j = 0; j < x.Valores().size(); ++j)
      if (x.Valores()[j].nombre != y.Valores()[j].nombre ||
          !(x.Valores()[j].valor == y.Valores()[j].valor))
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  plataforma::ContenidoColmena leido;
  try {
    leido =
        plataforma::AnalizarColmena(std::string_view(reinterpret_cast<const char*>(datos), largo));
  } catch (const plataforma::ErrorRegistro&) {
    return 0;  // not a hive: refused with a message, which is all that is asked
  }
  // Every key and value read is found again by its name, and a key's parent exists.
  for (const auto& s : leido.Secciones()) {
    COMPROBAR(leido.Buscar(s.Ruta()) == &s);
    for (const auto& v : s.Valores()) COMPROBAR(s.Buscar(v.nombre) == &v);
    const size_t barra = s.Ruta().rfind(u'\\');
    if (barra != std::u16string::npos) COMPROBAR(leido.Existe(s.Ruta().substr(0, barra)));
  }
  // Names read from lines hold no line breaks, so the writer must take them all.
  const std::string texto = plataforma::SerializarColmena(leido);
  plataforma::ContenidoColmena releido;
  try {
    releido = plataforma::AnalizarColmena(texto);
  } catch (const plataforma::ErrorRegistro& e) {
    std::fprintf(stderr, "the writer's own text was refused: %s\n", e.what());
    std::abort();
  }
  COMPROBAR(Iguales(leido, releido));
  COMPROBAR(plataforma::SerializarColmena(releido) == texto);
  return 0;
}
