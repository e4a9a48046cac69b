// The Itanium C++ ABI's demangler, as GCC and Clang provide it on Linux and as
// mingw-w64 provides it on Windows. (An MSVC build would need a file of its own:
// its type_info::name() is readable as it comes, after a "class " or "struct ".)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "plataforma/tipos.h"

namespace plataforma {

std::string NombreDeTipo(const std::type_info& tipo) {
  int estado = 0;
  std::unique_ptr<char, void (*)(void*)> nombre(
      abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado), std::free);
  return estado == 0 && nombre ? nombre.get() : tipo.name();
}

}  // namespace plataforma
