#!/usr/bin/env bash
# Photographs the Windows preferences dialog as Wine draws it, frame included, into
# docs/capturas/preferencias-windows.png, and with a refused address into
# docs/capturas/preferencias-windows-error.png: the tool mirar_preferencias_win of the
# mingw build on a private Xvfb display under openbox, in the build's own Wine prefix.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
. "$raiz/scripts/en_xvfb.sh"
EnXvfbWindows "$0" mirar_preferencias_win
wine() { env LC_ALL=en_US.UTF-8 "$wine64" "$@"; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# foto <file> [argument]: the dialog and its frame, cut out of the whole screen.
foto() {
  wine "$raiz/build/mingw/bin/mirar_preferencias_win.exe" ${2:-} &
  local pid=$! ventana marco x y ancho alto izquierda derecha arriba abajo
  # Wine may make and drop a window of that name before the one it maps: the visible one.
  sleep 1.5  # the first paint
  ventana=$(timeout 60 xdotool search --sync --onlyvisible --name '^Preferencias$' | tail -1)
  marco=$(xprop -id "$ventana" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
  IFS=, read -r izquierda derecha arriba abajo <<<"${marco:-0,0,0,0}"
  eval "$(xwininfo -id "$ventana" | awk '/Absolute upper-left X/ { print "x=" $NF }
    /Absolute upper-left Y/ { print "y=" $NF } /Width:/ { print "ancho=" $NF }
    /Height:/ { print "alto=" $NF }')"
  import -window root "$tmp/pantalla.png"
  convert "$tmp/pantalla.png" -crop \
    "$((ancho + izquierda + derecha))x$((alto + arriba + abajo))+$((x - izquierda))+$((y - arriba))" \
    +repage "$1"
  xdotool key --window "$ventana" Escape || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$1"
}
foto "$destino/preferencias-windows.png"
foto "$destino/preferencias-windows-error.png" --error
