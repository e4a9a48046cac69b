// The single-instance marker: a named mutex of the logon session.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "entorno.h"
#include "plataforma/archivos.h"
#include "plataforma/instancia.h"
#include "plataforma/texto.h"

namespace fs = std::filesystem;
using plataforma::CrearMarcaInstancia;
using plataforma::ResultadoMarca;

namespace {

// Another process that takes the marker, reports the result and holds it until told
// to go (its standard input is closed).
class OtroProceso {
 public:
  // With a folder, the folder's marker; without, the session's.
  explicit OtroProceso(const std::wstring& nombre, const std::wstring& carpeta = L"") {
    SECURITY_ATTRIBUTES heredable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE entradaHijo, salidaHijo;
    if (!::CreatePipe(&entradaHijo, &fin_, &heredable, 0) ||
        !::CreatePipe(&aviso_, &salidaHijo, &heredable, 0))
      throw std::runtime_error("CreatePipe");
    // Only the child's ends are inherited.
    ::SetHandleInformation(fin_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(aviso_, HANDLE_FLAG_INHERIT, 0);
    const fs::path ayudante =
        fs::path(plataforma::RutaPrograma()).parent_path() / "ayudante_marca.exe";
    std::wstring linea = L"\"" + ayudante.wstring() + L"\" \"" + nombre + L"\"";
    if (!carpeta.empty()) linea += L" \"" + carpeta + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = entradaHijo;
    si.hStdOutput = salidaHijo;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL ok = ::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     nullptr, &si, &pi);
    ::CloseHandle(entradaHijo);
    ::CloseHandle(salidaHijo);
    if (!ok) throw std::runtime_error("cannot start " + ayudante.string());
    ::CloseHandle(pi.hThread);
    proceso_ = pi.hProcess;
    char r = 0;
    DWORD n = 0;
    resultado_ = ::ReadFile(aviso_, &r, 1, &n, nullptr) && n == 1 ? r - '0' : -1;
  }
  ~OtroProceso() { Terminar(); }

  int Resultado() const { return resultado_; }
  // Lets the child end and waits for it.
  void Terminar() {
    if (!proceso_) return;
    ::CloseHandle(fin_);
    ::WaitForSingleObject(proceso_, 30000);
    ::CloseHandle(proceso_);
    ::CloseHandle(aviso_);
    proceso_ = nullptr;
  }

 private:
  HANDLE proceso_ = nullptr;
  HANDLE fin_ = nullptr;
  HANDLE aviso_ = nullptr;
  int resultado_ = -1;
};

// A name of this run, so that nothing else that runs here can hold it.
std::wstring Nombre(const wchar_t* base) {
  return std::wstring(base) + L"-" + std::to_wstring(::GetCurrentProcessId());
}

std::u16string U(const std::wstring& w) {
  return std::u16string(w.begin(), w.end());
}

// The marker's door: a knock of this user's session reaches the window of the door's
// class, and runs the holder's answer from this thread's messages; the door goes with it.
TEST(InstanciaWindows, LaPuertaOyeLasLlamadasDelMismoUsuario) {
  const std::u16string nombre = U(Nombre(L"Puerta"));
  EXPECT_FALSE(plataforma::LlamarInstancia(nombre)) << "no door yet";
  int llamadas = 0;
  auto puerta = plataforma::AbrirPuertaInstancia(nombre, [&] { ++llamadas; });
  ASSERT_NE(puerta, nullptr);
  EXPECT_EQ(puerta->Descriptor(), -1) << "knocks come as window messages";
  EXPECT_TRUE(plataforma::LlamarInstancia(nombre));
  const ULONGLONG fin = ::GetTickCount64() + 10000;
  while (llamadas == 0 && ::GetTickCount64() < fin) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
  }
  EXPECT_EQ(llamadas, 1);
  EXPECT_FALSE(plataforma::LlamarInstancia(U(Nombre(L"OtraPuerta")))) << "names are apart";
  puerta.reset();
  EXPECT_FALSE(plataforma::LlamarInstancia(nombre)) << "the door goes with its holder";
  EXPECT_EQ(plataforma::AbrirPuertaInstancia(u"sub\\Puerta", {}), nullptr);
}

