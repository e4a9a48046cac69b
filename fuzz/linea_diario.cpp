// The journal line, written and read back: a line written for any change, with any of
// the separators the reading takes, reads back as that change, also once added to a
// journal of any bytes and read by the history; and a line read from any bytes, written
// again, reads back the same; the quick reading of the usual line agrees with the general one.
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "comprobar.h"
#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/texto.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::FechaDeMinuto;
using cotizador::nucleo::Historial;
using cotizador::nucleo::LeerHistorial;
using cotizador::nucleo::LeerLineaDiario;
using cotizador::nucleo::LeerLineaDiarioGeneral;
using cotizador::nucleo::LineaDiario;
using cotizador::nucleo::Precio;
using cotizador::nucleo::Serie;
using cotizador::nucleo::TextoLineaDiario;

namespace {

constexpr char16_t kSeparadoresFecha[] = {u'/', u'-', u'.'};
constexpr char16_t kSeparadoresHora[] = {u':', u'.'};
constexpr int kDiasMes[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The first bytes of the input as the numbers of one change.
struct Lector {
  std::string_view datos;
  uint32_t Siguiente() {
    uint32_t v = 0;
    const size_t n = std::min<size_t>(4, datos.size());
    std::memcpy(&v, datos.data(), n);
    datos.remove_prefix(n);
    return v;
  }
};

void Comprobar(std::string_view bytes) {
  // The quick reading of the usual line and the general one agree on any bytes.
  COMPROBAR(LeerLineaDiario(bytes) == LeerLineaDiarioGeneral(bytes));
  // Read from any bytes: written again with the separators it had, it reads the same.
  if (const auto leida = LeerLineaDiario(bytes)) {
    const std::u16string texto = TextoLineaDiario(*leida, static_cast<unsigned char>(bytes[2]),
                                                  static_cast<unsigned char>(bytes[8]));
    COMPROBAR(LeerLineaDiario(plataforma::AAnsi(texto)) == leida);
  }

  Lector lector{bytes};
  LineaDiario l;
  l.mes = static_cast<int>(lector.Siguiente() % 12) + 1;
  l.dia = static_cast<int>(lector.Siguiente() % kDiasMes[l.mes - 1]) + 1;
  l.hora = static_cast<int>(lector.Siguiente() % 24);
  l.minuto = static_cast<int>(lector.Siguiente() % 60);
  const uint32_t elecciones = lector.Siguiente();
  l.precio = elecciones % 2 ? Precio::Venta : Precio::Compra;
  l.antes = static_cast<int32_t>(lector.Siguiente());
  l.ahora = static_cast<int32_t>(lector.Siguiente());
  const char16_t fecha = kSeparadoresFecha[(elecciones / 2) % 3];
  const char16_t hora = kSeparadoresHora[(elecciones / 6) % 2];
  l.recuperada = (elecciones / 12) % 2 != 0;
  const std::u16string texto = TextoLineaDiario(l, fecha, hora);
  COMPROBAR(LeerLineaDiario(plataforma::AAnsi(texto)) == l);
  COMPROBAR(LeerLineaDiarioGeneral(plataforma::AAnsi(texto)) == l);

  // Added to a journal of the rest of the bytes, it is the journal's last change.
  Diario diario;
  diario.Cargar(std::string(lector.datos));
  // The journal keeps the file's own breaks: a lone CR at its end is one too.
  const bool trasSalto =
      diario.Bytes().empty() || diario.Bytes().back() == '\n' || diario.Bytes().back() == '\r';
  diario.Agregar(texto);
  COMPROBAR(diario.Linea(diario.Lineas() - (trasSalto ? 2 : 1)) == plataforma::AAnsi(texto));
  // Written in a leap year, so that a 29 February is a day of it.
  const Historial h = LeerHistorial(diario.Bytes(), {2024, 12, 31, 23, 59, 0});
  const Serie& serie = l.precio == Precio::Compra ? h.compra : h.venta;
  COMPROBAR(!serie.empty() && serie.back().valor == l.ahora);
  // Alone, it is at its own time (with others, an earlier line of a later time wins).
  if (h.compra.size() + h.venta.size() == 1) {
    const plataforma::FechaHora cuando = FechaDeMinuto(serie.back().minuto);
    COMPROBAR(cuando.anio == 2024 && cuando.mes == l.mes && cuando.dia == l.dia &&
              cuando.hora == l.hora && cuando.minuto == l.minuto);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string_view bytes(reinterpret_cast<const char*>(datos), largo);
  EnCadaPaginaDeCodigos([&] { Comprobar(bytes); });
  return 0;
}
