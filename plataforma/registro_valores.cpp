/*
 * Words the message for an unreadable hive and keeps its parts in the exception for callers that
 * need them apart.
 */
#include "plataforma/registro_valores.h"

#include <utility>

#include "plataforma/texto.h"

namespace plataforma {

namespace {

std::string MensajeColmena(const std::u16string& archivo, size_t linea, const std::string& motivo) {
  std::string r = archivo.empty() ? "Registry file" : "Registry file \"" + Utf8(archivo) + "\"";
  if (linea > 0) r += " line " + std::to_string(linea);
  return r + ": " + motivo;
}

}  // namespace

// The base is initialised first, so the message is built before the moves below empty the
// arguments.
ErrorColmena::ErrorColmena(std::u16string archivo, size_t linea, std::u16string textoLinea,
                           std::string motivo)
    : ErrorRegistro(MensajeColmena(archivo, linea, motivo)),
      archivo_(std::move(archivo)),
      linea_(linea),
      textoLinea_(std::move(textoLinea)),
      motivo_(std::move(motivo)) {}

}  // namespace plataforma
