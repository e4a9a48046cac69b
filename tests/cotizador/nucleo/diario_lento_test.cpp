// The random kills again, on a disk whose flushes and renames are slow: each fsync,
// fdatasync and rename of the writer waits a millisecond before it runs and another
// once it has, as on a busy or a network disk. The moments between the settings file's
// write and the journal's, and inside each replace, then last long enough for many
// kills to land in them, which a fast disk makes rare.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/RegistroPrecios.h"
#include "dobles.h"
#include "entorno.h"
#include "escritor_interrumpido.h"
#include "omitir.h"
#include "plataforma/texto.h"
#include "proceso.h"
#include "vista_muda.h"

using cotizador::nucleo::DependenciasRegistro;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::Precio;
using cotizador::nucleo::RegistroPrecios;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kStrace[] = "/usr/bin/strace";

// The process that traces this one, 0 when none does.
int Trazador() {
  std::ifstream estado("/proc/self/status");
  for (std::string linea; std::getline(estado, linea);)
    if (linea.rfind("TracerPid:", 0) == 0) return std::stoi(linea.substr(10));
  return 0;
}

// Makes this process's flushes and renames slow for the rest of its life: strace,
// started by it, attaches to it and delays each such call. True once it is attached.
bool RalentizarDisco() {
  // Where Yama allows a process to trace only its descendants, this one lets its child.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const std::string llamadas = "fsync,fdatasync,rename,renameat,renameat2";
  const pid_t pid = LanzarHijo(
      {kStrace, "-qq", "-o", "/dev/null", "-p", std::to_string(::getpid()), "-e",
       "trace=" + llamadas, "-e", "inject=" + llamadas + ":delay_enter=1000:delay_exit=1000"},
      EntornoPropio(), nullptr);
  if (pid < 0) return false;
  const auto fin = std::chrono::steady_clock::now() + 10s;
  while (Trazador() == 0 && std::chrono::steady_clock::now() < fin)
    std::this_thread::sleep_for(1ms);
  return Trazador() != 0;
}

class DiarioLento : public ::testing::Test {
 protected:
  DiarioLento() {
    fs::create_directories(datos);
    // The tracers outlive the writers they were killed with: they come back here to be
    // reaped, instead of to the system's first process.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  }
  ~DiarioLento() override {
    Recoger(5s);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  }
  // Reaps the tracers that have ended, waiting up to `plazo` for them all.
  static void Recoger(std::chrono::milliseconds plazo) {
    const auto fin = std::chrono::steady_clock::now() + plazo;
    for (;;) {
      const pid_t p = ::waitpid(-1, nullptr, WNOHANG);
      if (p < 0) return;  // none left
      if (p == 0) {
        if (std::chrono::steady_clock::now() >= fin) return;
        std::this_thread::sleep_for(5ms);
      }
    }
  }

  EntornoTemporal entorno;
  fs::path datos = entorno.Datos() / "korvex";
  fs::path memo = datos / "memo.txt";
};

// A writer recording price after price on the slow disk, killed at random moments
// from before its first write to after many: every start after it finds the journal
// whole, ending in the settings file's price. Once over a journal that names the price
// already, once from a new install at every round, where the kill may cut the very
// first change.
TEST_F(DiarioLento, TrasUnaMuerteCualquieraElDiarioTerminaEnElPrecioGuardado) {
  if (::access(kStrace, X_OK) != 0) OMITIR_SI_FALTA("strace(1) is not installed");
  const auto preparar = [&]() -> EscritorInterrumpido::Escritor {
    auto vista = std::make_shared<VistaMuda>();
    auto registro = std::make_shared<RegistroPrecios>(
        DependenciasRegistro{plataforma::DesdeUtf8(datos.string()), std::make_shared<RelojFijo>(),
                             nullptr},
        *vista);
    registro->Cargar();
    if (!RalentizarDisco()) throw std::runtime_error("strace did not attach");
    return [vista, registro](int n) { registro->Fijar(Precio::Compra, n); };
  };
  VistaMuda vista;
  for (const bool nueva : {false, true}) {
    SCOPED_TRACE(nueva ? "a new install at every round" : "over a journal");
    fs::remove_all(datos);
    fs::create_directories(datos);
    if (!nueva) {
      EscribirTodo(memo, "13/03 09:00 COMPRA 0 -> 1\r\n");
      EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1\r\n");
    }
    EscritorInterrumpido escritor;
    int vueltas = 0, desde = 2, conCambios = 0;
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (vueltas < 100 && std::chrono::steady_clock::now() < limite) {
      if (nueva) {
        fs::remove_all(datos);
        fs::create_directories(datos);
      }
      ASSERT_TRUE(escritor.Ronda(preparar, desde));
      ++vueltas;
      Recoger(0ms);
      RegistroPrecios r(
          {plataforma::DesdeUtf8(datos.string()), std::make_shared<RelojFijo>(), nullptr}, vista);
      r.Cargar();
      const std::string bytes = LeerTodo(memo);
      const std::string ronda =
          "round " + std::to_string(vueltas) + " (seed " + std::to_string(escritor.Semilla()) + ")";
      ASSERT_TRUE(bytes.empty() || bytes.back() == '\n') << ronda << ": a cut line";
      const Historial h = LeerHistorial(bytes, {2025, 3, 14, 10, 30, 0});
      ASSERT_EQ(h.omitidas, 0) << ronda;
      if (r.Compra() != 0) {
        ASSERT_FALSE(h.compra.empty()) << ronda << ": the first change was lost";
        ASSERT_EQ(h.compra.back().valor, r.Compra()) << ronda << ": the journal lost a change";
      }
      conCambios += r.Compra() >= desde;
      if (!nueva) desde = r.Compra() + 1;
    }
    std::cout << vueltas << " rounds, " << conCambios << " with a change recorded\n";
    EXPECT_GE(vueltas, 30) << "the machine is too slow for this test to mean much";
    EXPECT_GE(conCambios, vueltas / 10) << "too few kills came after a change to mean much";
  }
}

}  // namespace
