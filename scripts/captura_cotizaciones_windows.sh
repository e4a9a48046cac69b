#!/usr/bin/env bash
# The Windows "Cotizaciones" window's screenshot, docs/capturas/cotizaciones-windows.png:
# the main quote and two others, one of them stale, under Wine on a private display with
# openbox, taken with its frame. Needs the mingw build (cmake --preset mingw && cmake
# --build --preset mingw) and its Wine prefix (ctest made it).
# Usage: tests/soporte/con_xvfb.sh scripts/captura_cotizaciones_windows.sh [destination]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
destino=${1:-$raiz/docs/capturas/cotizaciones-windows.png}
b=$raiz/build/mingw
wine=${WINE64:-$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)}
export WINEPREFIX="$b/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=en_US.UTF-8
"$wine" "$b/tests/mostrar_cotizaciones_win.exe" &
programa=$!
id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Cotizaciones$' | head -1)
sleep 1  # the first paint, and the frame's
import -window "$id" -frame "$destino"
xdotool key --window "$id" Escape
wait "$programa"
echo "$destino"
