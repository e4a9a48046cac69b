// The version records of the built program file and of its installer, read as Windows
// reads them (the Details tab of the file's properties, the installed programs' list):
// both carry the project's version, which the Debian package and the files' names take.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "version_cambiolo.h"

namespace {

struct RegistroVersion {
  bool leido = false;
  WORD archivo[4] = {};
  WORD producto[4] = {};
  DWORD tipo = 0;
  std::wstring textoArchivo, textoProducto, empresa;
};

RegistroVersion Leer(const std::wstring& ruta) {
  RegistroVersion r;
  DWORD nada = 0;
  const DWORD tamano = GetFileVersionInfoSizeW(ruta.c_str(), &nada);
  if (tamano == 0) return r;
  std::vector<char> datos(tamano);
  if (!GetFileVersionInfoW(ruta.c_str(), 0, tamano, datos.data())) return r;
  VS_FIXEDFILEINFO* fijo = nullptr;
  UINT largo = 0;
  if (!VerQueryValueW(datos.data(), L"\\", reinterpret_cast<void**>(&fijo), &largo) || !fijo)
    return r;
  r.leido = true;
  const DWORD partes[4] = {fijo->dwFileVersionMS, fijo->dwFileVersionLS, fijo->dwProductVersionMS,
                           fijo->dwProductVersionLS};
  for (int i = 0; i < 2; ++i) {
    r.archivo[2 * i] = HIWORD(partes[i]);
    r.archivo[2 * i + 1] = LOWORD(partes[i]);
    r.producto[2 * i] = HIWORD(partes[2 + i]);
    r.producto[2 * i + 1] = LOWORD(partes[2 + i]);
  }
  r.tipo = fijo->dwFileType;
  // The texts of the record's first language, as Explorer takes them.
  struct Idioma {
    WORD idioma, paginaCodigos;
  }* idiomas = nullptr;
  if (!VerQueryValueW(datos.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&idiomas), &largo) ||
      largo < sizeof(Idioma))
    return r;
  auto texto = [&](const wchar_t* nombre) {
    wchar_t clave[64];
    swprintf(clave, 64, L"\\StringFileInfo\\%04x%04x\\%ls", idiomas[0].idioma,
             idiomas[0].paginaCodigos, nombre);
    wchar_t* valor = nullptr;
    UINT n = 0;
    return VerQueryValueW(datos.data(), clave, reinterpret_cast<void**>(&valor), &n) && valor
               ? std::wstring(valor)
               : std::wstring(L"<missing>");
  };
  r.textoArchivo = texto(L"FileVersion");
  r.textoProducto = texto(L"ProductVersion");
  r.empresa = texto(L"CompanyName");
  return r;
}

std::wstring Ancho(const char* s) {
  return std::wstring(s, s + std::char_traits<char>::length(s));
}

TEST(VersionWindows, ElProgramaYSuInstaladorLlevanLaVersionDelProyecto) {
  const WORD proyecto[4] = {CAMBIOLO_VERSION_MAYOR, CAMBIOLO_VERSION_MENOR,
                            CAMBIOLO_VERSION_REVISION, CAMBIOLO_VERSION_COMPILACION};
  struct Caso {
    const char* que;
    std::wstring ruta;
    std::wstring textoProducto, empresa;
  } casos[] = {
      // The program's product text names the release without its build number, and its
      // company is left empty, as it has been released.
      {"the program", Ancho(CAMBIOLO_PROGRAMA_PRUEBA), Ancho(CAMBIOLO_VERSION_PRODUCTO), L""},
      {"the installer", Ancho(CAMBIOLO_INSTALADOR_PRUEBA), Ancho(CAMBIOLO_VERSION), L"korvex"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const RegistroVersion r = Leer(c.ruta);
    ASSERT_TRUE(r.leido) << "no version record, error " << GetLastError();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.archivo[i], proyecto[i]) << "file version, part " << i;
      EXPECT_EQ(r.producto[i], proyecto[i]) << "product version, part " << i;
    }
    EXPECT_EQ(r.tipo, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(r.textoArchivo, Ancho(CAMBIOLO_VERSION));
    EXPECT_EQ(r.textoProducto, c.textoProducto);
    EXPECT_EQ(r.empresa, c.empresa);
  }
}

}  // namespace
