// The start of this build's programs by tests: in sanitizer builds they keep every
// library they load to the end, so that LeakSanitizer, which runs after a toolkit has
// unloaded its plugins, still finds the frames of what those libraries keep; the outside
// programs they start in turn get nothing of it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "espacio_privado.h"
#include "proceso.h"

using namespace std::chrono_literals;

namespace {

// A library this test program does not load by itself, whose unloading shows in the maps.
constexpr char kBiblioteca[] = "libcanberra.so.0";

bool CargarYDescargar() {
  void* h = ::dlopen(kBiblioteca, RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  ::dlclose(h);
  return true;
}

TEST(ProcesoPrueba, UnProgramaDeEstaConstruccionConservaLoQueCarga) {
  if (PrecargaPropia().empty()) GTEST_SKIP() << "a build without sanitizers preloads nothing";
  if (!espacio::Dentro()) {
    // Started by CTest, as any test: a library unloaded goes.
    ASSERT_TRUE(CargarYDescargar()) << ::dlerror();
    EXPECT_FALSE(Mapeado("libcanberra.so"));
    EXPECT_EQ(espacio::RepetirEnHijo({}, 60s), 0) << "the run again in a child failed";
    return;
  }
  ASSERT_TRUE(CargarYDescargar()) << ::dlerror();
  EXPECT_TRUE(Mapeado("libcanberra.so")) << "the child unloaded the library";
  for (const std::string& variable : EntornoPropio())
    EXPECT_EQ(variable.find("dlclose_nulo"), std::string::npos)
        << "an outside program would get it: " << variable;
}

}  // namespace
