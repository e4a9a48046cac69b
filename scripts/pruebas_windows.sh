#!/usr/bin/env bash
# Builds the Windows side (the Qt-free libraries and their tests, with mingw-w64) and
# runs its tests under Wine, in a Wine prefix of the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/dependencias_windows.sh
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw
