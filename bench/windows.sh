#!/usr/bin/env bash
# One of the Windows benchmarks under Wine on a private display: builds it optimised (the
# mingw preset's settings in a Release build of its own, build/mingw-bench, at -O2 as the
# Linux release is, without -Werror: GCC 12 warns falsely of overlapping copies in inlined
# std::string code at that level), makes a Wine prefix of that folder's own, and runs it
# with the arguments given.
# Usage: bench/windows.sh <bench target> [arguments]   (after scripts/dependencias.sh windows)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
objetivo=$1
shift
b=build/mingw-bench
cmake --preset mingw -B "$b" -DCMAKE_BUILD_TYPE=Release -DCAMBIOLO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$b" --target "$objetivo"
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
export WINEPREFIX="$raiz/$b/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
"$wine" wineboot --init
# The prefix's server, started without a display, must be gone before the benchmark's
# starts it again on the private one: a window made through the first one is never shown.
servidor=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$servidor" ] || servidor=$(command -v wineserver || true)
[ -n "$servidor" ] && "$servidor" -w
tests/soporte/con_xvfb.sh "$wine" "$b/bench/$objetivo.exe" "$@"
