// The other process of the instance-marker tests: takes the session's marker named by
// its first argument, or with a second argument the marker of that name in that folder,
// writes the result's number to standard output, and holds the marker until its
// standard input closes.
#include <windows.h>

#include <string>

#include "plataforma/instancia.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) return 2;
  auto texto = [](const wchar_t* w) {
    return std::u16string(reinterpret_cast<const char16_t*>(w));
  };
  const plataforma::ResultadoMarca resultado =
      argc == 2 ? plataforma::CrearMarcaInstancia(texto(argv[1]))
                : plataforma::CrearMarcaCarpeta(texto(argv[2]), texto(argv[1]));
  const char r = static_cast<char>('0' + static_cast<int>(resultado));
  DWORD n = 0;
  if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &r, 1, &n, nullptr) || n != 1) return 3;
  char c;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
  }
  return 0;
}
