// The application module's files beside the program file: the heartbeat (".act") and
// the rolling log (".log" and its five generations). Plain C++, so that the Qt module
// and the Win32 one keep them alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plataforma/reloj.h"

namespace marco::nucleo {

// Above this many bytes the log moves aside before the next line.
constexpr int64_t kUmbralRotacionLog = 10'000'000;

// "dd/mm/yy hh:mm:ss " (a blank at its end) in the program's date and time separators.
std::u16string MarcaDeTiempo(const plataforma::FechaHora& momento);

// Replaces the heartbeat file `ruta` with one line: the time stamp and CR LF. Replaced
// whole, so a reader never sees it emptied; one that cannot be written is lost
// silently.
void EscribirLatido(const std::u16string& ruta, const plataforma::Reloj& reloj) noexcept;

// Deletes the heartbeat file when there is one; a failure is ignored.
void BorrarLatido(const std::u16string& ruta) noexcept;

// Appends "<time stamp> <s>" and CR LF, in the system's code page, to the log
// `sFileName`, or by default to the program file's path with ".log". A log above
// kUmbralRotacionLog bytes first becomes generation 1 ("<log path minus its last 4
// characters>_1.log"), the older ones move up to 5 and numbers 5 to 100 are cleared
// first. Never reports a failure: logging must not disturb the work that calls it.
void EscribirLog(std::u16string_view s, const std::u16string& sFileName,
                 const plataforma::Reloj& reloj) noexcept;

}  // namespace marco::nucleo
