#!/usr/bin/env bash
# The Windows history window over a journal of 1,000,000 lines (or the number given),
# under Wine on a private display: builds bench_historial_win with the mingw preset (a
# release build, as the program a user runs), makes a Wine prefix of its own in that
# build folder, and runs it. Compare with bench_historial's figures.
# Usage: bench/historial_windows.sh [lines]   (after scripts/dependencias.sh windows)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
b=build/mingw
cmake --preset mingw >/dev/null
cmake --build "$b" --target bench_historial_win
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
export WINEPREFIX="$raiz/$b/wine-bench" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
"$wine" wineboot --init
tests/soporte/con_xvfb.sh "$wine" "$b/bench/bench_historial_win.exe" "${1:-1000000}"
