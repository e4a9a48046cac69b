#!/usr/bin/env bash
# The Windows history window over a journal of 1,000,000 lines (or the number given),
# under Wine on a private display: builds bench_historial_win optimised (the mingw
# preset's settings in a Release build of its own, build/mingw-bench, at -O2 as the Linux
# release is, without -Werror: GCC 12 warns falsely of overlapping copies in inlined
# std::string code at that level), makes a Wine
# prefix of that folder's own, and runs it. Compare with bench_historial's figures.
# Usage: bench/historial_windows.sh [lines]   (after scripts/dependencias.sh windows)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
b=build/mingw-bench
cmake --preset mingw -B "$b" -DCMAKE_BUILD_TYPE=Release -DCAMBIOLO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$b" --target bench_historial_win
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
export WINEPREFIX="$raiz/$b/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
"$wine" wineboot --init
tests/soporte/con_xvfb.sh "$wine" "$b/bench/bench_historial_win.exe" "${1:-1000000}"
