/*
 * Gives a control a name of the caller's choosing for screen readers, by subclassing it and
 * answering its accessibility request. NombrarParaLectores hangs a heap copy of the name on the
 * control as the subclass's reference data. When WM_GETOBJECT asks for the client object, Subclase
 * has the system make its standard one, wraps it in a Nombrado and returns that. The wrapper
 * answers for the control's own name and passes most other questions on. The string is freed with
 * the window, at WM_NCDESTROY.
 */
#include "win32/Accesible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <utility>

namespace win32 {

namespace {

// By value: liboleacc and libuuid both define it, and a static link of both fails.
constexpr IID kIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr UINT_PTR kIdSubclase = 0x4e4f4d42;  // the subclass's own mark

// CHILDID_SELF (0) as a VT_I4 means the object itself; another number means one of its parts,
// whose name stays the system's.
bool EsElMismo(const VARIANT& v) {
  return v.vt == VT_I4 && v.lVal == CHILDID_SELF;
}

// The system's own object for the control, with its name for itself replaced: every
// other question goes to the system's.
class Nombrado final : public IAccessible {
 public:
  // Takes over the caller's reference to sistema, without an AddRef of its own; the destructor
  // gives it back.
  Nombrado(IAccessible* sistema, const std::u16string& nombre)
      : sistema_(sistema), nombre_(nombre) {}
  Nombrado(const Nombrado&) = delete;
  Nombrado& operator=(const Nombrado&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** p) override {
    if (!p) return E_POINTER;
    // These three must lead back here: a client given the system's pointer for one of them would
    // read the system's name.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIAccessible) {
      *p = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // What else the system's object offers (its children's enumeration, its window).
    return sistema_->QueryInterface(iid, p);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&cuenta_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, because the count is gone with the object after the delete.
    const ULONG n = InterlockedDecrement(&cuenta_);
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return sistema_->GetTypeInfoCount(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return sistema_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* nombres, UINT n, LCID l,
                                          DISPID* ids) override {
    return sistema_->GetIDsOfNames(iid, nombres, n, l, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID l, WORD f, DISPPARAMS* p, VARIANT* r,
                                   EXCEPINFO* e, UINT* a) override {
    return sistema_->Invoke(id, iid, l, f, p, r, e, a);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT hijo, BSTR* nombre) override {
    if (!EsElMismo(hijo)) return sistema_->get_accName(hijo, nombre);
    if (!nombre) return E_POINTER;
    *nombre = SysAllocString(reinterpret_cast<const wchar_t*>(nombre_.c_str()));
    // The caller frees this BSTR; null from SysAllocString means there was no memory for it.
    return *nombre ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
    return sistema_->get_accParent(p);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
    return sistema_->get_accChildCount(n);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT h, IDispatch** p) override {
    return sistema_->get_accChild(h, p);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT h, BSTR* v) override {
    return sistema_->get_accValue(h, v);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT h, BSTR* d) override {
    return sistema_->get_accDescription(h, d);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT h, VARIANT* r) override {
    return sistema_->get_accRole(h, r);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT h, VARIANT* e) override {
    return sistema_->get_accState(h, e);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT h, BSTR* a) override {
    return sistema_->get_accHelp(h, a);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* archivo, VARIANT h, LONG* tema) override {
    return sistema_->get_accHelpTopic(archivo, h, tema);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT h, BSTR* t) override {
    return sistema_->get_accKeyboardShortcut(h, t);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* h) override { return sistema_->get_accFocus(h); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* h) override {
    return sistema_->get_accSelection(h);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT h, BSTR* a) override {
    return sistema_->get_accDefaultAction(h, a);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT h) override {
    return sistema_->accSelect(f, h);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* an, LONG* al, VARIANT h) override {
    return sistema_->accLocation(x, y, an, al, h);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT desde, VARIANT* hasta) override {
    return sistema_->accNavigate(d, desde, hasta);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* h) override {
    return sistema_->accHitTest(x, y, h);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT h) override {
    return sistema_->accDoDefaultAction(h);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT h, BSTR v) override {
    return sistema_->put_accValue(h, v);
  }

 private:
  ~Nombrado() { sistema_->Release(); }

  IAccessible* sistema_;
  // A copy, since a client may hold this object after the window, and the string in Subclase's
  // data, have gone.
  std::u16string nombre_;
  // Starts with the maker's own reference, which Subclase releases after handing the object over.
  LONG cuenta_ = 1;
};

LRESULT CALLBACK Subclase(HWND h, UINT mensaje, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR datos) {
  auto* nombre = reinterpret_cast<std::u16string*>(datos);
  switch (mensaje) {
    case WM_GETOBJECT:
      // Compared as 32 bits: OBJID_CLIENT is -4, and a 64-bit lParam may carry it as 0xFFFFFFFC
      // without the sign extended.
      if (static_cast<LONG>(l) == OBJID_CLIENT) {
        IAccessible* sistema = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(h, OBJID_CLIENT, kIAccessible,
                                                reinterpret_cast<void**>(&sistema)))) {
          auto* nombrado = new Nombrado(sistema, *nombre);
          // The LRESULT stands for a reference of its own, so ours is released right after; if
          // LresultFromObject fails, that release frees the wrapper and the system's object with
          // it.
          const LRESULT r = LresultFromObject(kIAccessible, w, nombrado);
          nombrado->Release();
          return r;
        }
      }
      break;
    case WM_NCDESTROY:
      // The subclass comes off before its string is deleted, and the message still goes on to the
      // control below.
      RemoveWindowSubclass(h, Subclase, kIdSubclase);
      delete nombre;
      break;
  }
  return DefSubclassProc(h, mensaje, w, l);
}

}  // namespace

// The string belongs to the window once the subclass is set; if setting it fails, it is deleted
// here and the control keeps the system's name.
void NombrarParaLectores(HWND control, std::u16string nombre) {
  auto* datos = new std::u16string(std::move(nombre));
  if (!SetWindowSubclass(control, Subclase, kIdSubclase, reinterpret_cast<DWORD_PTR>(datos)))
    delete datos;
}

}  // namespace win32
