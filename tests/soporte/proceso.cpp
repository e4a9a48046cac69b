#include "proceso.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

extern char** environ;

ProcesoPrueba::ProcesoPrueba(const std::filesystem::path& programa,
                             const std::map<std::string, std::optional<std::string>>& entorno,
                             const std::vector<std::string>& argumentos) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    const char* igual = std::strchr(*e, '=');
    if (igual) variables[std::string(*e, static_cast<size_t>(igual - *e))] = igual + 1;
  }
  for (const auto& [nombre, valor] : entorno) {
    if (valor)
      variables[nombre] = *valor;
    else
      variables.erase(nombre);
  }
  std::vector<std::string> textos;
  for (const auto& [nombre, valor] : variables) textos.push_back(nombre + "=" + valor);
  std::vector<char*> env;
  for (auto& t : textos) env.push_back(t.data());
  env.push_back(nullptr);
  std::string ruta = programa.string();
  std::vector<std::string> copia = argumentos;
  std::vector<char*> argv{ruta.data()};
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, ruta.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0)
    throw std::runtime_error("cannot start " + ruta);
}

ProcesoPrueba::~ProcesoPrueba() {
  Terminar(std::chrono::milliseconds(2000));
}

std::optional<int> ProcesoPrueba::Esperar(std::chrono::milliseconds plazo) {
  if (codigo_ || pid_ <= 0) return codigo_;
  const auto fin = std::chrono::steady_clock::now() + plazo;
  for (;;) {
    int estado = 0;
    pid_t r = ::waitpid(pid_, &estado, WNOHANG);
    if (r == pid_) {
      codigo_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
      return codigo_;
    }
    if (r < 0 || std::chrono::steady_clock::now() > fin) return std::nullopt;
    struct timespec t {
      0, 20'000'000
    };
    nanosleep(&t, nullptr);
  }
}

void ProcesoPrueba::Terminar(std::chrono::milliseconds plazo) {
  if (codigo_ || pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!Esperar(plazo)) {
    ::kill(pid_, SIGKILL);
    Esperar(std::chrono::milliseconds(5000));
  }
}

std::filesystem::path CarpetaBinarios() {
  return CAMBIOLO_CARPETA_BINARIOS;
}
