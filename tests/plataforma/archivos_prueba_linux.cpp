/*
 * Answers through stat and the process's memory map what the shared file tests compare with the
 * results of the code under test, and changes files behind that code's back. It also adds the one
 * append case that needs a named pipe.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "archivos_prueba.h"

namespace fs = std::filesystem;

namespace prueba {

plataforma::VersionArchivo VersionSegunElSistema(const fs::path& ruta) {
  struct stat st {};
  EXPECT_EQ(::stat(ruta.c_str(), &st), 0);
  // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void AdelantarHoraDeEscritura(const fs::path& ruta, int segundos) {
  fs::last_write_time(ruta, fs::last_write_time(ruta) + std::chrono::seconds(segundos));
}

// Looks for the mapping that holds the address and compares its path with the file's. Memory on
// the heap falls in a range with another name or none, so a copy gives false.
bool SinCopiar(const void* p, const fs::path& archivo) {
  std::ifstream maps("/proc/self/maps");
  const auto direccion = reinterpret_cast<uintptr_t>(p);
  for (std::string linea; std::getline(maps, linea);) {
    std::istringstream campos(linea);
    std::string rango, permisos, desplazamiento, dispositivo, nodo, ruta;
    campos >> rango >> permisos >> desplazamiento >> dispositivo >> nodo >> ruta;
    const size_t guion = rango.find('-');
    const uintptr_t desde = std::stoull(rango.substr(0, guion), nullptr, 16);
    const uintptr_t hasta = std::stoull(rango.substr(guion + 1), nullptr, 16);
    // The end of a range is exclusive. The map lists resolved paths, hence the canonical form.
    if (direccion >= desde && direccion < hasta) return fs::path(ruta) == fs::canonical(archivo);
  }
  return false;
}

void CrearEnlaceDuro(const fs::path& archivo, const fs::path& otroNombre) {
  fs::create_hard_link(archivo, otroNombre);
}

std::vector<CasoAgregado> CasosAgregadoDelSistema() {
  return {
      {"tuberiaEnSuLugar", "viejo\r\n",
       [](const fs::path& m) {
         // The name must be free first, as mkfifo fails on one that exists.
         fs::remove(m);
         ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0);
       },
       "nuevo\r\n", plataforma::ResultadoAgregar::OtraVersion},
  };
}

}  // namespace prueba
