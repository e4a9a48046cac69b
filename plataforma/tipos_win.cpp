// The Windows build's compiler, mingw-w64, follows the Itanium C++ ABI as GCC does on
// Linux: its type names need the same demangler. (MSVC's type_info::name() is readable
// as it comes, after a "class " or "struct ".)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "tipos.h"

namespace plataforma {

std::string NombreDeTipo(const std::type_info& tipo) {
  int estado = 0;
  std::unique_ptr<char, void (*)(void*)> nombre(
      abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado), std::free);
  return estado == 0 && nombre ? nombre.get() : tipo.name();
}

}  // namespace plataforma
