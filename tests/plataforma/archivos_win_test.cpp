// The file and folder services over the Win32 calls: the program's path, the special
// folders, sharing modes, attributes and the atomic replace.
#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;
using namespace plataforma;

namespace {

std::u16string U(const fs::path& p) {
  return p.u16string();
}

// A handle of this process on `ruta`, closed when it goes: the sharing modes it grants
// hold against every other handle, in this process or any other.
class Abierto {
 public:
  Abierto(const fs::path& ruta, DWORD acceso, DWORD compartir)
      : h_(::CreateFileW(ruta.c_str(), acceso, compartir, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Abierto() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  bool Valido() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

int Temporales(const fs::path& carpeta) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(carpeta))
    n += e.path().filename().wstring().find(L".tmp-") != std::wstring::npos;
  return n;
}

class Archivos : public ::testing::Test {
 protected:
  EntornoTemporal entorno;
  fs::path archivo = entorno.Raiz() / "memo.txt";
};

TEST_F(Archivos, RutaDelProgramaYCarpetaLocal) {
  wchar_t propia[MAX_PATH];
  ::GetModuleFileNameW(nullptr, propia, MAX_PATH);
  EXPECT_EQ(RutaPrograma(), fs::path(propia).u16string());
  EXPECT_EQ(fs::path(RutaPrograma()).filename(), "pruebas_plataforma.exe");
  EstablecerRutaPrograma(u"C:\\Apps\\Q\\prog.exe");
  EXPECT_EQ(RutaPrograma(), u"C:\\Apps\\Q\\prog.exe");
  EstablecerRutaPrograma(u"");
  EXPECT_EQ(RutaPrograma(), fs::path(propia).u16string());
  EXPECT_EQ(kSeparador, u'\\');

  // The user's shell folder, which the fixture points at its own.
  EXPECT_EQ(CarpetaEspecialSO(kCsidlLocalAppData), U(entorno.Datos()));
  // Every other identifier goes to the system as it is.
  EXPECT_FALSE(CarpetaEspecialSO(0x1A).empty()) << "CSIDL_APPDATA";
  EXPECT_EQ(CarpetaEspecialSO(0x7FFF), u"") << "an identifier the system does not know";
}

TEST_F(Archivos, CrearCarpetaDaElCodigoDelSistema) {
  EXPECT_EQ(CrearCarpeta(U(entorno.Raiz() / "nueva")), 0);
  EXPECT_TRUE(ExisteCarpeta(U(entorno.Raiz() / "nueva")));
  EXPECT_FALSE(ExisteArchivo(U(entorno.Raiz() / "nueva")));
  EscribirTodo(archivo, "x");
  EXPECT_TRUE(ExisteArchivo(U(archivo)));
  EXPECT_EQ(CrearCarpeta(U(archivo)), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(CrearCarpeta(U(entorno.Raiz() / "no" / "hay")), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(AccesoDenegado(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(AccesoDenegado(ERROR_ALREADY_EXISTS));
}

TEST_F(Archivos, TipoDeEntradaYCarpetasConSusPadres) {
  const fs::path raiz = entorno.Raiz();
  EscribirTodo(archivo, "x");
  struct Caso {
    fs::path ruta;
    TipoEntrada tipo;
  };
  const Caso casos[] = {
      {archivo, TipoEntrada::Archivo},
      {raiz, TipoEntrada::Carpeta},
      {raiz / "no-existe", TipoEntrada::Ninguna},
      {raiz / "no" / "existe", TipoEntrada::Ninguna},
      // A reserved name is the device in every folder.
      {raiz / "NUL", TipoEntrada::Otra},
      {raiz / "con", TipoEntrada::Otra},
      {raiz / "nul.txt", TipoEntrada::Otra},
      {raiz / "console", TipoEntrada::Ninguna},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta.string());
    EXPECT_EQ(TipoDeEntrada(U(c.ruta)), c.tipo);
  }
  {
    // Held open by another writer that shares nothing: still told a file.
    Abierto exclusivo(archivo, GENERIC_WRITE, 0);
    ASSERT_TRUE(exclusivo.Valido());
    EXPECT_EQ(TipoDeEntrada(U(archivo)), TipoEntrada::Archivo);
  }

  // Every missing part is made, a doubled separator or a slash included; what exists
  // is left as it is.
  const fs::path honda = raiz / "a" / "b" / "c";
  EXPECT_EQ(CrearCarpetaYPadres(U(raiz) + u"\\a\\\\b/c"), 0);
  EXPECT_TRUE(fs::is_directory(honda));
  EscribirTodo(honda / "f.txt", "queda");
  EXPECT_EQ(CrearCarpetaYPadres(U(honda)), 0);
  EXPECT_EQ(LeerTodo(honda / "f.txt"), "queda");
  // A file where a folder must go stops it, with the system's code, and nothing is
  // made below it.
  for (const fs::path& ruta : {archivo, archivo / "x" / "y"}) {
    SCOPED_TRACE(ruta.string());
    EXPECT_EQ(CrearCarpetaYPadres(U(ruta)), static_cast<int>(ERROR_ALREADY_EXISTS));
  }
  EXPECT_EQ(LeerTodo(archivo), "x");
  EXPECT_NE(CrearCarpetaYPadres(u""), 0);
}

// A device is no plain file: reading it may never end, and what is written to it is
// gone.
TEST_F(Archivos, UnDispositivoNoSeLeeNiSeEscribe) {
  for (const char* nombre : {"NUL", "con", "nul.txt"}) {
    SCOPED_TRACE(nombre);
    const fs::path ruta = entorno.Raiz() / nombre;
    try {
      LeerBytes(U(ruta));
      ADD_FAILURE() << "read without an error";
    } catch (const ErrorAbrirArchivo& e) {
      const std::string inicio = "Cannot open file \"" + Utf8(U(ruta)) + "\". ";
      EXPECT_EQ(std::string(e.what()).substr(0, inicio.size()), inicio) << e.what();
    }
    EXPECT_FALSE(AgregarAArchivo(U(ruta), "linea\r\n"));
    EXPECT_FALSE(ReemplazarArchivo(U(ruta), "nuevo"));
    EXPECT_EQ(Temporales(entorno.Raiz()), 0);
  }
  fs::create_directory(entorno.Raiz() / "carpeta");
  EXPECT_THROW(LeerBytes(U(entorno.Raiz() / "carpeta")), ErrorAbrirArchivo);
  EXPECT_FALSE(AgregarAArchivo(U(entorno.Raiz() / "carpeta"), "x"));
  EXPECT_TRUE(fs::is_directory(entorno.Raiz() / "carpeta"));
}

TEST_F(Archivos, LeerNoSeAbreMientrasOtroEscribe) {
  EscribirTodo(archivo, "contenido");
  {
    // Another writer that lets others read and write: reading still needs it gone,
    // since the reader denies writing.
    Abierto escritor(archivo, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(escritor.Valido());
    try {
      LeerBytes(U(archivo));
      ADD_FAILURE() << "read while another process writes";
    } catch (const ErrorAbrirArchivo& e) {
      const std::string mensaje = e.what();
      const std::string inicio = "Cannot open file \"" + Utf8(U(archivo)) + "\". ";
      EXPECT_EQ(mensaje.substr(0, inicio.size()), inicio);
      EXPECT_GT(mensaje.size(), inicio.size()) << "with the system's reason";
      EXPECT_NE(mensaje.back(), '\n');
    }
  }
  {
    Abierto lector(archivo, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(lector.Valido());
    EXPECT_EQ(LeerBytes(U(archivo)), "contenido") << "other readers are welcome";
  }
}

TEST_F(Archivos, ReemplazarNoTocaLoQueNoPuedeReemplazar) {
  struct Caso {
    const char* que;
    std::function<void()> despues;  // undoes what the case set up
    std::function<std::unique_ptr<Abierto>()> preparar;
  };
  const Caso casos[] = {
      {"read-only file", [&] { ::SetFileAttributesW(archivo.c_str(), FILE_ATTRIBUTE_NORMAL); },
       [&] {
         ::SetFileAttributesW(archivo.c_str(), FILE_ATTRIBUTE_READONLY);
         return nullptr;
       }},
      {"held open without delete sharing", [] {},
       [&] {
         return std::make_unique<Abierto>(archivo, GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    EscribirTodo(archivo, "lineas de antes\r\n");
    {
      auto abierto = c.preparar();
      EXPECT_FALSE(ReemplazarArchivo(U(archivo), "nuevo"));
      EXPECT_EQ(Temporales(entorno.Raiz()), 0) << "the new file goes when it cannot replace";
    }
    c.despues();
    EXPECT_EQ(LeerTodo(archivo), "lineas de antes\r\n");
  }
  fs::create_directory(entorno.Raiz() / "carpeta.txt");
  EXPECT_FALSE(ReemplazarArchivo(U(entorno.Raiz() / "carpeta.txt"), "x"));
  EXPECT_FALSE(ReemplazarArchivo(U(entorno.Raiz() / "no" / "a.txt"), "x"));
}

// A journal kept in a synced folder through a link: the target changes, the link stays.
TEST_F(Archivos, ReemplazarSigueElEnlaceHastaSuDestino) {
  const fs::path otra = entorno.Raiz() / "otra";
  fs::create_directory(otra);
  EscribirTodo(otra / "diario.txt", "viejo");
  auto esEnlace = [](const fs::path& p) {
    const DWORD a = ::GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  };
  ::CreateSymbolicLinkW(archivo.c_str(), (otra / "diario.txt").c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // Wine 8 answers the call with success and makes nothing.
  if (!esEnlace(archivo)) GTEST_SKIP() << "this system makes no symbolic links";
  ASSERT_TRUE(ReemplazarArchivo(U(archivo), "nuevo"));
  EXPECT_EQ(LeerTodo(otra / "diario.txt"), "nuevo");
  EXPECT_TRUE(esEnlace(archivo));
  EXPECT_EQ(Temporales(otra) + Temporales(entorno.Raiz()), 0);
  EXPECT_EQ(TipoDeEntrada(U(archivo)), TipoEntrada::Archivo);
  // A link that leads nowhere is refused rather than replaced by a file.
  fs::remove(otra / "diario.txt");
  EXPECT_EQ(TipoDeEntrada(U(archivo)), TipoEntrada::Ninguna);
  EXPECT_FALSE(ReemplazarArchivo(U(archivo), "otro"));
  EXPECT_TRUE(esEnlace(archivo));
}

TEST_F(Archivos, ReemplazarConservaLasMarcasDelArchivo) {
  EscribirTodo(archivo, "antes");
  ::SetFileAttributesW(archivo.c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(ReemplazarArchivo(U(archivo), "despues"));
  EXPECT_EQ(LeerTodo(archivo), "despues");
  EXPECT_TRUE(::GetFileAttributesW(archivo.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(Archivos, LosTemporalesAbandonadosSeBorranPasadoUnMinuto) {
  // Left by writers killed before their rename: one two minutes old, one fresh, and a
  // file whose name only looks alike.
  const fs::path viejo = entorno.Raiz() / "memo.txt.tmp-abc123";
  const fs::path reciente = entorno.Raiz() / "memo.txt.tmp-def456";
  const fs::path ajeno = entorno.Raiz() / "memo.txt.tmp-nota-mia";
  for (const auto& p : {viejo, reciente, ajeno}) EscribirTodo(p, "a medias");
  for (const auto& p : {viejo, ajeno}) {
    HANDLE h =
        ::CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME t;
    ::GetSystemTimeAsFileTime(&t);
    ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
    v.QuadPart -= 120ull * 10'000'000;
    t = {v.LowPart, v.HighPart};
    ::SetFileTime(h, nullptr, nullptr, &t);
    ::CloseHandle(h);
  }
  ASSERT_TRUE(ReemplazarArchivo(U(archivo), "nuevo"));
  EXPECT_FALSE(fs::exists(viejo));
  EXPECT_TRUE(fs::exists(reciente)) << "a writer may still be at work on it";
  EXPECT_TRUE(fs::exists(ajeno));
}

TEST_F(Archivos, AgregarTamanoBorrarYRenombrar) {
  ASSERT_TRUE(AgregarAArchivo(U(archivo), "uno\r\n"));
  ASSERT_TRUE(AgregarAArchivo(U(archivo), "dos\r\n"));
  EXPECT_EQ(LeerTodo(archivo), "uno\r\ndos\r\n");
  EXPECT_EQ(TamanoArchivoSO(U(archivo)), 10);
  EXPECT_EQ(TamanoArchivoSO(U(entorno.Raiz() / "no-existe")), -1);

  const fs::path otro = entorno.Raiz() / "memo.1";
  EscribirTodo(otro, "ocupado");
  EXPECT_FALSE(RenombrarSinReemplazar(U(archivo), U(otro)));
  EXPECT_EQ(LeerTodo(otro), "ocupado");
  ASSERT_TRUE(BorrarArchivoSO(U(otro)));
  EXPECT_TRUE(RenombrarSinReemplazar(U(archivo), U(otro)));
  EXPECT_FALSE(fs::exists(archivo));
  EXPECT_EQ(LeerTodo(otro), "uno\r\ndos\r\n");

  fs::create_directory(entorno.Raiz() / "carpeta");
  EXPECT_FALSE(BorrarArchivoSO(U(entorno.Raiz() / "carpeta")));
  EXPECT_TRUE(fs::is_directory(entorno.Raiz() / "carpeta"));
}

// ---- Appending to the version last read or written ----

using R = ResultadoAgregar;

TEST_F(Archivos, AgregarAUnArchivoQueOtroEscribeFallaSinTocarlo) {
  EscribirTodo(archivo, "viejo\r\n");
  auto version = LeerVersion(U(archivo)).version;
  ASSERT_TRUE(version);
  {
    Abierto escritor(archivo, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(escritor.Valido());
    EXPECT_EQ(AgregarSiEsLaVersion(U(archivo), "nuevo\r\n", *version), R::Fallo);
  }
  EXPECT_EQ(LeerTodo(archivo), "viejo\r\n");
  EXPECT_EQ(AgregarSiEsLaVersion(U(archivo), "nuevo\r\n", *version), R::Agregado);
  // A device never is the version read, and has none.
  EXPECT_EQ(AgregarSiEsLaVersion(U(entorno.Raiz() / "NUL"), "x", *version), R::OtraVersion);
  EXPECT_THROW(LeerVersion(U(entorno.Raiz() / "NUL")), ErrorAbrirArchivo);
}

TEST_F(Archivos, FechaDeModificacionEnHoraLocal) {
  EscribirTodo(archivo, "x");
  // 2026-03-14 13:25:30 UTC, set on the file.
  SYSTEMTIME utc{2026, 3, 6, 14, 13, 25, 30, 0};
  FILETIME t;
  ASSERT_TRUE(::SystemTimeToFileTime(&utc, &t));
  HANDLE h =
      ::CreateFileW(archivo.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::SetFileTime(h, nullptr, nullptr, &t);
  ::CloseHandle(h);
  // The C library's own reading of the same instant in the machine's zone.
  std::tm enUtc{};
  enUtc.tm_year = 126, enUtc.tm_mon = 2, enUtc.tm_mday = 14;
  enUtc.tm_hour = 13, enUtc.tm_min = 25, enUtc.tm_sec = 30;
  const __time64_t segundos = _mkgmtime64(&enUtc);
  std::tm local{};
  ASSERT_EQ(_localtime64_s(&local, &segundos), 0);
  const auto f = FechaModificacionSO(U(archivo));
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, (FechaHora{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec}));
  EXPECT_FALSE(FechaModificacionSO(U(entorno.Raiz() / "no-existe")));
}

}  // namespace
