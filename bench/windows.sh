#!/usr/bin/env bash
# One of the Windows benchmarks under Wine on a private display: builds it with the mingw
# preset (a release build, as the program a user runs), makes a Wine prefix of the
# benchmarks' own in that build folder, and runs it with the arguments given.
# Usage: bench/windows.sh <bench target> [arguments]   (after scripts/dependencias.sh windows)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
objetivo=$1
shift
b=build/mingw
cmake --preset mingw >/dev/null
cmake --build "$b" --target "$objetivo"
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
export WINEPREFIX="$raiz/$b/wine-bench" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
"$wine" wineboot --init
# The prefix's server, started without a display, must be gone before the benchmark's
# starts it again on the private one: a window made through the first one is never shown.
servidor=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$servidor" ] || servidor=$(command -v wineserver || true)
[ -n "$servidor" ] && "$servidor" -w
tests/soporte/con_xvfb.sh "$wine" "$b/bench/$objetivo.exe" "$@"
