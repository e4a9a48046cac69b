#include <iterator>
#include <optional>

#include "codigo_diagnostico.h"
#include "comun/Diagnostico_u.h"
#include "plataforma/registro.h"
#include "plataforma/texto.h"

namespace comun {

std::u16string DesplazarAbajo(std::u16string_view texto, int32_t cantidad) {
  std::u16string r;
  r.reserve(texto.size());
  // Unsigned arithmetic wraps, which is the modulo 65536 the stored form relies on.
  const uint32_t resta = static_cast<uint32_t>(cantidad);
  for (char16_t c : texto) r += static_cast<char16_t>((static_cast<uint32_t>(c) - resta) & 0xFFFF);
  return r;
}

std::u16string CodigoDiagnostico() {
  return DesplazarAbajo(
      std::u16string_view(kCodigoDiagnosticoDesplazado, std::size(kCodigoDiagnosticoDesplazado)),
      kDesplazamientoDiagnostico);
}

bool DiagnosticoActivo() {
  // Full access with creation, as the switch's owner: the vendor key appears on the
  // first query even when nobody has turned the capture on yet.
  std::optional<plataforma::ClaveRegistro> clave = plataforma::ClaveRegistro::Abrir(
      plataforma::Colmena::UsuarioActual, u"\\Software\\korvex", true);
  if (!clave) return false;
  // A value of another type throws ErrorRegistro ("Invalid data type for 'Status2'"),
  // which the refresh reports as a failed refresh.
  return plataforma::MayusculasAscii(clave->LeerTexto(u"Status2")) == CodigoDiagnostico();
}

}  // namespace comun
