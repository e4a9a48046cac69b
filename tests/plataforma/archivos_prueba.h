// What the tests of the file services shared by both systems need from each system:
// the file's version as the system itself tells it, read apart from the code under
// test, and the ways to change a file behind a reader's back that only one system has.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plataforma/archivos.h"

namespace prueba {

plataforma::VersionArchivo VersionSegunElSistema(const std::filesystem::path& ruta);

// Moves the file's time of last write forward, its bytes untouched.
void AdelantarHoraDeEscritura(const std::filesystem::path& ruta, int segundos);

// Whether the memory at `p` is the file at `archivo` as the system brings it in when it
// is read (mapped), rather than a copy already made.
bool SinCopiar(const void* p, const std::filesystem::path& archivo);

void CrearEnlaceDuro(const std::filesystem::path& archivo, const std::filesystem::path& otroNombre);

// An append to the version last read: the file as read, what happens to it after it
// was read (none: nothing), the bytes appended and what the append must answer.
struct CasoAgregado {
  const char* nombre;
  std::string antes;
  std::function<void(const std::filesystem::path& memo)> cambiar;
  std::string agregado;
  plataforma::ResultadoAgregar resultado;
};

inline void PrintTo(const CasoAgregado& c, std::ostream* os) {
  *os << c.nombre;
}

// The cases that only this system has.
std::vector<CasoAgregado> CasosAgregadoDelSistema();

}  // namespace prueba
