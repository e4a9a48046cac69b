#!/usr/bin/env bash
# Builds the Windows side (the plain C++ libraries and their tests, with mingw-w64) and
# runs its tests under Wine, in a Wine prefix of the build folder (build/mingw/wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencias.sh windows
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw
