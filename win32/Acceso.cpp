/*
 * Attaches names and descriptions to controls through the IAccPropServices object, and remembers
 * the handles so that Quitar can clear them. With no service, Anotar and Quitar return at once.
 */
#include "win32/Acceso.h"

#include <oleacc.h>

#include <algorithm>

namespace win32 {

AnotacionesAcceso::AnotacionesAcceso() {
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&servicio_))))
    servicio_ = nullptr;
}

AnotacionesAcceso::~AnotacionesAcceso() {
  // Before the release, because Quitar still calls the service.
  Quitar();
  if (servicio_) servicio_->Release();
}

void AnotacionesAcceso::Anotar(HWND control, std::u16string_view nombre,
                               std::u16string_view descripcion) {
  if (!servicio_ || !control) return;
  const auto fijar = [&](const MSAAPROPID& propiedad, std::u16string_view texto) {
    if (texto.empty()) return;
    // The copy gives the text the terminating null that SetHwndPropStr needs and a view may lack.
    const std::u16string t(texto);
    servicio_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, propiedad,
                              reinterpret_cast<const wchar_t*>(t.c_str()));
  };
  fijar(PROPID_ACC_NAME, nombre);
  fijar(PROPID_ACC_DESCRIPTION, descripcion);
  // Named again as its text changes: kept once, for Quitar.
  if (std::find(anotados_.begin(), anotados_.end(), control) == anotados_.end())
    anotados_.push_back(control);
}

void AnotacionesAcceso::Quitar() {
  if (!servicio_) return;
  // Both are cleared for each handle, even where Anotar set just one.
  MSAAPROPID propiedades[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
  for (HWND h : anotados_)
    servicio_->ClearHwndProps(h, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, propiedades,
                              static_cast<int>(std::size(propiedades)));
  anotados_.clear();
}

}  // namespace win32
