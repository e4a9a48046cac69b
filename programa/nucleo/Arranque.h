// The start's decisions and messages that both systems' entries share: whether another
// instance runs, and how a failure that ends the start is told.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plataforma/regional.h"

namespace programa::nucleo {

// The program's name: its dialogs' title, the application store's key under
// Software\korvex and the instance's marker.
inline constexpr std::u16string_view kNombrePrograma = u"Cambiolo";

// Whether this start must give way to a running instance: one of this session (the
// session's marker is held), or of another session of the same user over the same data
// folder. A marker of another user's marks nothing of ours.
bool OtraInstanciaActiva(const std::u16string& titulo, const std::u16string& carpetaDatos);

// Whether this start writes the fixed regional settings: the application store's
// choice (Software\korvex\<titulo>, "AjustarRegional"), read before the set-up; on
// when nothing was chosen or the store cannot be read.
bool AjustarRegionalAlIniciar(const std::u16string& titulo);

// The set-up's failure and, when a hive file is at fault, which one and where, so that
// the user can mend it (a hive that cannot be read is never written over). The line
// quoted from the user's file is made fit to show.
std::u16string MensajeFalloDeCarga(std::u16string_view motivo,
                                   const std::optional<plataforma::FalloColmena>& fallo);

// A failure that ends the start as one line of standard error, ending with a line break:
// "Cambiolo: " and the message, its line breaks as " — " and any other control character
// as a blank. A start from a launcher's log or a scheduler may never show the box.
std::u16string LineaFalloDeArranque(std::u16string_view mensaje);

}  // namespace programa::nucleo
