#include <gtest/gtest.h>
#include <windows.h>

#include "archivos_prueba.h"

namespace fs = std::filesystem;

namespace prueba {

// The volume, the file's number, its size and its time of last write.
plataforma::VersionArchivo VersionSegunElSistema(const fs::path& ruta) {
  HANDLE h = ::CreateFileW(ruta.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION i{};
  EXPECT_TRUE(h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &i));
  ::CloseHandle(h);
  const uint64_t ticks = (static_cast<uint64_t>(i.ftLastWriteTime.dwHighDateTime) << 32) |
                         i.ftLastWriteTime.dwLowDateTime;
  return {i.dwVolumeSerialNumber, (static_cast<uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow,
          static_cast<int64_t>((static_cast<uint64_t>(i.nFileSizeHigh) << 32) | i.nFileSizeLow),
          (static_cast<int64_t>(ticks) - 116444736000000000) * 100};
}

void AdelantarHoraDeEscritura(const fs::path& ruta, int segundos) {
  HANDLE h = ::CreateFileW(ruta.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME t;
  ::GetFileTime(h, nullptr, nullptr, &t);
  ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
  v.QuadPart += static_cast<uint64_t>(segundos) * 10'000'000;
  t = {v.LowPart, v.HighPart};
  ::SetFileTime(h, nullptr, nullptr, &t);
  ::CloseHandle(h);
}

// The file's bytes are read in on the first use of each block: until then the memory
// is only reserved.
bool SinCopiar(const void* p, const fs::path&) {
  MEMORY_BASIC_INFORMATION info{};
  return ::VirtualQuery(p, &info, sizeof info) && info.State == MEM_RESERVE;
}

void CrearEnlaceDuro(const fs::path& archivo, const fs::path& otroNombre) {
  ASSERT_TRUE(::CreateHardLinkW(otroNombre.c_str(), archivo.c_str(), nullptr));
}

std::vector<CasoAgregado> CasosAgregadoDelSistema() {
  return {
      // The read-only mark holds for every user; on Linux root writes through a mode of
      // 0444, so that case runs as an ordinary user in a test of its own.
      {"soloLectura", "viejo\r\n",
       [](const fs::path& m) { ::SetFileAttributesW(m.c_str(), FILE_ATTRIBUTE_READONLY); },
       "nuevo\r\n", plataforma::ResultadoAgregar::Fallo},
  };
}

}  // namespace prueba
