// One HTTP/1.1 GET of a page, over TLS 1.2 for https addresses.
#pragma once

#include <cstdint>
#include <string>

// Fetches `direccion` with `segundos` as the read time-out of every single read and
// of each handshake step. Gives the decoded body for a 2xx answer and the empty text
// for any other status of the first answer except 301, which is followed once.
// Failures of the first request are raised as plataforma::Error "<kind>: <message>";
// those of the request after a 301 pass unchanged.
std::u16string ObtenerPagina(const std::u16string& direccion, int32_t segundos);
