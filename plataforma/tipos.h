// The readable name of a C++ type, for failure messages that name their kind.
#pragma once

#include <string>
#include <typeinfo>

namespace plataforma {

// "boost::system::system_error" rather than the compiler's mangled form, when the
// system can tell; the mangled name otherwise.
std::string NombreDeTipo(const std::type_info& tipo);

}  // namespace plataforma
