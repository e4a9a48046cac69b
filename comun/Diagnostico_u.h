// The diagnostic capture switch: while the vendor key's "Status2" value holds the
// diagnostic code, each refresh keeps a raw copy of the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace comun {

// Each character's code minus `cantidad`, modulo 65536.
std::u16string DesplazarAbajo(std::u16string_view texto, int32_t cantidad);
// The diagnostic code, restored from its shifted form.
std::u16string CodigoDiagnostico();
// True when HKEY_CURRENT_USER\Software\korvex "Status2", upper-cased, equals the
// diagnostic code. Read afresh at every call.
bool DiagnosticoActivo();

}  // namespace comun