TEST(InstanciaWindows, LaSegundaMarcaYaExisteHastaQueElPrimeroTermina) {
  const std::wstring marca1 = Nombre(L"Marca1"), marca2 = Nombre(L"Marca2");
  {
    OtroProceso primero(marca1);
    ASSERT_EQ(primero.Resultado(), static_cast<int>(ResultadoMarca::Creada));
    EXPECT_EQ(CrearMarcaInstancia(U(marca1)), ResultadoMarca::YaExiste);
    EXPECT_EQ(CrearMarcaInstancia(U(marca2)), ResultadoMarca::Creada) << "names are apart";
  }
  // The holder is gone, and with it the mutex: a refused attempt kept no handle.
  EXPECT_EQ(CrearMarcaInstancia(U(marca1)), ResultadoMarca::Creada);

  // Now this process holds it: another process and a second call here are refused.
  OtroProceso segundo(marca1);
  EXPECT_EQ(segundo.Resultado(), static_cast<int>(ResultadoMarca::YaExiste));
  EXPECT_EQ(CrearMarcaInstancia(U(marca1)), ResultadoMarca::YaExiste);

  // It lives in the session's namespace, under the name the stand-in gives.
  const std::u16string ruta = plataforma::RutaMarcaInstancia(U(marca1));
  EXPECT_EQ(ruta, u"Local\\" + U(marca1));
  HANDLE h = ::OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<const wchar_t*>(ruta.c_str()));
  EXPECT_NE(h, nullptr);
  if (h) ::CloseHandle(h);
}

TEST(InstanciaWindows, LaMarcaDeLaCarpetaEsDeUnSoloProcesoALaVez) {
  EntornoTemporal entorno;
  const std::wstring carpeta = entorno.Datos().wstring();
  const std::u16string carpeta16 = entorno.Datos().u16string();
  {
    OtroProceso primero(L"Cambiolo", carpeta);
    ASSERT_EQ(primero.Resultado(), static_cast<int>(ResultadoMarca::Creada));
    EXPECT_EQ(plataforma::CrearMarcaCarpeta(carpeta16, u"Cambiolo"), ResultadoMarca::YaExiste);
    EXPECT_EQ(plataforma::CrearMarcaCarpeta(carpeta16, u"Otro"), ResultadoMarca::Creada)
        << "names are apart";
    EXPECT_TRUE(fs::exists(entorno.Datos() / "Cambiolo.lock"));
  }
  // The holder is gone, and with it its hold; the file stays.
  EXPECT_EQ(plataforma::CrearMarcaCarpeta(carpeta16, u"Cambiolo"), ResultadoMarca::Creada);
  EXPECT_EQ(plataforma::CrearMarcaCarpeta(carpeta16, u"Cambiolo"), ResultadoMarca::YaExiste)
      << "every call asks anew";
  OtroProceso segundo(L"Cambiolo", carpeta);
  EXPECT_EQ(segundo.Resultado(), static_cast<int>(ResultadoMarca::YaExiste));

  // No marker where none can be made: a missing folder, a folder under the name, names
  // that would reach elsewhere.
  fs::create_directory(entorno.Datos() / "Carpeta.lock");
  const std::pair<std::u16string, std::u16string> malos[] = {
      {carpeta16 + u"\\no-existe", u"Cambiolo"},
      {carpeta16, u"Carpeta"},
      {carpeta16, u"a\\b"},
      {carpeta16, u"a/b"},
      {carpeta16, u""},
      {u"", u"Cambiolo"},
  };
  for (const auto& [c, n] : malos) {
    SCOPED_TRACE(plataforma::Utf8(c + u" " + n));
    EXPECT_EQ(plataforma::CrearMarcaCarpeta(c, n), ResultadoMarca::SinManejador);
  }
}

TEST(InstanciaWindows, UnNombreQueNoEsMutexNoDaManejador) {
  // Another program's event under the same name: the mutex cannot be made.
  const std::wstring nombre = Nombre(L"Evento");
  HANDLE evento = ::CreateEventW(nullptr, FALSE, FALSE, nombre.c_str());
  ASSERT_NE(evento, nullptr);
  EXPECT_EQ(CrearMarcaInstancia(U(nombre)), ResultadoMarca::SinManejador);
  ::CloseHandle(evento);

  // Names the system cannot take, or that would mark nothing; a zero character must
  // not cut the name short to one that marks another program.
  const std::wstring corto = Nombre(L"Corte");
  for (const std::u16string& malo :
       {std::u16string(u""), std::u16string(u"a\\b"), U(corto) + u'\0' + u"x"}) {
    EXPECT_EQ(CrearMarcaInstancia(malo), ResultadoMarca::SinManejador) << plataforma::Utf8(malo);
  }
  EXPECT_EQ(::OpenMutexW(SYNCHRONIZE, FALSE, corto.c_str()), nullptr);
}

}  // namespace
