// A writer killed at any moment while it rewrites the journal and the settings file:
// each file is left as its old or its new version, whole, and the temporary files
// of killed writes do not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "comun/Funcion_u.h"
#include "entorno.h"
#include "escritor_interrumpido.h"
#include "plataforma/perfil.h"
#include "plataforma/texto.h"

using comun::GrabarArchivo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Version n of the journal holds n lines; version n of the settings file holds n
// under [CONFIG] COMPRA, after a section that must never change.
std::string DiarioVersion(int n) {
  std::string r;
  for (int i = 1; i <= n; ++i)
    r += "14/03 10:25 COMPRA " + std::to_string(i - 1) + " -> " + std::to_string(i) + "\r\n";
  return r;
}

std::string IniVersion(int n) {
  return "[OTRA]\r\nX=1\r\n[CONFIG]\r\nCOMPRA=" + std::to_string(n) + "\r\n";
}

// The version a file holds when it is one of the versions, whole; -1 otherwise.
int VersionDiario(const std::string& bytes) {
  int n = 0;
  for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++n;
  return DiarioVersion(n) == bytes ? n : -1;
}

int VersionIni(const std::string& bytes) {
  const auto valor = plataforma::BuscarEnPerfil(bytes, "CONFIG", "COMPRA");
  if (!valor) return -1;
  const int n = std::atoi(valor->c_str());
  return IniVersion(n) == bytes ? n : -1;
}

// As the window records a change: the journal first, then the settings file.
void Escribir(const fs::path& carpeta, int n) {
  GrabarArchivo(plataforma::DesdeUtf8((carpeta / "memo.txt").string()),
                plataforma::DesdeUtf8(DiarioVersion(n)));
  plataforma::EscribirCadenaPerfil(plataforma::DesdeUtf8((carpeta / "Cambiolo.ini").string()),
                                   "CONFIG", "COMPRA", std::to_string(n));
}

std::vector<std::string> Temporales(const fs::path& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta))
    if (e.path().filename().string().find(".tmp-") != std::string::npos)
      r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

void Envejecer(const fs::path& ruta) {
  fs::last_write_time(ruta, fs::file_time_type::clock::now() - 2min);
}

TEST(Interrupcion, CadaArchivoQuedaViejoONuevoYLosTemporalesNoSeAcumulan) {
  EntornoTemporal e;
  const fs::path carpeta = e.Raiz() / "datos";
  fs::create_directories(carpeta);
  EscribirTodo(carpeta / "Cambiolo.ini", IniVersion(0));

  for (int n = 1; n <= 5; ++n) Escribir(carpeta, n);
  EscritorInterrumpido escritor;
  int vueltas = 0, diario = 5, ini = 5, conCambio = 0;
  const auto limite = std::chrono::steady_clock::now() + 45s;
  while (vueltas < 300 && std::chrono::steady_clock::now() < limite) {
    ASSERT_TRUE(escritor.Ronda([&] { return [&](int n) { Escribir(carpeta, n); }; }, ini + 1));
    ++vueltas;
    const int d = VersionDiario(LeerTodo(carpeta / "memo.txt"));
    const int i = VersionIni(LeerTodo(carpeta / "Cambiolo.ini"));
    ASSERT_GE(i, ini) << "round " << vueltas << ": Cambiolo.ini is not a whole version";
    ASSERT_GE(d, diario) << "round " << vueltas << ": memo.txt is not a whole version";
    // memo.txt is written first: it is at most one version ahead.
    ASSERT_TRUE(d == i || d == i + 1) << "round " << vueltas << ": memo " << d << ", ini " << i;
    if (d != diario || i != ini) ++conCambio;
    diario = d;
    ini = i;
  }
  const auto temporales = Temporales(carpeta);
  std::cout << vueltas << " rounds, " << conCambio << " with writes, version " << ini << ", "
            << temporales.size() << " temporary files left by kills\n";
  EXPECT_GE(vueltas, 100) << "the machine is too slow for this test to mean much";
  EXPECT_GE(conCambio, vueltas / 20) << "too few kills came after a write to mean much";

  // Left-overs of killed writes go at the next good write once a minute old; a young
  // one may belong to a writer at work and stays, and so do other files' ones.
  for (const auto& t : temporales) Envejecer(carpeta / t);
  EscribirTodo(carpeta / "memo.txt.tmp-joven1", "");
  EscribirTodo(carpeta / "otro.txt.tmp-viejo1", "");
  Envejecer(carpeta / "otro.txt.tmp-viejo1");
  Escribir(carpeta, ini + 1);
  EXPECT_EQ(Temporales(carpeta),
            (std::vector<std::string>{"memo.txt.tmp-joven1", "otro.txt.tmp-viejo1"}));
  EXPECT_EQ(VersionDiario(LeerTodo(carpeta / "memo.txt")), ini + 1);
  EXPECT_EQ(VersionIni(LeerTodo(carpeta / "Cambiolo.ini")), ini + 1);
}

}  // namespace
