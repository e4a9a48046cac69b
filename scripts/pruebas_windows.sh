#!/usr/bin/env bash
# Builds the Windows side (the plain C++ libraries, the page fetch and their tests, with
# mingw-w64 and OpenSSL built from Debian's source) and runs its tests under Wine, in a
# Wine prefix of the build folder (build/mingw/wine).
set -euo pipefail
cd "$(dirname "$0")/.."
# Also builds OpenSSL for mingw-w64 once per machine; the preset takes the newest build
# in the cache (cmake/http_mingw.cmake), or the one OPENSSL_ROOT_DIR names.
scripts/dependencias.sh windows
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw
