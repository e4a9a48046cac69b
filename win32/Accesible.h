// What a screen reader is told of a control beyond what the system's own proxy says.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The control is named `nombre` to a screen reader (MSAA, and UI Automation through
// it), everything else as the system tells it. A drop-down list is otherwise named by
// the choice on show where the system takes its name from its text (Wine does, and
// reads no annotations), and "5 minutos" alone says not what it sets.
// Once per control: the name lives as long as the control does.
void NombrarParaLectores(HWND control, std::u16string nombre);

}  // namespace win32
