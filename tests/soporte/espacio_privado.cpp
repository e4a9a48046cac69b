/*
 * Reruns the current test in a child process, found again by its full name in --gtest_filter. An
 * environment variable marks the child, so the same test body can tell which side it is on and
 * does not start itself without end. The child's exit code is the result. The namespace run
 * differs only in putting unshare before the test program.
 */
#include "espacio_privado.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "proceso.h"

namespace espacio {
namespace {

constexpr char kVariable[] = "CAMBIOLO_ESPACIO_PRIVADO";

std::filesystem::path Unshare() {
  for (const char* r : {"/usr/bin/unshare", "/bin/unshare"})
    if (::access(r, X_OK) == 0) return r;
  return {};
}

// The current test, run again by `programa` with `argumentos` before the test program.
int Repetir(const std::filesystem::path& programa, std::vector<std::string> argumentos,
            std::map<std::string, std::optional<std::string>> entorno, std::chrono::seconds plazo) {
  // Null outside a running test, so callers must be inside one.
  const auto* prueba = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string nombre = std::string(prueba->test_suite_name()) + "." + prueba->name();
  argumentos.push_back("--gtest_filter=" + nombre);
  entorno[kVariable] = "1";
  // unshare is an outside program, but what it runs is this one.
  auto& precarga = entorno["LD_PRELOAD"];
  precarga = PrecargaPropia(precarga.value_or(""));
  ProcesoPrueba hijo(programa, entorno, argumentos);
  const auto codigo = hijo.Esperar(plazo);
  return codigo ? *codigo : -1;
}

std::filesystem::path EstePrograma() {
  // The link is read here because /proc/self/exe, passed on as it is, would name unshare in the
  // process that opens it.
  return std::filesystem::read_symlink("/proc/self/exe");
}

}  // namespace

bool Dentro() {
  const char* v = std::getenv(kVariable);
  return v && std::string(v) == "1";
}

std::string PorQueNo() {
  if (::geteuid() != 0) return "mounting a file system needs root";
  const auto unshare = Unshare();
  if (unshare.empty()) return "unshare(1) is not installed";
  ProcesoPrueba prueba(unshare, {}, {"--mount", "--propagation", "private", "true"});
  // Being root does not settle it, so a trial run decides; a time-out gives an empty optional,
  // which also differs from 0.
  if (prueba.Esperar(std::chrono::seconds(10)) != 0)
    return "private mount namespaces are not allowed here (unshare --mount failed)";
  return "";
}

int CorrerDentro(std::chrono::seconds plazo) {
  return Repetir(Unshare(), {"--mount", "--propagation", "private", "--", EstePrograma().string()},
                 {}, plazo);
}

int RepetirEnHijo(const std::map<std::string, std::optional<std::string>>& entorno,
                  std::chrono::seconds plazo) {
  return Repetir(EstePrograma(), {}, entorno, plazo);
}

Montaje::~Montaje() {
  ::umount2(punto_.c_str(), MNT_DETACH);
}

}  // namespace espacio
