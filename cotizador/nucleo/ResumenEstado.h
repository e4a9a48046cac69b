// The quote at a glance for status bars (`cambiolo --estado`): the last confirmed prices,
// their time and the day's move, read from the data folder alone while the program may
// be running, without a window, the network or the instance's marker, and writing
// nothing. The running program leaves the time of each refresh that gave both prices in
// the data folder (Cambiolo.estado), since the settings file keeps only the prices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/MovimientoDia.h"
#include "plataforma/errores.h"
#include "plataforma/reloj.h"

namespace cotizador::nucleo {

// A refresh that gave both prices, as the program leaves it for readers. A cache:
// replaced at each such refresh without waiting for the disk, so a reader takes it
// missing, old or cut short (a crash) and falls back on the settings file and the
// journal.
struct Confirmacion {
  int32_t compra = 0;
  int32_t venta = 0;
  plataforma::FechaHora momento;  // local time
  int32_t desfase = 0;            // seconds local time was ahead of UTC then
  int64_t periodo = 60;           // seconds between refreshes then
  bool operator==(const Confirmacion&) const = default;
};

// The file in the data folder.
std::u16string ArchivoConfirmacion(const std::u16string& carpetaDatos);
// Its text: an INI section "ESTADO" with PERIODO (seconds), COMPRA, VENTA and
// CONFIRMADO (ISO 8601 with the offset).
std::string TextoConfirmacion(const Confirmacion& c);
// Nothing for a text that lacks a value or holds one out of form (a file cut short).
std::optional<Confirmacion> LeerConfirmacion(std::string_view texto);
// One small file replaced by a rename, unflushed; false when it could not be written,
// which costs the reader only the exact time.
bool GrabarConfirmacion(const std::u16string& carpetaDatos, const Confirmacion& c);

// "2025-03-14T10:25:00-03:00".
std::u16string FechaIso(const plataforma::FechaHora& local, int32_t desfase);
struct FechaConDesfase {
  plataforma::FechaHora local;
  int32_t desfase = 0;
};
// Exactly that form (an offset "Z" too); nothing for any other text or a date that
// cannot be.
std::optional<FechaConDesfase> LeerFechaIso(std::string_view texto);

// What the bar shows.
struct ResumenEstado {
  std::optional<int32_t> compra;
  std::optional<int32_t> venta;
  // When both were last confirmed, or, without that record, the journal's last line.
  std::optional<FechaConDesfase> confirmado;
  int64_t antiguedad = 0;  // seconds since `confirmado`
  // `confirmado` is later than now (written before the clock went back): no age known.
  bool posterior = false;
  // Older than two refresh periods, later than now, or its time not known.
  bool viejo = true;
  // The selling price's move as the journal tells it; none (empty) when the journal's
  // last selling price is not the one shown, as the move would then be another's.
  MovimientoVenta movimiento;
  bool TienePrecios() const { return compra || venta; }
};

// The data folder, or a file in it, cannot be read: what() says so in Spanish, one line.
class ErrorCarpetaDatos : public plataforma::Error {
 public:
  using plataforma::Error::Error;
  const char* Clase() const noexcept override { return "ErrorCarpetaDatos"; }
};

// Reads the data folder (a missing one holds no prices; an empty path is a folder not
// known). `reloj`: now, for the age.
// Throws ErrorCarpetaDatos.
ResumenEstado LeerResumenEstado(const std::u16string& carpetaDatos, const plataforma::Reloj& reloj);

// Old prices are `Viejo` whatever their move; current ones go the way the move's sign
// in the text points.
enum class ClaseEstado { Sube, Baja, Igual, Viejo };
// "sube", "baja", "igual", "viejo".
const char* NombreClase(ClaseEstado c);
ClaseEstado ClaseDe(const ResumenEstado& r);

// One line: "COMPRA $1020 · VENTA $1075 ▲ +15 (+1,4 % hoy) · 14:32" ("sin confirmar
// desde 14:32" once old, the day before the hour when it is not `hoy`'s).
std::u16string LineaEstado(const ResumenEstado& r, const plataforma::FechaHora& hoy);
// The tooltip: the prices, then since when they are confirmed or not.
std::u16string DetalleEstado(const ResumenEstado& r, const plataforma::FechaHora& hoy);
// One JSON object on one line, as waybar's custom module reads it: text, tooltip,
// class, and compra, venta, confirmado (null when not known). ASCII only: every other
// character goes as \u escapes, so no console's code page can garble it.
std::string JsonEstado(const ResumenEstado& r, const plataforma::FechaHora& hoy);
// A JSON string literal, quotes included.
std::string CadenaJson(std::u16string_view texto);

// ---- The other quotes ----

// Another quote at a glance, read from its own folder of the data folder as the main
// quote's is from the data folder, with the gap of the main selling price over its own.
struct ResumenOtra {
  std::u16string nombre;
  ResumenEstado resumen;
  std::optional<int32_t> brecha;  // tenths of a percent; none while a price is not known
};
// Each of `nombres` in that order; a name against the rule is skipped (it would make a
// path), a folder that cannot be read gives a quote without prices.
std::vector<ResumenOtra> LeerResumenOtras(const std::u16string& carpetaDatos,
                                          const std::vector<std::u16string>& nombres,
                                          std::optional<int32_t> ventaPrincipal,
                                          const plataforma::Reloj& reloj);
// " · Oficial $950 (brecha +11,6 %)" for each, after the main quote's line.
std::u16string SufijoOtras(const std::vector<ResumenOtra>& otras);
// JsonEstado with the line's suffix in "text", a line per quote in "tooltip", and
// "otras": a list of objects with nombre, compra, venta, brecha (a number in percent,
// one decimal), confirmado and class, as the main object's, in the list's order.
std::string JsonEstado(const ResumenEstado& r, const plataforma::FechaHora& hoy,
                       const std::vector<ResumenOtra>& otras);

// ---- The command line ----

enum class OpcionEstado { Ninguna, Texto, Json, Invalida };
// "--estado", "--estado=json" ("--estado=texto" too); Invalida for another "--estado=".
OpcionEstado LeerOpcionEstado(std::string_view argumento);

struct RespuestaEstado {
  int codigo = 0;         // 0 with prices (the JSON form: whenever the folder could be
                          // read), 1 without or when the folder cannot be read, 2 for a
                          // form not known
  std::u16string salida;  // for standard output, one line with its break
  std::u16string error;   // for standard error, one line with its break, or empty
};
// `otras`: the names of the other quotes followed, in the user's order.
RespuestaEstado ResponderEstado(OpcionEstado opcion, const std::u16string& carpetaDatos,
                                const plataforma::Reloj& reloj,
                                const std::vector<std::u16string>& otras = {});

}  // namespace cotizador::nucleo
