// The TLS client context that every https fetch shares.
//
// Building one costs more than the rest of a refresh: OpenSSL sets up its algorithms
// and parses the whole system bundle of authorities (hundreds of certificates) into
// it. So it is built at the first https fetch and kept, and built again only when the
// trusted authorities may have changed (HuellaRaices in HTTP_confianza.h). Safe from any
// thread: a fetch holds the context it got until it ends, so a newer one taking its
// place never pulls it from under a handshake, and a context is never changed once
// handed out (OpenSSL lets many connections share one that way).
#pragma once

// Before Asio: Boost 1.74's headers use std::exchange without including it.
#include <utility>

#include <boost/asio/ssl/context.hpp>
#include <memory>

namespace red {

// TLS 1.2 only, the server's chain checked against the trusted authorities. Throws
// ErrorTLS when it cannot be set up (the authorities cannot be loaded).
std::shared_ptr<boost::asio::ssl::context> ContextoTLS();

}  // namespace red
