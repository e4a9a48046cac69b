// What the page fetch's tests against loopback servers share: the fixture, the request
// the fetch must send, and the ways a fetch must end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <typeinfo>

#include "entorno.h"
#include "plataforma/texto.h"
#include "red/HTTP.h"
#include "servidor_prueba.h"

namespace prueba_red {

using namespace std::chrono_literals;
using prueba::EscuchaSinAceptar;
using prueba::ProxyPrueba;
using prueba::Respuesta;
using prueba::RespuestaHttp;
using prueba::ServidorPrueba;
using Reloj = std::chrono::steady_clock;

inline std::u16string Obtener(const std::string& direccion, int32_t segundos = 5) {
  return red::ObtenerPagina(plataforma::DesdeUtf8(direccion), segundos);
}

// The request the fetch must send, byte for byte.
inline std::string PeticionEsperada(const std::string& ruta, const std::string& host,
                                    const std::string& cookie = "") {
  return "GET " + ruta + " HTTP/1.1\r\n" + "Content-Type: text/xml; charset=us-ascii\r\n" +
         "Host: " + host + "\r\n" +
         "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n" +
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
         (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "\r\n";
}

// The message of a failure of the first request, which must come rewritten as
// "<kind>: <message>" on one line.
inline std::string FalloReescrito(const std::string& direccion,
                                  const red::OpcionesObtencion& opciones) {
  try {
    const std::u16string pagina = red::ObtenerPagina(plataforma::DesdeUtf8(direccion), opciones);
    ADD_FAILURE() << "no failure; page: " << plataforma::Utf8(pagina);
  } catch (const plataforma::Error& e) {
    EXPECT_EQ(typeid(e), typeid(red::ErrorPrimeraPeticion)) << "not rewritten: " << e.what();
    EXPECT_EQ(std::string(e.what()).find_first_of("\r\n"), std::string::npos) << e.what();
    return e.what();
  }
  return "";
}

inline std::string FalloReescrito(const std::string& direccion, int32_t segundos = 5) {
  return FalloReescrito(direccion, red::OpcionesObtencion{segundos, segundos});
}

// Limits far beyond the test's bounds: only the cancellation can end the fetch soon.
inline red::OpcionesObtencion Holgadas(red::CancelacionObtencion* cancelacion) {
  return {30, 30, 120, cancelacion};
}

// Calls Cancelar() from a thread of its own 300 ms after `listo` holds.
class CancelarLuego {
 public:
  explicit CancelarLuego(
      red::CancelacionObtencion& cancelacion, std::function<bool()> listo = [] { return true; })
      : hilo_([this, &cancelacion, listo = std::move(listo)] {
          const auto hasta = Reloj::now() + 60s;
          while (!listo() && Reloj::now() < hasta) std::this_thread::sleep_for(50ms);
          std::this_thread::sleep_for(300ms);
          cuando_ = Reloj::now();
          cancelacion.Cancelar();
        }) {}
  ~CancelarLuego() {
    if (hilo_.joinable()) hilo_.join();
  }

  // When it cancelled.
  Reloj::time_point Cuando() {
    hilo_.join();
    return cuando_;
  }

 private:
  Reloj::time_point cuando_;
  std::thread hilo_;  // last: runs once the rest is there
};

// The fetch must end with ErrorCancelada, as such, not rewritten. It runs on a thread of
// its own: a cancellation that never ends the fetch fails the program at once rather
// than leaving it hung until the runner kills it without a report.
inline void EsperarCancelada(const std::string& direccion, red::CancelacionObtencion& cancelacion) {
  // CancelarLuego may wait up to 60 s for its condition before it cancels.
  constexpr auto kPlazo = 75s;
  std::string fallo;
  std::promise<void> hecho;
  std::future<void> fin = hecho.get_future();
  std::thread obtencion([&] {
    try {
      const std::u16string pagina =
          red::ObtenerPagina(plataforma::DesdeUtf8(direccion), Holgadas(&cancelacion));
      fallo = "not cancelled; page: " + plataforma::Utf8(pagina);
    } catch (const red::ErrorCancelada& e) {
      if (typeid(e) != typeid(red::ErrorCancelada))
        fallo = "cancelled as a subclass of ErrorCancelada";
      else if (std::string(e.what()) != "Fetch cancelled.")
        fallo = "message: " + std::string(e.what());
    } catch (const plataforma::Error& e) {
      fallo = std::string("failed instead: ") + e.what();
    }
    hecho.set_value();
  });
  if (fin.wait_for(kPlazo) != std::future_status::ready) {
    std::fprintf(stderr, "FATAL: the fetch of %s did not end within %lld s of its start.\n",
                 direccion.substr(0, 80).c_str(), static_cast<long long>(kPlazo.count()));
    std::fflush(stderr);
    std::_Exit(1);  // the fetch thread still uses this frame: no orderly way out
  }
  obtencion.join();
  if (!fallo.empty()) ADD_FAILURE() << fallo;
}

inline bool EmpiezaCon(const std::string& s, const std::string& inicio) {
  return s.rfind(inicio, 0) == 0;
}

class ObtenerPaginaTest : public ::testing::Test {
 protected:
  // No proxy of the machine the tests run on: the ones that want one set it.
  ObtenerPaginaTest() {
    for (const char* v :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY"})
      entorno_.Fijar(v, std::nullopt);
  }

  void ConfiarEn(const ServidorPrueba& s) {
    entorno_.Fijar("SSL_CERT_FILE", s.ArchivoCA().string());
  }

  EntornoTemporal entorno_;
};

}  // namespace prueba_red
