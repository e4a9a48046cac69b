#include "cotizador/http/ObtencionPorModulo.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "cotizador/http/ModuloObtencion.h"
#include "cotizador/nucleo/MotivoFallo.h"
#include "plataforma/errores.h"
#include "version_cambiolo.h"

namespace cotizador::http {

using nucleo::Fallo;
using nucleo::FalloObtencion;
using nucleo::MotivoFallo;
using nucleo::ObtencionPagina;
using nucleo::PedidoPagina;

namespace {

// The module's entry once it is loaded, or why it is not. A loaded module is never
// unloaded: the TLS library it brings pins itself in the process anyway, and a fetch
// object of it may still be alive. A failed load is tried again at the next fetch.
EntradaModulo Cargar(const std::string& ruta, std::string& error) {
  static std::mutex m;
  static EntradaModulo entrada = nullptr;
  static std::string rutaCargada;
  std::lock_guard<std::mutex> l(m);
  if (entrada && ruta == rutaCargada) return entrada;
  if (ruta.empty() || ruta[0] != '/') {
    error = "the fetch module's path is not absolute: \"" + ruta + "\"";
    return nullptr;
  }
  // The module's own libraries (libssl, libcrypto) are looked up as the program's are.
  void* biblioteca = ::dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!biblioteca) {
    const char* e = ::dlerror();
    error = e ? e : ("cannot load " + ruta);
    return nullptr;
  }
  // A package upgrade replaces the module under a running program, which would then
  // load the new one beside its own old code. dlopen gives this same object again at
  // every later call, so such a program fetches nothing until it is started again.
  const auto* version = static_cast<const char*>(::dlsym(biblioteca, kVersionModulo));
  if (!version || std::strcmp(version, CAMBIOLO_VERSION) != 0) {
    error = "the fetch module " + ruta + " is of version " + (version ? version : "unknown") +
            ", not the program's " CAMBIOLO_VERSION ": start Cambiolo again";
    return nullptr;
  }
  auto* crear = reinterpret_cast<EntradaModulo>(::dlsym(biblioteca, kEntradaModulo));
  if (!crear) {
    error = "the fetch module " + ruta + " has no entry " + kEntradaModulo;
    return nullptr;
  }
  entrada = crear;
  rutaCargada = ruta;
  return entrada;
}

class ObtencionPorModulo : public ObtencionPagina {
 public:
  ObtencionPorModulo(std::string ruta, PedidoPagina pedido)
      : ruta_(std::move(ruta)), pedido_(std::move(pedido)) {}

  std::u16string Obtener() override {
    std::string error;
    const EntradaModulo crear = Cargar(ruta_, error);
    if (!crear) throw FalloObtencion({MotivoFallo::Otro}, "ErrorModulo: " + error + ".");
    ObtencionModulo* obtencion = nullptr;
    {
      std::lock_guard<std::mutex> l(m_);
      // Given up while the module was loading: it ends as a given-up fetch ends.
      if (cancelada_) throw plataforma::Error("ErrorCancelada: Fetch cancelled.");
      modulo_.reset(crear(pedido_));
      obtencion = modulo_.get();
    }
    if (!obtencion)
      throw FalloObtencion({MotivoFallo::Otro}, "ErrorModulo: the fetch module made no fetch.");
    ResultadoModulo r = obtencion->Obtener();
    if (r.cancelada) throw plataforma::Error("ErrorCancelada: " + r.detalle);
    if (r.fallo) throw FalloObtencion(*r.fallo, r.detalle);
    return std::move(r.pagina);
  }

  void Cancelar() override {
    std::lock_guard<std::mutex> l(m_);
    cancelada_ = true;
    if (modulo_) modulo_->Cancelar();
  }

 private:
  const std::string ruta_;
  const PedidoPagina pedido_;
  std::mutex m_;
  bool cancelada_ = false;                   // under m_
  std::unique_ptr<ObtencionModulo> modulo_;  // made under m_, once
};

}  // namespace

FuncionObtener ObtenerPorModulo(std::string ruta) {
  return [ruta = std::move(ruta)](const PedidoPagina& pedido) {
    return std::make_unique<ObtencionPorModulo>(ruta, pedido);
  };
}

std::string RutaModuloObtencion(const std::string& programa, const std::string& relativa) {
  if (programa.empty() || programa[0] != '/') return {};
  const size_t carpeta = programa.find_last_of('/');
  const size_t arriba = carpeta == 0 ? std::string::npos : programa.find_last_of('/', carpeta - 1);
  if (arriba == std::string::npos) return "/" + relativa;
  return programa.substr(0, arriba + 1) + relativa;
}

}  // namespace cotizador::http
