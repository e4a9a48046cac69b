// The other process of the instance-marker tests: takes the marker named by its
// argument, writes the result's number to standard output, and holds the marker until
// its standard input closes.
#include <windows.h>

#include <string>

#include "instancia.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::u16string nombre(reinterpret_cast<const char16_t*>(argv[1]));
  const char r = static_cast<char>('0' + static_cast<int>(plataforma::CrearMarcaInstancia(nombre)));
  DWORD n = 0;
  if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), &r, 1, &n, nullptr) || n != 1) return 3;
  char c;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
  }
  return 0;
}
