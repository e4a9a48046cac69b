// The application module of the Windows front, the Qt module's sibling.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "marco/win/KVDialogoWin.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/reloj.h"

// The application module of the Windows program: the settings store rooted at the
// program's key, the heartbeat and the rolling log beside the program file (kept as the
// Qt module keeps them), and the styled message dialogs. No image list: nothing shows
// one.
class TAplicacionWin {
 public:
  // `nombre` is the application's name: the store's root is Software\korvex\<nombre>.
  explicit TAplicacionWin(std::u16string_view nombre);
  // Deletes the heartbeat file, when there is one.
  ~TAplicacionWin();
  TAplicacionWin(const TAplicacionWin&) = delete;
  TAplicacionWin& operator=(const TAplicacionWin&) = delete;

  // Rewrites the heartbeat file (program file path with ".act") with the current time.
  void EstoyActivo();
  // Appends "<time stamp> <s>" to the log, by default the program file path with
  // ".log", rotated above 10,000,000 bytes. Never reports a failure.
  void Log(const std::u16string& s, const std::u16string& sFileName = {});
  // Set at creation to the program file's path with ".ini"; not used by the module.
  std::u16string IniFileName;
  // The clock of the heartbeat and the log; nullptr restores the system clock.
  void FijarReloj(std::shared_ptr<plataforma::Reloj> reloj);

  plataforma::AlmacenRegistro Registry;
  marco::win::TDialogosWin Dialogos;

 private:
  std::u16string ActFilename;
  std::shared_ptr<plataforma::Reloj> reloj_ = plataforma::RelojSistema();
};
