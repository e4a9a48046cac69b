// Running the current test as an ordinary user. Root writes through file modes, so a
// test about a read-only file proves nothing as root: there the test runs again in a
// child process as uid and gid 65534 (nobody/nogroup, through setpriv), which makes its
// own temporary folders. As any other user the test simply runs where it is.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "omitir.h"
#include "proceso.h"

namespace usuario_comun {

inline constexpr char kSetpriv[] = "/usr/bin/setpriv";

// True where the test body should run: a process that file modes bind.
inline bool Aqui() {
  return ::geteuid() != 0;
}

// Why the test cannot be run as an ordinary user, for its skip message; empty when it can.
inline std::string PorQueNo() {
  if (::access(kSetpriv, X_OK) != 0) return "setpriv(1) is not installed";
  return "";
}

// Runs the current test again as uid and gid 65534 and gives its exit code (-1 for a
// signal, or when it outlived `plazo` and was killed). The child gets no user folders
// of root's: its fixture makes its own under /tmp.
inline int Repetir(std::chrono::seconds plazo) {
  const auto* prueba = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filtro =
      std::string("--gtest_filter=") + prueba->test_suite_name() + "." + prueba->name();
  const std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
  ProcesoPrueba hijo(kSetpriv,
                     {{"LD_PRELOAD", PrecargaPropia()},  // for the test program setpriv runs
                      {"TMPDIR", "/tmp"},
                      {"HOME", "/tmp"},
                      {"XDG_DATA_HOME", std::nullopt},
                      {"XDG_CONFIG_HOME", std::nullopt},
                      {"XDG_RUNTIME_DIR", std::nullopt}},
                     {"--reuid=65534", "--regid=65534", "--clear-groups", "--", programa, filtro});
  const auto codigo = hijo.Esperar(plazo);
  return codigo ? *codigo : -1;
}

}  // namespace usuario_comun

// Opens a test that must run as an ordinary user: as root it runs the test again as
// one and ends here with that run's result.
#define COMO_USUARIO_COMUN(plazo)                                                   \
  do {                                                                              \
    if (!usuario_comun::Aqui()) {                                                   \
      OMITIR_SI_FALTA(usuario_comun::PorQueNo());                                   \
      ASSERT_EQ(usuario_comun::Repetir(plazo), 0) << "the run as uid 65534 failed"; \
      return;                                                                       \
    }                                                                               \
  } while (0)
