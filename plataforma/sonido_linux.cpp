#include <canberra.h>

#include "sonido.h"
#include "texto.h"

namespace plataforma {
namespace {

constexpr size_t kLargoMaximo = 250;

class ReproductorCanberra : public ReproductorSonido {
 public:
  ReproductorCanberra() {
    if (ca_context_create(&ctx_) != CA_SUCCESS) ctx_ = nullptr;
  }
  ~ReproductorCanberra() override {
    // Destroying the context waits for sounds still playing to be cut off cleanly.
    if (ctx_) ca_context_destroy(ctx_);
  }
  ReproductorCanberra(const ReproductorCanberra&) = delete;
  ReproductorCanberra& operator=(const ReproductorCanberra&) = delete;

  void Reproducir(const std::u16string& archivo) override {
    if (!ctx_ || archivo.empty() || archivo.size() > kLargoMaximo) return;
    const std::string ruta = Utf8(archivo);
    // A new id per sound would let overlapping changes play together; one id keeps
    // a later change from stacking on an earlier one still sounding.
    ca_context_cancel(ctx_, 1);
    ca_context_play(ctx_, 1, CA_PROP_MEDIA_FILENAME, ruta.c_str(), CA_PROP_EVENT_DESCRIPTION,
                    "Cambio de precio", CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
  }

 private:
  ca_context* ctx_ = nullptr;
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorCanberra>();
}

}  // namespace plataforma
