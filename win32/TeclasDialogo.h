// Tab, the arrows, Enter and Escape as a dialog answers them, for windows of the
// program's own class that are not dialogs and run in a message loop that is not their
// own (the main window's): a hook on the thread's messages hands each key meant for one
// of them, or for a control in it, to IsDialogMessage first.
#pragma once

#include <windows.h>

namespace win32 {

// From its creation to its end; the hook is there while any window is. A window already
// destroyed may be given as null.
void TomarTeclasDeDialogo(HWND ventana);
void SoltarTeclasDeDialogo(HWND ventana);

}  // namespace win32
