// What a screen reader says of a control beyond its label's words: a name and a
// description through Windows' dynamic annotation (IAccPropServices). Without the
// service a control keeps the name its label, made right before it, gives it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

struct IAccPropServices;

namespace win32 {

class AnotacionesAcceso {
 public:
  // Needs COM on the thread.
  AnotacionesAcceso();
  ~AnotacionesAcceso();
  AnotacionesAcceso(const AnotacionesAcceso&) = delete;
  AnotacionesAcceso& operator=(const AnotacionesAcceso&) = delete;

  // Empty texts are left to the system.
  void Anotar(HWND control, std::u16string_view nombre, std::u16string_view descripcion = {});
  // While the controls still exist: the annotations are kept by handle, which the system
  // may give another window later.
  void Quitar();

 private:
  IAccPropServices* servicio_ = nullptr;
  std::vector<HWND> anotados_;
};

}  // namespace win32
