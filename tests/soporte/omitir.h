// A test that needs a tool of the test world (a display, a window manager, a tray, a
// Wayland compositor, a session bus, setpriv, unshare, root, Wine's sound file): where
// it cannot be had, a developer's machine skips the test with the reason; CI (CI=true),
// whose set-up installs every one of them and runs as root, fails it instead, so that a
// step missing from that set-up never passes as a skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace omitir {

inline bool EnCI() {
  const char* v = std::getenv("CI");
  return v && std::string_view(v) == "true";
}

}  // namespace omitir

// Skips (or, in CI, fails) the test when `motivo` is not empty.
#define OMITIR_SI_FALTA(motivo)                                                            \
  do {                                                                                     \
    if (const std::string motivo_omision = (motivo); !motivo_omision.empty()) {            \
      if (omitir::EnCI()) GTEST_FAIL() << "CI must run this test, but " << motivo_omision; \
      GTEST_SKIP() << motivo_omision;                                                      \
    }                                                                                      \
  } while (0)
