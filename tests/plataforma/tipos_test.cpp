// Failure messages name the kind of what was caught by its C++ name, on every system.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "plataforma/errores.h"
#include "plataforma/tipos.h"

namespace {

TEST(NombreDeTipo, ElNombreQueSeEscribeEnCpp) {
  EXPECT_EQ(plataforma::NombreDeTipo(typeid(std::runtime_error)), "std::runtime_error");
  EXPECT_EQ(plataforma::NombreDeTipo(typeid(plataforma::ErrorRegistro)),
            "plataforma::ErrorRegistro");
  EXPECT_EQ(plataforma::NombreDeTipo(typeid(int)), "int");
  // The dynamic type, as a handler that caught the base sees it.
  try {
    throw plataforma::ErrorPerfil("x");
  } catch (const std::exception& e) {
    EXPECT_EQ(plataforma::NombreDeTipo(typeid(e)), "plataforma::ErrorPerfil");
  }
}

}  // namespace
